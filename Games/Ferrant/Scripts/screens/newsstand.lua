-- The Newsstand: the title menu by the harbour kiosk (Start route, Rooms, Street view,
-- Settings, Quit), worked with keys, mouse or pad.
local state = require("state")

local items = {
  { id = "route", colour = 0xe8a33c },
  { id = "rooms", colour = 0x3cb4e8 },
  { id = "street", colour = 0x5cc46a },
  { id = "settings", colour = 0xa68ae0 },
  { id = "quit", colour = 0xe05a4a },
}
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
  for i, r in ipairs(screen.rects) do
    if state.inside(r, x, y) then
      if kind == "hover" or kind == "move" or kind == "down" then screen.selected = i end
      if kind == "up" then activate(i) end
      return
    end
  end
end

-- A small picture per item, in shapes.
local function icon(id, x, y, s)
  if id == "route" then
    ui.rect(x - s, y - s * 0.7, s * 2, s * 1.4, 0xc98a3a)
    ui.rect(x - s * 0.15, y - s * 0.7, s * 0.3, s * 1.4, 0x8a5a24)
  elseif id == "rooms" then
    ui.circle(x - s * 0.5, y, s * 0.6, 0xf0f0f0)
    ui.circle(x + s * 0.5, y, s * 0.6, 0x9ad8f0)
  elseif id == "street" then
    ui.rect(x - s * 0.8, y - s * 0.2, s * 1.6, s, 0xf0e6c8)
    ui.rect(x - s, y - s * 0.6, s * 2, s * 0.4, 0xb04a3a)
  elseif id == "settings" then
    ui.circle(x, y, s * 0.9, 0xd8d0f0)
    ui.circle(x, y, s * 0.4, 0x2a2440)
  else
    ui.rect(x - s * 0.8, y - s * 0.8, s * 1.6, s * 1.6, 0xf0d0cc)
    ui.rect(x - s * 0.5, y - s * 0.15, s, s * 0.3, 0xa03a30)
  end
end

function screen.ui(w, h)
  -- Sky, harbour water and the quay.
  ui.rect(0, 0, w, h * 0.55, 0x8cc8e8)
  ui.rect(0, h * 0.55, w, h * 0.2, 0x2c6e9a)
  ui.rect(0, h * 0.75, w, h * 0.25, 0x8a8478)
  -- The kiosk with its striped awning, gently bobbing gulls above.
  local ks = math.min(w, h) * 0.2
  local kx, ky = w * 0.18, h * 0.8 - ks * 1.1
  ui.rect(kx, ky, ks, ks * 1.1, 0x3a6e4a)
  for i = 0, 4 do
    ui.rect(kx - ks * 0.1 + i * ks * 0.24, ky - ks * 0.2, ks * 0.12, ks * 0.2, i % 2 == 0 and 0xf0f0e8 or 0xd0483a)
  end
  ui.rect(kx + ks * 0.15, ky + ks * 0.3, ks * 0.7, ks * 0.35, 0xf2e2a8)
  for i = 1, 3 do
    local gx = w * (0.06 + 0.12 * i) + math.sin(screen.clock * 0.7 + i) * w * 0.02
    ui.circle(gx, h * (0.15 + 0.04 * i), math.max(2, h * 0.008), 0xffffff, 0.9)
  end
  -- The menu.
  local bw, bh = math.min(w * 0.36, 520), math.max(24, h * 0.08)
  local bx, by = w * 0.56, h * 0.18
  ui.rrect(bx - 16, by - 16, bw + 32, #items * (bh + 10) + 22, 12, 0x14203a, 0.85)
  screen.rects = {}
  for i, item in ipairs(items) do
    local y = by + (i - 1) * (bh + 10)
    local selected = i == screen.selected
    ui.rrect(bx, y, bw, bh, 8, selected and item.colour or 0x26344f)
    icon(item.id, bx + bh * 0.6, y + bh / 2, bh * 0.3)
    ui.rect(bx + bh * 1.2, y + bh * 0.42, (bw - bh * 1.6) * (selected and 1 or 0.6), bh * 0.16,
      selected and 0x14203a or 0x5a6a8a)
    screen.rects[i] = { x = bx, y = y, w = bw, h = bh }
  end
end

return screen
