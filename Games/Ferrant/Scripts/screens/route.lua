-- A delivery route: ride from the Newsstand to every door on the map before the time runs out.
-- Arrows, WASD or the left stick steer; with ferrant.autoplay=1 the courier rides by itself.
local state = require("state")
local sound = require("sound")

-- 20 x 11 tiles: '.' street, '#' building, '~' water, '=' pier, 'N' the Newsstand.
local route = {
  title = "Harbour loop",
  time = 60,
  map = {
    "~~~~~~~~~~~~~~~~~~~~",
    "~~==~~~~~~~~~~~==~~~",
    "....N...............",
    ".##.###.####.###.##.",
    ".##.###.####.###.##.",
    "....................",
    ".###.##.####.##.###.",
    ".###.##.####.##.###.",
    "....................",
    ".####.#####.#####.#.",
    "....................",
  },
  start = { 4, 2 },
  drops = { { 9, 5, "Baker" }, { 14, 8, "Harbour office" }, { 2, 10, "Ropewalk" } },
}

local colours = { ["."] = 0x9a968c, ["#"] = 0x7a4a3a, ["~"] = 0x2c6e9a, ["="] = 0x8a6a44, N = 0x3a6e4a }
local SPEED = 4.5  -- tiles a second
local AUTO_SPEED = 12  -- the courier riding by itself is quick about it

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

function screen.enter()
  run = {
    x = route.start[1] + 0.5, y = route.start[2] + 0.5, left = route.time, elapsed = 0,
    done = {}, delivered = 0, autoplay = host.arg("ferrant.autoplay") == "1",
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

function screen.frame(dt)
  if not run then screen.enter() end
  run.left = run.left - dt
  run.elapsed = run.elapsed + dt
  local dx, dy = steer()
  -- Shift or the right bumper is a burst of speed, and the music quickens with it.
  local boost = host.held("shift") or host.held("pad_rb")
  sound.boost(boost)
  local step = (run.autoplay and AUTO_SPEED or SPEED) * (boost and 1.5 or 1) * dt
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
    end
  end
  if run.delivered == #route.drops then
    state.routes = state.routes + 1
    state.go("results", { ok = true, seconds = run.elapsed, delivered = run.delivered, drops = #route.drops,
      autoplay = run.autoplay })
  elseif run.left <= 0 then
    state.go("results", { ok = false, seconds = route.time, delivered = run.delivered, drops = #route.drops,
      autoplay = run.autoplay })
  end
end

function screen.key(name)
  if state.is_back(name) then state.go("newsstand") end
end

function screen.ui(w, h)
  if not run then return end
  ui.rect(0, 0, w, h, 0x101a2e)
  local cols, rows = #route.map[1], #route.map
  local t = math.floor(math.min(w / cols, (h * 0.9) / rows))
  local ox, oy = math.floor((w - t * cols) / 2), math.floor(h * 0.1 + (h * 0.9 - t * rows) / 2)
  for r = 0, rows - 1 do
    for c = 0, cols - 1 do
      ui.rect(ox + c * t, oy + r * t, t, t, colours[tile(c, r)] or 0x000000)
    end
  end
  for i, d in ipairs(route.drops) do
    if not run.done[i] then
      ui.rrect(ox + d[1] * t + t * 0.2, oy + d[2] * t + t * 0.1, t * 0.6, t * 0.8, t * 0.1, 0xf2c94c)
    end
  end
  ui.circle(ox + run.x * t, oy + run.y * t, t * 0.35, 0xe05a4a)
  ui.circle(ox + run.x * t, oy + run.y * t, t * 0.15, 0xf8f0e0)
  -- Time left and parcels still on the bike.
  local bar = math.max(0, run.left / route.time)
  ui.rect(16, 16, (w - 32), h * 0.03, 0x26344f)
  ui.rect(16, 16, (w - 32) * bar, h * 0.03, bar > 0.25 and 0x5cc46a or 0xe05a4a)
  for i = 1, #route.drops - run.delivered do
    ui.rect(16 + (i - 1) * h * 0.045, 24 + h * 0.03, h * 0.035, h * 0.035, 0xc98a3a)
  end
end

return screen
