-- The hub's backdrop and header: the wall, the launcher's mark, name and versions.
local draw = require("hub.draw")
local start = {}

local clock = 0

function start.frame(dt)
  clock = clock + dt
end

-- Draws the wall and the header band; returns the header's bottom edge.
function start.draw()
  local s, w, c = draw.s, draw.w, draw.colour
  ui.wall(c.wall, c.dots, 22 * s, 1.6 * s)
  local top = 64 * s
  ui.rect(0, 0, w, top, c.title, 0.9)
  ui.line(0, top, w, top, 2 * s, c.edge, 0.9)

  -- The mark: two triangles over a disc.
  local mx, my, r = 34 * s, 32 * s, 18 * s
  ui.circle(mx, my, r, c.accent)
  ui.poly(c.light, 1, mx - r * 0.55, my - r * 0.45, mx + r * 0.55, my - r * 0.45, mx, my + r * 0.6)
  ui.poly(c.title, 1, mx - r * 0.2, my - r * 0.45, mx + r * 0.2, my - r * 0.45, mx, my + r * 0.05)

  draw.text("Vorn Launcher", 62 * s, 32 * s, 22, true, c.card)
  draw.text("Launcher " .. host.version .. " · Vorn " .. host.vorn .. " on " .. host.platform, 62 * s, 50 * s, 11,
    false, c.light)
  return top
end

return start
