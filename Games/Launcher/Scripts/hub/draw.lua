-- Drawing helpers shared by the hub's screens: colours, sizes, buttons and their hit areas.
local draw = {}

draw.colour = {
  wall = 0x1D2B28,
  dots = 0x2F4641,
  card = 0xF4EDDC,
  edge = 0xDEA74B,
  title = 0x22332F,
  text = 0x5E6E67,
  accent = 0x3C8C76,
  light = 0x9ED2C1,
  warn = 0xB5523B,
  dim = 0xA9B3AD,
}

draw.fonts = { regular = 0, bold = 0 }
draw.s = 1
draw.w, draw.h = 1, 1

-- The buttons drawn in the last frame: the pointer hook tests against these.
local buttons = {}
local pending = {}

-- The keys' and pads' focus: the id of one drawn control, ringed. It starts on a default control
-- and keeps to it until the player moves it; a control that goes away hands it to the one now in
-- its place in the reading order.
draw.focus = nil
draw.moved = false        -- the player moved the focus (keys, pad or pointer)
draw.preferred = nil      -- ids to start on, tried in order, before the first control
local order = {}          -- the last frame's controls in reading order
local focusPlace = 1      -- the focus's place in that order
-- The texts drawn in the last frame, for the session's tests.
local texts, pendingTexts = {}, {}

-- Sizes follow the screen's scale, shrunk to fit small windows.
function draw.measure()
  local w, h, scale = host.screen()
  local fit = math.min(w / 760, h / 520)
  draw.w, draw.h = w, h
  draw.s = scale * math.max(0.5, math.min(1.25, fit))
  return draw.s
end

function draw.begin()
  pending = {}
  pendingTexts = {}
end

local function find(list, id)
  for i, b in ipairs(list) do
    if b.id == id then return i end
  end
  return nil
end

-- Top to bottom by centre, then left to right.
local function readingOrder(list)
  local sorted = {}
  for i, b in ipairs(list) do sorted[i] = { b = b, i = i, cy = math.floor((b.y + b.h / 2) / (8 * draw.s)) } end
  table.sort(sorted, function(a, b)
    if a.cy ~= b.cy then return a.cy < b.cy end
    if a.b.x ~= b.b.x then return a.b.x < b.b.x end
    return a.i < b.i
  end)
  local out = {}
  for i, e in ipairs(sorted) do out[i] = e.b end
  return out
end

function draw.finish()
  buttons = pending
  texts = pendingTexts
  order = readingOrder(buttons)
  if #order == 0 then return end
  local at = draw.focus and find(order, draw.focus)
  if not draw.moved then
    for _, id in ipairs(draw.preferred or {}) do
      local i = find(order, id)
      if i then at = i break end
    end
  end
  if not at then at = draw.focus and math.min(focusPlace, #order) or 1 end
  draw.focus, focusPlace = order[at].id, at
end

function draw.focused(id)
  return id ~= nil and draw.focus == id
end

-- The focus ring around a control: light on the dark wall, a dark edge outside it on light cards.
function draw.ring(x, y, w, h, r)
  local s = draw.s
  ui.rrect(x - 5 * s, y - 5 * s, w + 10 * s, h + 10 * s, r + 5 * s, draw.colour.title)
  ui.rrect(x - 3 * s, y - 3 * s, w + 6 * s, h + 6 * s, r + 3 * s, 0xFFFFFF)
end

-- Moves the focus by a key's name: "tab" (with shift: back), or an arrow. True when it moved.
function draw.move(name, back)
  if #order == 0 then return false end
  local at = find(order, draw.focus) or 1
  local target
  if name == "tab" then
    target = back and (at + #order - 2) % #order + 1 or at % #order + 1
  else
    -- The nearest control on that side, reckoned from centre to centre; across the line of
    -- sight costs twice as much as along it. Nothing on that side: the focus stays.
    local c = order[at]
    local cx, cy = c.x + c.w / 2, c.y + c.h / 2
    local best
    for i, b in ipairs(order) do
      local dx, dy = b.x + b.w / 2 - cx, b.y + b.h / 2 - cy
      local along, across
      if name == "left" then along, across = -dx, dy
      elseif name == "right" then along, across = dx, dy
      elseif name == "up" then along, across = -dy, dx
      else along, across = dy, dx end
      -- Left and right stay on the control's own line; up and down leave it.
      local ahead
      if name == "left" or name == "right" then
        ahead = along > 0 and math.abs(across) < math.max(c.h, b.h) / 2
      else
        ahead = along > math.min(c.h, b.h) / 2
      end
      if i ~= at and ahead then
        local cost = along + 2 * math.abs(across)
        if not best or cost < best.cost then best = { i = i, cost = cost } end
      end
    end
    target = best and best.i
  end
  if not target then return false end
  draw.focus, focusPlace, draw.moved = order[target].id, target, true
  return true
end

-- The focused control's id and rectangle, for the session's tests.
function draw.focusedRect()
  local i = find(order, draw.focus)
  if not i then return nil end
  local b = order[i]
  return b.id, b.x, b.y, b.w, b.h
end

-- Presses the focused control as a click would.
function draw.press()
  local i = find(order, draw.focus)
  if not i then return false end
  order[i].action()
  return true
end

-- A click's control takes the focus.
function draw.take(b)
  draw.focus, draw.moved = b.id, true
  focusPlace = find(order, b.id) or focusPlace
end

function draw.text(text, x, y, size, bold, colour, align)
  pendingTexts[text] = true
  ui.text(text, x, y, size * draw.s, bold and draw.fonts.bold or draw.fonts.regular, align or 0, colour or draw.colour.title)
end

function draw.width(text, size, bold)
  return ui.text_w(text, size * draw.s, bold and draw.fonts.bold or draw.fonts.regular)
end

-- A button whose right edge is at x; returns its left edge. `id` names it for tests.
function draw.button(label, right, y, action, id, quiet)
  local s = draw.s
  local w = draw.width(label, 13, true) + 24 * s
  local h = 28 * s
  local x = right - w
  id = id or label
  if draw.focused(id) then draw.ring(x, y, w, h, 7 * s) end
  ui.rrect(x, y, w, h, 7 * s, quiet and draw.colour.dim or draw.colour.accent)
  draw.text(label, x + w / 2, y + 19 * s, 13, true, 0xFFFFFF, 1)
  pending[#pending + 1] = { x = x, y = y, w = w, h = h, action = action, id = id }
  return x
end

-- A hit area drawn by its caller; buttons registered after it take the pointer first.
function draw.area(x, y, w, h, action, id)
  pending[#pending + 1] = { x = x, y = y, w = w, h = h, action = action, id = id }
end

function draw.hit(x, y)
  for i = #buttons, 1, -1 do
    local b = buttons[i]
    if x >= b.x and x <= b.x + b.w and y >= b.y and y <= b.y + b.h then return b end
  end
  return nil
end

-- Whether the last frame drew this text, for the session's tests.
function draw.shown(text)
  return texts[text] == true
end

-- The centre of a drawn button by its id, for the session's tests.
function draw.find(id)
  for _, b in ipairs(buttons) do
    if b.id == id then return b.x + b.w / 2, b.y + b.h / 2 end
  end
  return nil
end

function draw.size(bytes)
  if bytes >= 1048576 then return string.format("%.1f MB", bytes / 1048576) end
  if bytes >= 1024 then return string.format("%.1f KB", bytes / 1024) end
  return string.format("%d B", bytes)
end

return draw
