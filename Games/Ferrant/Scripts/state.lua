-- What the screens share: the screen shown, the run's counts and the next screen asked for.
local state = { screen = "newsstand", deliveries = 0, routes = 0, pending = nil }

-- The switch happens at the start of the next frame, so a screen never leaves mid-hook.
function state.go(id, info)
  state.pending = { id = id, info = info }
end

-- Input helpers shared by the screens.
local confirm = { enter = true, space = true, kpenter = true, pad_a = true }
local back = { escape = true, back = true, pad_b = true, pad_start = true }
local up = { up = true, w = true, pad_up = true, pad_ls_up = true }
local down = { down = true, s = true, pad_down = true, pad_ls_down = true }

function state.is_confirm(name) return confirm[name] == true end
function state.is_back(name) return back[name] == true end
function state.is_up(name) return up[name] == true end
function state.is_down(name) return down[name] == true end

-- Where the pointer was at its last event. The host sends a hover every frame the pointer is
-- over the window, so a row takes the selection only when the pointer moves: one at rest leaves
-- the selection the keys made.
local pointer_x, pointer_y
function state.pointer_moved(x, y)
  local moved = x ~= pointer_x or y ~= pointer_y
  pointer_x, pointer_y = x, y
  return moved
end

function state.inside(r, x, y)
  return r and x >= r.x and y >= r.y and x < r.x + r.w and y < r.y + r.h
end

return state
