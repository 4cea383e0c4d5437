-- The end of a route: how it went, then back to the Newsstand (or, riding by itself, on to the next route).
local state = require("state")
local art = require("art")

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

-- The ring and the parcels say how it went at a glance; the words say it plainly.
function screen.ui(w, h, fonts)
  ui.rect(0, 0, w, h, 0x101a2e)
  local s = math.min(w, h)
  local colour = shown.ok and 0x5cc46a or 0xe05a4a
  ui.circle(w / 2, h * 0.4, s * 0.16, colour)
  ui.circle(w / 2, h * 0.4, s * 0.1, 0x101a2e)
  for i = 1, shown.drops do
    ui.rrect(w / 2 + (i - 1 - (shown.drops - 1) / 2) * s * 0.1 - s * 0.035, h * 0.7, s * 0.07, s * 0.07, s * 0.01,
      i <= shown.delivered and 0xf2c94c or 0x3a4866)
  end
  if not fonts then return end
  local big, text = math.max(14, s * 0.075), math.max(11, s * 0.04)
  ui.text(shown.ok and "Delivered!" or "Out of time", w / 2, h * 0.4 - s * 0.16 - big * 0.6, big, fonts.title, 1, colour)
  ui.text(string.format("%.1f s", shown.seconds or 0), w / 2, h * 0.4 + text * 0.35, text, fonts.title, 1, 0xf0f0e8)
  local parcels = string.format("%d of %d parcels delivered", shown.delivered, shown.drops)
  if shown.title then parcels = shown.title .. ": " .. parcels end
  ui.text(parcels, w / 2, h * 0.7 + s * 0.07 + text * 1.6, text, fonts.text, 1, 0xf0f0e8)
  local next_line = h * 0.7 + s * 0.07 + text * 3.4
  if shown.autoplay then
    ui.text("Riding on to the next route", w / 2, next_line, text * 0.8, fonts.text, 1, 0xa8b4c8)
  else
    local what = "back to the Newsstand"
    art.prompt(w / 2 - ui.text_w("Enter: " .. what, text * 0.8, fonts.text) / 2, next_line, text, fonts, what)
  end
end

return screen
