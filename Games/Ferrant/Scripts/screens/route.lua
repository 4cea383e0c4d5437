-- A delivery route: ride from the Newsstand to every door on the map before the time runs out.
-- Arrows, WASD or the left stick steer; with ferrant.autoplay=1 the courier rides by itself.
local state = require("state")
local art = require("art")
local sound = require("sound")
local town = require("town")

-- The chapter's routes, ridden in turn: a finished route moves on to the next one.
local chapter = require("chapters.one")
local routes = {}
for i, name in ipairs(chapter.routes) do routes[i] = require(name) end
local route = routes[1]

local TOP = 2  -- the map's 176 pixel rows sit in the middle of the 180 of the screen
local SPEED = 4.5  -- tiles a second, the same for the courier riding by itself
local STEP = 1 / 60  -- the ride moves in fixed steps, so any frame rate rides the same path
local RIDER = 24  -- the rider's frames in the "rider" picture: a row per direction of 4 frames
local PEDAL = 8  -- frames a second while the courier moves

local screen = {}
local run

local function tile(c, r)
  local row = route.map[r + 1]
  if not row or c < 0 or c >= #row then return "#" end
  return row:sub(c + 1, c + 1)
end

local function open(c, r)
  local t = tile(c, r)
  return t == "." or t == "=" or t == "N"
end

