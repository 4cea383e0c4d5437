-- A plain screen with a coloured panel, left with Escape, a pad's B or a click (the Rooms,
-- Settings, Street and editor screens fill these in as their services arrive).
local state = require("state")

local panel = {}

function panel.make(id, colour)
  local screen = {}
  function screen.key(name)
    if state.is_back(name) or state.is_confirm(name) then state.go("newsstand") end
  end
  function screen.pointer(kind)
    if kind == "up" then state.go("newsstand") end
  end
  function screen.ui(w, h)
    ui.rect(0, 0, w, h, 0x101a2e)
    local pw, ph = w * 0.6, h * 0.6
    ui.rrect((w - pw) / 2, (h - ph) / 2, pw, ph, 14, 0x1e2c48)
    ui.rrect((w - pw) / 2, (h - ph) / 2, pw, ph * 0.16, 14, colour)
    ui.circle(w / 2, h / 2 + ph * 0.08, math.min(pw, ph) * 0.18, colour, 0.5)
  end
  screen.id = id
  return screen
end

return panel
