-- The start screen: the hub's wall, a card with the launcher's name and versions.
local start = {}

local colour = {
  wall = 0x1D2B28,
  dots = 0x2F4641,
  card = 0xF4EDDC,
  edge = 0xDEA74B,
  title = 0x22332F,
  text = 0x5E6E67,
  accent = 0x3C8C76,
  light = 0x9ED2C1,
}

local fonts = { regular = 0, bold = 0 }
local clock = 0
local hover = false
local card = { x = 0, y = 0, w = 0, h = 0 }

function start.setup(loaded)
  fonts = loaded
end

function start.frame(dt)
  clock = clock + dt
end

function start.pointer(kind, x, y)
  if kind == "hover" or kind == "move" then
    hover = x >= card.x and x <= card.x + card.w and y >= card.y and y <= card.y + card.h
  end
end

-- Sizes follow the screen's scale, shrunk to fit small windows.
local function measure()
  local w, h, scale = host.screen()
  local fit = math.min(w / 720, h / 460)
  local s = scale * math.max(0.4, math.min(1, fit))
  return w, h, s
end

function start.draw()
  local w, h, s = measure()
  ui.wall(colour.wall, colour.dots, 22 * s, 1.6 * s)

  card.w, card.h = 520 * s, 230 * s
  card.x, card.y = (w - card.w) / 2, (h - card.h) / 2
  ui.rrect(card.x + 6 * s, card.y + 8 * s, card.w, card.h, 18 * s, 0x000000, 0.25)
  local edge = (hover and 4 or 2) * s
  ui.rrect(card.x, card.y, card.w, card.h, 18 * s, colour.edge)
  ui.rrect(card.x + edge, card.y + edge, card.w - 2 * edge, card.h - 2 * edge, 18 * s - edge, colour.card)

  -- The mark: two triangles over a disc.
  local mx, my, r = card.x + 70 * s, card.y + 82 * s, 34 * s
  ui.circle(mx, my, r, colour.accent)
  ui.poly(colour.light, 1, mx - r * 0.55, my - r * 0.45, mx + r * 0.55, my - r * 0.45, mx, my + r * 0.6)
  ui.poly(colour.card, 1, mx - r * 0.2, my - r * 0.45, mx + r * 0.2, my - r * 0.45, mx, my + r * 0.05)

  local left = card.x + 122 * s
  ui.text("Vorn Launcher", left, card.y + 96 * s, 38 * s, fonts.bold, 0, colour.title)
  ui.text("Launcher " .. host.version, left, card.y + 130 * s, 16 * s, fonts.regular, 0, colour.text)
  ui.text("Vorn " .. host.vorn .. " on " .. host.platform, left, card.y + 154 * s, 16 * s, fonts.regular, 0, colour.text)

  ui.line(card.x + 28 * s, card.y + 180 * s, card.x + card.w - 28 * s, card.y + 180 * s, 1 * s, colour.edge, 0.8)
  ui.text("F5 reloads the scripts", card.x + card.w / 2, card.y + 208 * s, 13 * s, fonts.regular, 1, colour.accent)
end

return start