-- The next tile on a shortest street path from (c, r) to (tc, tr), by breadth-first search.
local function next_step(c, r, tc, tr)
  if c == tc and r == tr then return tc, tr end
  local key = function(x, y) return y * 32 + x end
  local from = { [key(tc, tr)] = false }
  local queue, head = { { tc, tr } }, 1
  while queue[head] do
    local x, y = queue[head][1], queue[head][2]
    head = head + 1
    for _, d in ipairs({ { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) do
      local nx, ny = x + d[1], y + d[2]
      if open(nx, ny) and from[key(nx, ny)] == nil then
        from[key(nx, ny)] = { x, y }
        if nx == c and ny == r then return x, y end
        queue[#queue + 1] = { nx, ny }
      end
    end
  end
  return c, r
end

function screen.enter(info)
  if info and info.resume and run then return end  -- back from the pause panel, the ride goes on
  state.route_index = state.route_index or 1
  route = routes[state.route_index]
  state.route_name = chapter.routes[state.route_index]
  run = {
    x = route.start[1] + 0.5, y = route.start[2] + 0.5, left = route.time, elapsed = 0,
    done = {}, delivered = 0, autoplay = host.arg("ferrant.autoplay") == "1", facing = 0, moving = 0, carry = 0,
  }
end

local function steer()
  local dx, dy = host.axis("lx"), host.axis("ly")
  if host.held("left") or host.held("a") or host.held("pad_left") then dx = -1 end
  if host.held("right") or host.held("d") or host.held("pad_right") then dx = 1 end
  if host.held("up") or host.held("w") or host.held("pad_up") then dy = -1 end
  if host.held("down") or host.held("s") or host.held("pad_down") then dy = 1 end
  if run.autoplay then
    for i, d in ipairs(route.drops) do
      if not run.done[i] then
        local c, r = math.floor(run.x), math.floor(run.y)
        local nc, nr = next_step(c, r, d[1], d[2])
        dx, dy = nc + 0.5 - run.x, nr + 0.5 - run.y
        local len = math.sqrt(dx * dx + dy * dy)
        if len > 1 then dx, dy = dx / len, dy / len end
        break
      end
    end
  end
  return dx, dy
end

-- One fixed step of the ride: the clock, the steering, the move and the drops reached.
local function ride(dt, boost)
  run.left = run.left - dt
  run.elapsed = run.elapsed + dt
  local dx, dy = steer()
  if math.abs(dx) > 0.01 or math.abs(dy) > 0.01 then
    if math.abs(dx) > math.abs(dy) then run.facing = dx < 0 and 2 or 3 else run.facing = dy < 0 and 1 or 0 end
    run.moving = run.moving + dt
  end
  local step = SPEED * (boost and 1.5 or 1) * dt
  local nx = run.x + dx * step
  if open(math.floor(nx), math.floor(run.y)) then run.x = nx end
  local ny = run.y + dy * step
  if open(math.floor(run.x), math.floor(ny)) then run.y = ny end
  for i, d in ipairs(route.drops) do
    local ex, ey = run.x - (d[1] + 0.5), run.y - (d[2] + 0.5)
    if not run.done[i] and ex * ex + ey * ey < 0.2 then
      run.done[i] = true
      run.delivered = run.delivered + 1
      state.deliveries = state.deliveries + 1
      sound.delivered()
      if state.deliveries == 1 then host.achieve("first_delivery") end
    end
  end
end

-- The route's end: every door reached, or the time gone.
local function finish(ok)
  local name = chapter.routes[state.route_index]:gsub("^levels%.", "")
  local seconds = ok and run.elapsed or route.time
  host.log(string.format("route %s %s: %d of %d drops in %.2f s", name, ok and "done" or "out of time",
    run.delivered, #route.drops, seconds))
  if ok then
    require("save").finished(name, run.elapsed)
    state.routes = state.routes + 1
    state.route_index = state.route_index % #routes + 1
  end
  state.go("results", { ok = ok, seconds = seconds, delivered = run.delivered, drops = #route.drops,
    autoplay = run.autoplay, title = route.title })
  run.over = true
end

function screen.frame(dt)
  if not run then screen.enter() end
  if run.over then return end
  -- Shift or the right bumper is a burst of speed, and the music quickens with it.
  local boost = host.held("shift") or host.held("pad_rb")
  sound.boost(boost)
  run.carry = run.carry + dt
  while run.carry >= STEP * 0.999 and not run.over do
    run.carry = math.max(0, run.carry - STEP)
    ride(STEP, boost)
    if run.delivered == #route.drops then finish(true)
    elseif run.left <= 0 then finish(false) end
  end
end

-- Escape or the pad's start button pauses: the panel offers to ride on.
function screen.key(name)
  if state.is_back(name) then state.go("settings", { paused = true }) end
end

-- The town in pixel art: the buildings, paving and street furniture, the doors still waiting and
-- the courier pedalling the cargo bike.
local function keep_clear()
  local cells = { route.start }
  for _, d in ipairs(route.drops) do cells[#cells + 1] = d end
  return cells
end

function screen.draw()
  if not run then return end
  art.begin()
  town.draw(route.map, TOP, keep_clear())
  for i, d in ipairs(route.drops) do
    if not run.done[i] then pix.image("drop", 0, 0, 16, 16, d[1] * 16, TOP + d[2] * 16, 16, 16) end
  end
  -- The bike's wheels sit a little below the point the ride follows, the rider over it.
  local frame = math.floor(run.moving * PEDAL) % 4
  local x, y = math.floor(run.x * 16 - RIDER / 2), math.floor(TOP + run.y * 16 - RIDER + 6)
  pix.image("rider", frame * RIDER, run.facing * RIDER, RIDER, RIDER, x, y, RIDER, RIDER)
  art.finish()
end

-- Route name, time left and the parcels still on the bike, over the picture. The bar, the
-- seconds and the parcels sit beside the name when they fit, else on a row of their own.
function screen.ui(w, h, fonts)
  if not run then return end
  local s = math.max(14, h * 0.03)
  local title = chapter.title .. ": " .. route.title
  local title_w = ui.text_w(title, s, fonts.title)
  local clock_w = ui.text_w("000 s", s, fonts.text)
  local icons = #route.drops * s * 1.8  -- room for the full load, so the bar keeps its place
  local right = w - 20 - icons - s - clock_w  -- where the bar must end
  local bx, row = math.max(w * 0.35, 20 + title_w + s), 0
  if right - bx < s * 4 then bx, row = 20, s * 1.6 end
  local bw = math.min(w * 0.35, right - bx)
  ui.rrect(8, 8, w - 16, s * 2.2 + row, s * 0.4, 0x14203a, 0.8)
  ui.text(title, 20, 8 + s * 1.5, s, fonts.title, 0, 0xf2c94c, 1, 0x14203a, 2)
  local bar = math.max(0, run.left / route.time)
  ui.rect(bx, 8 + row + s * 0.7, bw, s * 0.8, 0x26344f)
  ui.rect(bx, 8 + row + s * 0.7, bw * bar, s * 0.8, bar > 0.25 and 0x5cc46a or 0xe05a4a)
  ui.text(string.format("%d s", math.max(0, math.ceil(run.left))), bx + bw + s, 8 + row + s * 1.5, s, fonts.text, 0)
  local left = #route.drops - run.delivered
  for i = 1, left do
    ui.image("icon_parcel", w - 20 - i * s * 1.8, 8 + row + s * 0.2, s * 1.6, s * 1.6)
  end
end

return screen
