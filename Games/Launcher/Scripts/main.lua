-- The Vorn Launcher's hub. This file returns the hooks the launcher calls: frame and ui every
-- frame, pointer, key and char for input, stats at the end of a run.
-- The scripts-stopped screen writes its title in the first font loaded and its text in the last.
local draw = require("hub.draw")
draw.fonts = {
  regular = ui.font("DejaVuSans.ttf"),
  bold = ui.font("DejaVuSans-Bold.ttf"),
}

local start = require("hub.start")
local catalog = require("hub.catalog")
local account = require("hub.account")
local library = require("hub.library")

library.load()
catalog.fetch()

-- The drawn buttons by id, the drawn texts and the focus, for the session's tests:
-- launcher_hub.find("play:tamsek"), launcher_hub.shown("Sign in"), launcher_hub.focus().
launcher_hub = { find = draw.find, shown = draw.shown, notes = library.notes, focus = draw.focusedRect,
                 editing = function() return account.editing end }

local hub = {}

function hub.frame(dt, idle)
  if idle then
    -- Hidden while a game runs: come back as soon as none does.
    library.frame(dt)
    if not lib.any_running() then host.restore_from_tray() end
    return
  end
  start.frame(dt)
  account.frame()
  catalog.frame(dt)
  library.frame(dt)
end

function hub.ui()
  draw.measure()
  draw.begin()
  local top = start.draw()
  library.draw(top)
  draw.finish()
end

function hub.pointer(kind, x, y, amount)
  if kind ~= "down" then return end
  local b = draw.hit(x, y)
  if b then
    draw.take(b)
    b.action()
  end
end

-- Keys, and the pad's d-pad, A (as "enter") and B (as "escape"): Tab and the arrows move the
-- focus, Return and Space press the focused control, Esc goes back. The invite field, while it
-- takes keys, keeps all but Tab, up and down.
function hub.key(name)
  if account.editing then
    if account.key(name) then return end
    if name ~= "tab" and name ~= "up" and name ~= "down" then return end
  end
  if name == "tab" or name == "up" or name == "down" or name == "left" or name == "right" then
    draw.move(name, host.held("shift"))
  elseif name == "enter" or name == "space" then
    draw.press()
  elseif name == "escape" then
    if account.waiting() then account.cancel() end
  end
end

hub["char"] = function(text)
  account.type(text)
end

-- What the hub shows for a development run's probe: the sign-in's wait or the invite field over
-- the library, the focused control, and while the field has the keys how many letters it holds.
function hub.probe()
  local screen = account.editing and "code" or account.waiting() and "signin" or "library"
  local typed = account.editing and (" typed=" .. account.codeLength) or ""
  return "screen=" .. screen .. " focus=" .. (draw.focus or "") .. typed
end

function hub.stats()
  local installed, jobs = {}, {}
  for _, row in ipairs(catalog.rows) do
    if row.installed then installed[#installed + 1] = row.id end
    if row.job then jobs[#jobs + 1] = row.id .. ":" .. row.job.state end
  end
  return "screen=library games=" .. #catalog.order .. " installed=" .. table.concat(installed, ",") .. " jobs=" ..
    table.concat(jobs, ",") .. " signed_in=" .. (account.name and "yes" or "no")
end

return hub
