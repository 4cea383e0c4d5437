-- Ferrant: a courier on a cargo bike takes parcels from the Newsstand, a kiosk by the harbour,
-- and rides short routes through the town to drop them at doors before the time runs out.
-- main.lua returns the game table whose hooks the session calls.
local crash = host.arg("ferrant.test_crash")
if crash == "load" then error("test crash in load") end

-- Fonts load first and in this order: 0 for text, 1 for titles.
local fonts = { text = ui.font("DejaVuSans.ttf"), title = ui.font("DejaVuSans-Bold.ttf") }

local state = require("state")
local sound = require("sound")
local panel = require("screens.panel")
local screens = {
  newsstand = require("screens.newsstand"),
  route = require("screens.route"),
  results = require("screens.results"),
  rooms = panel.make("rooms", 0x2f7f9f),
  settings = panel.make("settings", 0x7f5fa0),
  street = panel.make("street", 0x4f8f5a),
  editor = panel.make("editor", 0x9f7f3f),
}

local current
local function enter(id, info)
  if not screens[id] then id = "newsstand" end
  state.screen = id
  current = screens[id]
  sound.screen(id)
  if current.enter then current.enter(info) end
end

local starts = { newsstand = true, route = true, rooms = true, street = true, settings = true }
local start = host.arg("ferrant.start")
enter(starts[start] and start or "newsstand")

-- ferrant.test_crash makes one hook raise on its first call (or loop, or fail the load above).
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
  end
  test_crash("frame")
  if state.pending then
    local go = state.pending
    state.pending = nil
    enter(go.id, go.info)
  end
  if current.frame then current.frame(dt) end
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
  return string.format("deliveries=%d routes=%d screen=%s loads=%d", state.deliveries, state.routes, state.screen,
    host.loads)
end

return game
