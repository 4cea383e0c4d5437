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

function draw.finish()
  buttons = pending
  texts = pendingTexts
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
  ui.rrect(x, y, w, h, 7 * s, quiet and draw.colour.dim or draw.colour.accent)
  draw.text(label, x + w / 2, y + 19 * s, 13, true, 0xFFFFFF, 1)
  pending[#pending + 1] = { x = x, y = y, w = w, h = h, action = action, id = id or label }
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
