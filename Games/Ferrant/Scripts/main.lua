-- Ferrant: a courier on a cargo bike takes parcels from the Newsstand, a kiosk by the harbour,
-- and rides short routes through the town to drop them at doors before the time runs out.
-- main.lua returns the game table whose hooks the session calls.
local crash = host.arg("ferrant.test_crash")
if crash == "load" then error("test crash in load") end

-- Fonts load first and in this order: 0 for text, 1 for titles.
local fonts = { text = ui.font("DejaVuSans.ttf"), title = ui.font("DejaVuSans-Bold.ttf") }

local state = require("state")
local sound = require("sound")
local save = require("save")

-- The save is read at every load; a run counts once, not at every editor reload.
save.read()
if save.get("crt") then host.set_crt(save.get("crt") == "1") end
if save.number("crt_mix") then host.crt_mix(save.number("crt_mix")) end
if save.get("fullscreen") then host.set_fullscreen(save.get("fullscreen") == "1") end
snd.on(save.get("sound", "1") == "1")
if host.loads == 1 then
  save.set("runs", save.number("runs", 0) + 1)
  save.write()
end
local panel = require("screens.panel")
local screens = {
  newsstand = require("screens.newsstand"),
  route = require("screens.route"),
  results = require("screens.results"),
  rooms = require("screens.rooms"),
  settings = require("screens.settings"),
  street = require("screens.street"),
  editor = require("screens.editor"),
}

-- What friends see per screen; the shipped build has no application id, so nothing is shared.
local presence = {
  newsstand = "At the Newsstand", route = "Riding a route", results = "Counting the drops", rooms = "In the rooms",
  settings = "In the settings", street = "Looking down the street", editor = "Drawing a route",
}

-- With ferrant.shots each screen leaves a picture of itself once, 0.5 s after it opens.
local shots = host.arg("ferrant.shots")
local shot = { clock = 0, taken = {} }

local current
local function enter(id, info)
  if not screens[id] then id = "newsstand" end
  state.screen = id
  shot.clock = 0
  current = screens[id]
  sound.screen(id, info)
  host.crash_state(id, state.route_name or "", "enter " .. id)
  host.crash_crumb("screen " .. id)
  host.presence({ app = "", details = presence[id], state = string.format("%d deliveries", state.deliveries) })
  if current.enter then current.enter(info) end
end

local smoke = require("netsmoke")
if host.arg("ferrant.net") then smoke.start(host.arg("ferrant.net")) end

local starts = { newsstand = true, route = true, rooms = true, street = true, settings = true }
local start = host.arg("ferrant.start")
if host.arg("ferrant.edit") == "1" and host.write_level then start = "editor" end
enter((starts[start] or start == "editor") and start or "newsstand")

-- ferrant.test_crash makes one hook raise on its first call (or loop, or match for ever, or fail
-- the load above).
local raised = {}
local function test_crash(hook)
  if crash == hook and not raised[hook] then
    raised[hook] = true
    error("test crash in " .. hook)
  end
end

local game = {}

function game.frame(dt)
  if crash == "loop" then
    while true do end
  elseif crash == "pattern" then  -- a backtracking match the C matcher would run for minutes
    string.find(("a"):rep(5000), ("a*"):rep(30) .. "b")
  end
  test_crash("frame")
  if state.pending then
    local go = state.pending
    state.pending = nil
    enter(go.id, go.info)
  end
  -- The smoke polls first, so its counts see every message and the screen reads the same ones.
  smoke.frame(dt)
  if current.frame then current.frame(dt) end
  if shots and not shot.taken[state.screen] then
    shot.clock = shot.clock + dt
    if shot.clock >= 0.5 then
      shot.taken[state.screen] = true
      host.capture(state.screen .. ".ppm")
    end
  end
end

function game.draw()
  test_crash("draw")
  if current.draw then current.draw() end
end

function game.ui()
  test_crash("ui")
  local w, h = host.screen()
  if current.ui then current.ui(w, h, fonts) end
end

function game.key(name, repeated)
  test_crash("key")
  if current.key then current.key(name, repeated) end
end

function game.pointer(kind, x, y, turn)
  if current.pointer then current.pointer(kind, x, y, turn) end
end

function game.stats()
  local text = string.format("deliveries=%d routes=%d screen=%s loads=%d", state.deliveries, state.routes,
    state.screen, host.loads)
  if host.arg("ferrant.net") then
    text = text .. string.format(" peers=%d received=%d sent=%d", smoke.peers(), smoke.received, smoke.sent)
  end
  return text
end

return game
