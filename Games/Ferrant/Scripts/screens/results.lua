-- The end of a route: how it went, then back to the Newsstand (or, riding by itself, on to the next route).
local state = require("state")

local screen = {}
local shown

function screen.enter(info)
  shown = info or { ok = false, delivered = 0, drops = 0, seconds = 0 }
  shown.clock = 0
end

function screen.frame(dt)
  shown.clock = shown.clock + dt
  -- A ride on its own rides on through the chapter; Escape, Enter or a click leave it.
  if shown.autoplay and shown.clock > 3 then state.go("route") end
end

function screen.key(name)
  if state.is_confirm(name) or state.is_back(name) then state.go("newsstand") end
end

function screen.pointer(kind)
  if kind == "up" then state.go("newsstand") end
end

function screen.ui(w, h)
  ui.rect(0, 0, w, h, 0x101a2e)
  local s = math.min(w, h)
  ui.circle(w / 2, h * 0.4, s * 0.16, shown.ok and 0x5cc46a or 0xe05a4a)
  ui.circle(w / 2, h * 0.4, s * 0.1, 0x101a2e)
  for i = 1, shown.drops do
    ui.rrect(w / 2 + (i - 1 - (shown.drops - 1) / 2) * s * 0.1 - s * 0.035, h * 0.7, s * 0.07, s * 0.07, s * 0.01,
      i <= shown.delivered and 0xf2c94c or 0x3a4866)
  end
end

return screen
