-- The catalogue of games from the service, and each game's state in the library.
local catalog = {}

catalog.games = {}       -- id -> { id, newest, title, blurb }
catalog.order = {}       -- ids in the service's order
catalog.status = "loading"  -- "loading", "ready", "offline"
catalog.problem = ""
catalog.rows = {}        -- the rows shown, rebuilt by refresh
catalog.launcher = nil   -- the service's newest launcher build

local request = nil
local refreshTimer = 0

local function isGameId(id)
  return type(id) == "string" and #id >= 1 and #id <= 32 and id:find("^[a-z0-9][a-z0-9-]*$") ~= nil
end
catalog.isGameId = isGameId

local function isBuild(n)
  return type(n) == "number" and n >= 1 and n <= 2147483647 and n == math.floor(n)
end
catalog.isBuild = isBuild

function catalog.fetch()
  request = net.get("catalog")
  catalog.status = "loading"
  catalog.problem = ""
end

local function parse(text)
  local games, order = {}, {}
  catalog.launcher = nil
  for line in (text .. "\n"):gmatch("([^\n]*)\n") do
    local kind, id, newest, title, blurb = line:match("^([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t?([^\t]*)")
    newest = tonumber(newest)
    if kind == "game" and isGameId(id) and isBuild(newest) then
      if id == "launcher" then
        catalog.launcher = newest
      elseif not games[id] then
        games[id] = { id = id, newest = newest, title = title ~= "" and title or id, blurb = blurb or "" }
        order[#order + 1] = id
      end
    end
  end
  catalog.games, catalog.order = games, order
end

-- A row per catalogue game, then installed games the catalogue does not list.
function catalog.refresh()
  local rows, seen = {}, {}
  local function add(id, game)
    local row = { id = id, title = game and game.title or id, blurb = game and game.blurb or "",
                  newest = game and game.newest or nil }
    local build, _, shown = lib.installed(id)
    row.installed = build
    if not game and type(shown) == "string" and shown ~= "" then row.title = shown end
    local state, sofar, total, done, files, err, jobBuild = lib.job(id)
    if state then
      row.job = { state = state, sofar = sofar, total = total, done = done, files = files, err = err, build = jobBuild }
    end
    row.running = lib.running(id)
    local target = row.newest
    if target and (not build or build < target) then
      local ok, bytes, count = lib.plan(id, target)
      if ok == true then row.plan = { bytes = bytes, files = count } end
    end
    rows[#rows + 1] = row
    seen[id] = true
  end
  catalog.launcherInstalled = lib.installed("launcher")
  catalog.selfNewer = lib.self_newer()
  for _, id in ipairs(catalog.order) do add(id, catalog.games[id]) end
  for _, id in ipairs(lib.installed_games()) do
    if not seen[id] and id ~= "launcher" then add(id, nil) end
  end
  catalog.rows = rows
end

function catalog.frame(dt)
  if request then
    local ok, status, reply, err = net.poll(request)
    if ok ~= nil then
      request = nil
      if ok then
        parse(reply)
        catalog.status = "ready"
      else
        catalog.status = "offline"
        if err ~= "" then catalog.problem = err else catalog.problem = "the service said " .. status end
      end
      refreshTimer = 0
    end
  end
  refreshTimer = refreshTimer - dt
  if refreshTimer <= 0 then
    refreshTimer = 0.25
    catalog.refresh()
  end
end

function catalog.soon()
  refreshTimer = 0
end

function catalog.busy(row)
  local j = row.job
  return j ~= nil and (j.state == "waiting" or j.state == "listing" or j.state == "downloading" or j.state == "placing")
end

return catalog
