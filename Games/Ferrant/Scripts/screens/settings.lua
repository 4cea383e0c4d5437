-- The settings panel: sound, the CRT effect and its mix, full screen, back to the Newsstand and
-- quit. Every change is stored in the save at once.
local state = require("state")
local save = require("save")
local sound = require("sound")

local screen = { selected = 1, rects = {} }

local function on(key, default) return save.get(key, default) == "1" end

local rows = {
  { label = "Sound", value = function() return on("sound", "1") and "on" or "off" end,
    change = function()
      save.set("sound", on("sound", "1") and 0 or 1)
      snd.on(on("sound", "1"))
    end },
  { label = "CRT", value = function() return host.crt() and "on" or "off" end,
    change = function()
      host.set_crt(not host.crt())
      save.set("crt", host.crt() and 1 or 0)
    end },
  { label = "CRT mix", value = function() return string.format("%d%%", save.number("crt_mix", 1) * 100 + 0.5) end,
    change = function(step)
      local mix = math.max(0, math.min(1, save.number("crt_mix", 1) + 0.25 * (step or 1)))
      if not step and mix == save.number("crt_mix", 1) then mix = 0 end  -- confirm at full wraps round
      host.crt_mix(mix)
      save.set("crt_mix", string.format("%.2f", mix))
    end },
  { label = "Full screen", value = function() return host.fullscreen() and "on" or "off" end,
    change = function()
      host.set_fullscreen(not host.fullscreen())
      save.set("fullscreen", host.fullscreen() and 1 or 0)
    end },
  { label = "Back to the Newsstand", action = function() state.go("newsstand") end },
  { label = "Quit", action = function() host.quit() end },
}

local resume = { label = "Ride on", action = function() state.go("route", { resume = true }) end }
local shown = rows

local function activate(i, step)
  local row = shown[i]
  if row.action then
    if not step then row.action() end
  else
    row.change(step)
    save.write()
  end
end

-- Opened from a ride it is the pause panel, with a way back to the ride first.
function screen.enter(info)
  screen.selected = 1
  screen.paused = info and info.paused
  shown = rows
  if screen.paused then
    sound.pause(true)
    shown = { resume }
    for _, row in ipairs(rows) do shown[#shown + 1] = row end
  end
end

function screen.key(name)
  if state.is_back(name) then
    if screen.paused then state.go("route", { resume = true }) else state.go("newsstand") end
  elseif state.is_up(name) then
    screen.selected = (screen.selected - 2) % #shown + 1
  elseif state.is_down(name) then
    screen.selected = screen.selected % #shown + 1
  elseif name == "left" or name == "pad_left" then
    activate(screen.selected, -1)
  elseif name == "right" or name == "pad_right" then
    activate(screen.selected, 1)
  elseif state.is_confirm(name) then
    activate(screen.selected)
  end
end

function screen.pointer(kind, x, y)
  local moved = state.pointer_moved(x, y)
  for i, r in ipairs(screen.rects) do
    if state.inside(r, x, y) then
      if moved or kind == "down" then screen.selected = i end
      if kind == "up" then activate(i) end
    end
  end
end

function screen.ui(w, h, fonts)
  ui.rect(0, 0, w, h, 0x101a2e)
  local bw, bh = math.min(w * 0.5, 560), math.max(26, h * 0.07)
  local bx, by = (w - bw) / 2, h * 0.16
  ui.rrect(bx - 16, by - 16, bw + 32, #shown * (bh + 8) + 24, 12, 0x1e2c48)
  screen.rects = {}
  for i, row in ipairs(shown) do
    local y = by + (i - 1) * (bh + 8)
    local selected = i == screen.selected
    ui.rrect(bx, y, bw, bh, 8, selected and 0xa68ae0 or 0x26344f)
    local ink = selected and 0x14203a or 0xf0f0e8
    ui.text(row.label, bx + bh * 0.4, y + bh * 0.68, bh * 0.5, fonts.text, 0, ink)
    if row.value then ui.text(row.value(), bx + bw - bh * 0.4, y + bh * 0.68, bh * 0.5, fonts.text, 2, ink) end
    screen.rects[i] = { x = bx, y = y, w = bw, h = bh }
  end
end

return screen
