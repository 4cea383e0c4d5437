-- The Newsstand: the title menu by the harbour kiosk (Start route, Rooms, Street view,
-- Settings, Quit), worked with keys, mouse or pad.
local state = require("state")

local items = {
  { id = "route", label = "Start route", colour = 0xe8a33c },
  { id = "rooms", label = "Rooms", colour = 0x3cb4e8 },
  { id = "street", label = "Street view", colour = 0x5cc46a },
  { id = "settings", label = "Settings", colour = 0xa68ae0 },
  { id = "quit", label = "Quit", colour = 0xe05a4a },
}
local art = require("art")
local screen = { selected = 1, rects = {}, clock = 0 }

local function activate(i)
  local item = items[i]
  if item.id == "quit" then
    require("sound").quit()
    if host.quit then host.quit() end
  else
    state.go(item.id)
  end
end

function screen.enter()
  screen.clock = 0
end

function screen.frame(dt)
  screen.clock = screen.clock + dt
end

function screen.key(name)
  if state.is_up(name) then
    screen.selected = (screen.selected - 2) % #items + 1
  elseif state.is_down(name) then
    screen.selected = screen.selected % #items + 1
  elseif state.is_confirm(name) then
    activate(screen.selected)
  elseif name == "escape" then
    screen.selected = #items
  end
end

function screen.pointer(kind, x, y)
  local moved = state.pointer_moved(x, y)
  for i, r in ipairs(screen.rects) do
    if state.inside(r, x, y) then
      if ((kind == "hover" or kind == "move") and moved) or kind == "down" then screen.selected = i end
      if kind == "up" then activate(i) end
      return
    end
  end
end

-- The harbour in pixel art: the backdrop, gulls and the courier waiting by the kiosk.
function screen.draw()
  art.begin()
  pix.image("newsstand", 0, 0, 320, 180, 0, 0, 320, 180)
  pix.image("logo", 0, 0, 88, 20, 8, 6, 88, 20)
  for i = 1, 3 do
    local gx = math.floor(120 + i * 38 + math.sin(screen.clock * 0.7 + i) * 10)
    local gy = 24 + i * 7
    local flap = math.floor(screen.clock * 4 + i) % 2
    pix.rect(gx - 2, gy - flap, 2, 1, 0xffffff)
    pix.rect(gx, gy, 1, 1, 0xffffff)
    pix.rect(gx + 1, gy - flap, 2, 1, 0xffffff)
  end
  -- The rider of the route map, facing the harbour, rocking on the pedals now and then.
  local frame = math.floor(screen.clock * 2) % 4 == 3 and 1 or 0
  pix.image("rider", frame * 24, 3 * 24, 24, 24, 96, 117, 24, 24)
  art.finish()
end

-- The menu over the picture, at window resolution, laid out in the picture's own frame so the
-- letterbox of a window the picture does not fill stays clear. In a picture too low for the
-- rows at their least height, rows, gaps and margins shrink together.
function screen.ui(w, h, fonts)
  local fx, fy, fw, fh = art.frame()
  local bw, bh = math.min(fw * 0.34, 480), math.max(28, fh * 0.075)
  local bx, by = fx + fw * 0.6, fy + fh * 0.2
  local u = 1
  local need = #items * (bh + 10) + 28 + bh * 0.8  -- from the first row to the prompt's foot
  local room = fy + fh - 8 - by
  if need > room then
    u = room / need
    bh = bh * u
  end
  local gap, pad = 10 * u, 16 * u
  ui.rrect(bx - pad, by - pad, bw + 2 * pad, #items * (bh + gap) + 22 * u, 12 * u, 0x14203a, 0.85)
  screen.rects = {}
  for i, item in ipairs(items) do
    local y = by + (i - 1) * (bh + gap)
    local selected = i == screen.selected
    ui.rrect(bx, y, bw, bh, 8 * u, selected and item.colour or 0x26344f)
    ui.text(item.label, bx + bh * 0.5, y + bh * 0.68, bh * 0.5, fonts.text, 0, selected and 0x14203a or 0xf0f0e8)
    screen.rects[i] = { x = bx, y = y, w = bw, h = bh }
  end
  art.prompt(bx, by + #items * (bh + gap) + 28 * u + bh * 0.5, bh * 0.6, fonts, "select")
end

return screen
