-- The hub's main screen: the account line, the catalogue with each game's actions, crash
-- notes, the launcher's own update and the invite code.
local draw = require("hub.draw")
local catalog = require("hub.catalog")
local account = require("hub.account")
local library = {}

library.notes = {}       -- lines about games that ended badly, newest last
library.problem = ""     -- the last action's error, as the library words it
library.hide = false     -- hide the hub while a game runs
library.selected = ""

local function act(ok, err)
  if ok then library.problem = "" else library.problem = err or "" end
  catalog.soon()
end

local function install(row, build)
  if catalog.isGameId(row.id) and catalog.isBuild(build) then
    act(lib.install(row.id, build), "that build cannot be installed")
  end
end

local function play(row)
  local ok, err = lib.play(row.id)
  act(ok, err)
  if ok and library.hide then host.hide_to_tray() end
end

function library.frame(dt)
  while true do
    local id, shown, exitCode, report, reported = lib.take_crash()
    if id == nil then break end
    local line = tostring(shown) .. " stopped (exit code " .. tostring(exitCode) .. ")"
    if reported and type(report) == "string" and report ~= "" then line = line .. ", report " .. report end
    library.notes[#library.notes + 1] = line
    if #library.notes > 3 then table.remove(library.notes, 1) end
  end
end

local function progress(job)
  local text = job.state
  if job.state == "downloading" or job.state == "placing" then
    text = text .. " " .. draw.size(job.sofar) .. " of " .. draw.size(job.total) .. ", " .. job.done .. "/" ..
      job.files .. " files"
  end
  return text
end

local function drawRow(row, x, y, w)
  local s, c = draw.s, draw.colour
  local h = 62 * s
  local chosen = library.selected == row.id
  draw.area(x, y, w, h, function() library.pick(row.id) end, "row:" .. row.id)
  if draw.focused("row:" .. row.id) then draw.ring(x, y, w, h, 10 * s) end
  ui.rrect(x, y, w, h, 10 * s, chosen and c.edge or c.card)
  ui.rrect(x + 2 * s, y + 2 * s, w - 4 * s, h - 4 * s, 9 * s, c.card)
  draw.text(row.title, x + 16 * s, y + 25 * s, 16, true, c.title)
  local facts
  if row.installed then facts = "build " .. row.installed .. " installed" else facts = "not installed" end
  if row.newest then facts = facts .. " · newest " .. row.newest end
  if row.blurb ~= "" then facts = facts .. " · " .. row.blurb end
  local job = row.job
  local line, lineColour = facts, c.text
  if catalog.busy(row) then
    line, lineColour = progress(job), c.accent
  elseif job and job.state == "failed" and job.err ~= "" then
    line, lineColour = "the install failed: " .. job.err, c.warn
  end
  draw.text(line, x + 16 * s, y + 46 * s, 12, false, lineColour)

  local right, by = x + w - 14 * s, y + 17 * s
  local gap = 8 * s
  -- Every action on a row also selects it.
  local button = function(label, at, action, id, quiet)
    return draw.button(label, at, by, function()
      library.pick(row.id)
      action()
    end, id, quiet)
  end
  if catalog.busy(row) then
    right = button("Cancel", right, function() lib.cancel(row.id) catalog.soon() end, "cancel:" .. row.id) - gap
    return h
  end
  if row.installed then
    right = button("Open folder", right, function()
      act(lib.open_folder(row.id), "the folder could not be opened")
    end, "folder:" .. row.id, true) - gap
    right = button("Remove", right, function() act(lib.remove(row.id)) end, "remove:" .. row.id, true) - gap
    if row.running then
      right = button("Running", right, function() end, "running:" .. row.id, true) - gap
    else
      right = button("Play", right, function() play(row) end, "play:" .. row.id) - gap
    end
  end
  if row.newest and (not row.installed or row.installed < row.newest) then
    local label = row.installed and ("Update to " .. row.newest) or "Install"
    if row.plan then label = label .. " (" .. draw.size(row.plan.bytes) .. ")" end
    right = button(label, right, function() install(row, row.newest) end, "install:" .. row.id) - gap
  end
  return h
end

local function drawAccount(top)
  local s, c = draw.s, draw.colour
  local right, y = draw.w - 16 * s, (top - 28 * s) / 2
  if account.name then
    right = draw.button("Sign out", right, y, account.signOut, "signout", true) - 10 * s
    draw.text("Signed in as " .. account.name, right, y + 19 * s, 13, false, c.card, 2)
  elseif account.waiting() then
    right = draw.button("Cancel", right, y, account.cancel, "signin-cancel", true) - 10 * s
    draw.text("Waiting for the browser…", right, y + 19 * s, 13, false, c.card, 2)
    -- Whether a browser opened cannot be known: the page to open by hand is always offered,
    -- with a button that copies it.
    local address = account.address()
    if address ~= "" then
      local x = 16 * s
      local copy = account.copied and "Copied" or "Copy address"
      draw.button(copy, draw.w - x, top + 4 * s, function() account.copy(address) end, "signin-copy", true)
      draw.text("No browser? Open this page to sign in:", x, top + 22 * s, 11, true, c.edge)
      -- The whole address on one line, smaller when the window is narrow.
      local size, room = 11, draw.w - 2 * x
      while size > 7 and draw.width(address, size, false) > room do size = size - 0.5 end
      draw.text(address, x, top + 46 * s, size, false, c.light)
      return 44 * s
    end
  else
    right = draw.button("Sign in", right, y, account.start, "signin") - 10 * s
    if account.problem ~= "" then draw.text(account.problem, right, y + 19 * s, 12, false, c.edge, 2) end
  end
  return 0
end

local function drawFooter()
  local s, c = draw.s, draw.colour
  local y = draw.h - 44 * s
  ui.rect(0, y, draw.w, 44 * s, c.title, 0.9)
  local x = 16 * s
  draw.text("Invite code", x, y + 27 * s, 12, true, c.light)
  local fx, fw = x + 84 * s, 160 * s
  -- The field itself takes the focus; Return, Space or a click there starts typing, and the
  -- field takes keys only while it has the focus.
  draw.area(fx, y + 8 * s, fw, 28 * s, library.editCode, "code-field")
  if draw.focused("code-field") then draw.ring(fx, y + 8 * s, fw, 28 * s, 6 * s) end
  ui.rrect(fx, y + 8 * s, fw, 28 * s, 6 * s, account.editing and 0xFFFFFF or c.card)
  local shown = string.rep("•", math.min(account.codeLength, 16))
  if shown == "" and not account.editing then shown = account.codeSet and "code in use" or "none" end
  draw.text(shown, fx + 8 * s, y + 27 * s, 12, false, c.text)
  local bx = fx + fw + 10 * s
  local ew = draw.width("Edit", 13, true) + 24 * s
  local uw = draw.width("Use code", 13, true) + 24 * s
  draw.button("Edit", bx + ew, y + 8 * s, library.editCode, "code-edit", true)
  draw.button("Use code", bx + ew + 8 * s + uw, y + 8 * s, account.useCode, "code")
  local label = library.hide and "Hide while playing: on" or "Hide while playing: off"
  draw.button(label, draw.w - 16 * s, y + 8 * s, function()
    library.hide = not library.hide
    library.save()
  end, "hide", true)
end

function library.editCode()
  account.editing = true
  draw.take({ id = "code-field" })
end

function library.draw(top)
  local s, c = draw.s, draw.colour
  if account.editing and not draw.focused("code-field") then account.editing = false end
  -- Keys and pads start on the chosen game's first action.
  local chosen = library.selected
  if chosen == "" and catalog.rows[1] then chosen = catalog.rows[1].id end
  draw.preferred = { "update:" .. chosen, "install:" .. chosen, "play:" .. chosen, "running:" .. chosen,
                     "cancel:" .. chosen }
  local x, w = 16 * s, draw.w - 32 * s
  local y = top + 30 * s + drawAccount(top)

  -- The catalogue's state.
  if catalog.status == "loading" then
    draw.text("Asking the service for its games…", x, y, 13, false, c.light)
  elseif catalog.status == "offline" then
    draw.text("Offline: " .. catalog.problem .. ". Installed games only.", x, y, 13, false, c.edge)
    draw.button("Retry", x + w, y - 19 * s, catalog.fetch, "retry")
  else
    draw.text(#catalog.rows .. (#catalog.rows == 1 and " game" or " games"), x, y, 13, false, c.light)
  end
  y = y + 16 * s

  -- The launcher's own update.
  local built = catalog.launcherInstalled
  if catalog.launcher and (not built or built < catalog.launcher) then
    local job = lib.job("launcher")
    if job == "waiting" or job == "listing" or job == "downloading" or job == "placing" then
      draw.text("Downloading launcher build " .. catalog.launcher .. "…", x, y + 18 * s, 13, false, c.light)
    else
      draw.button("Get launcher build " .. catalog.launcher, x + w, y, function()
        install({ id = "launcher" }, catalog.launcher)
      end, "install:launcher")
    end
    y = y + 36 * s
  elseif catalog.selfNewer then
    draw.button("Restart to update", x + w, y, function() act(lib.restart(), "the new launcher did not start") end,
      "restart")
    y = y + 36 * s
  end

  for _, row in ipairs(catalog.rows) do
    if y + 62 * s > draw.h - 100 * s then break end
    y = y + drawRow(row, x, y, w) + 8 * s
  end
  if #catalog.rows == 0 and catalog.status ~= "loading" then
    draw.text("No games yet.", x, y + 18 * s, 13, false, c.card)
  end

  -- Messages above the footer: the last action's problem, then crash notes.
  local my = draw.h - 56 * s
  if library.problem ~= "" then
    draw.text(library.problem, x, my, 12, false, c.edge)
    my = my - 18 * s
  end
  for i = #library.notes, 1, -1 do
    draw.text(library.notes[i], x, my, 12, false, c.light)
    my = my - 18 * s
  end
  drawFooter()
end

-- Preferences only: the selected game and the hide choice.
function library.load()
  for key, value in host.load():gmatch("([%w_]+)=([^\n]*)") do
    if key == "selected" and catalog.isGameId(value) then library.selected = value end
    if key == "hide" then library.hide = value == "1" end
  end
end

function library.save()
  host.save("selected=" .. library.selected .. "\nhide=" .. (library.hide and "1" or "0") .. "\n")
end

function library.pick(id)
  if library.selected ~= id then
    library.selected = id
    library.save()
  end
end

return library
