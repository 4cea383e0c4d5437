-- The play: walking, jumping, crouching and striking the standing bones, the view, the hand
-- figure and the HUD. The round lives in `s`, so a reload of the scripts keeps it.
local SPEED, SLOW, SLIDE = 5.0, 2.2, 6.5
local GRAVITY, JUMP = 18.0, 6.2
local EYE, REACH, SWING = 1.6, 2.3, 0.18

local function clamp(v, lo, hi) return math.max(lo, math.min(hi, v)) end

function NewRound(best)
  local bones = {}
  for i, b in ipairs(BONES) do
    bones[i] = { x = b[1], y = b[2], turn = b[3], hits = 0, flash = 0, broken = false }
  end
  return {
    version = 1, best = best or 0, x = START.x, y = START.y, z = 0, vz = 0, yaw = START.yaw, pitch = 0,
    crouch = 0, time = 0, score = 0, lastScore = 0, broken = 0, bones = bones, shards = {}, done = false,
    strikes = 0, swing = 0, landed = false, walked = 0, jumps = 0, stride = 0, bob = 0,
  }
end

function boot(best)
  trace(string.format("best %.4f", best))
  if type(s) ~= "table" or s.version ~= 1 then
    s = NewRound(best)
  else
    s.best = math.max(s.best or 0, best)
  end
end

function menu(enter, retry, leave, left, right)
  if left then sensitivity(-0.01) end
  if right then sensitivity(0.01) end
  if left or right then play(SOUND.tick, 0.4, left and 0.9 or 1.1, 0) end
  if retry then
    s = NewRound(s.best)
    play(SOUND.retry, 0.5, 1.0, 0)
    resume()
  elseif enter then
    play(SOUND.tick, 0.5, 1.0, 0)
    resume()
  end
  if leave then quit() end
end

local function Move(r, input, dt)
  local speed = input.walk and SLOW or SPEED
  if input.slide and r.z <= 0 then speed = SLIDE end
  local f, side = input.forward or 0, input.side or 0
  local fx, fy = math.sin(r.yaw), math.cos(r.yaw)
  local mx, my = fx * f + math.cos(r.yaw) * side, fy * f - math.sin(r.yaw) * side
  local len = math.sqrt(mx * mx + my * my)
  if len > 1 then mx, my = mx / len, my / len end
  local x, y = r.x + mx * speed * dt, r.y + my * speed * dt
  for _, b in ipairs(r.bones) do
    if not b.broken then
      local dx, dy = x - b.x, y - b.y
      local d = math.sqrt(dx * dx + dy * dy)
      if d < 0.6 and d > 0 then x, y = b.x + dx / d * 0.6, b.y + dy / d * 0.6 end
    end
  end
  local d = math.sqrt(x * x + y * y)
  if d > ISLE_RADIUS then x, y = x / d * ISLE_RADIUS, y / d * ISLE_RADIUS end
  local moved = math.sqrt((x - r.x) ^ 2 + (y - r.y) ^ 2)
  r.x, r.y = x, y
  r.walked = r.walked + moved
  r.stride = r.stride + moved
  r.bob = r.bob + moved * 3
  if r.stride > 1.7 and r.z <= 0 then
    r.stride = 0
    play(SOUND.step, 0.35, 0.9 + (r.walked % 0.3), 0)
  end
end

local function Strike(r, input)
  local landed = false
  r.strikes = r.strikes + 1
  r.swing = SWING
  play(SOUND.strike, 0.6, 1.0, 0.2)
  local fx, fy = math.sin(r.yaw), math.cos(r.yaw)
  local target, nearest = nil, REACH
  for _, b in ipairs(r.bones) do
    if not b.broken then
      local dx, dy = b.x - r.x, b.y - r.y
      local d = math.sqrt(dx * dx + dy * dy)
      if d < nearest and d > 0 and (dx * fx + dy * fy) / d > 0.6 then target, nearest = b, d end
    end
  end
  if not target then return false end
  target.hits = target.hits + 1
  target.flash = 1
  if target.hits < 3 then play(SOUND.thud, 0.7, 0.9 + 0.1 * target.hits, 0) end
  if target.hits >= 3 then
    target.broken = true
    r.broken = r.broken + 1
    for k = 1, 3 do
      r.shards[#r.shards + 1] = { x = target.x + math.cos(k * 2.1) * 0.5, y = target.y + math.sin(k * 2.1) * 0.5,
                                  turn = k * 1.3 + target.turn }
    end
    play(SOUND.crack, 0.9, 1.0, 0)
    play(SOUND.chime, 0.5, 1.0 + r.broken * 0.1, 0)
  end
  return true
end

function advance(input, dt)
  local r = s
  if input.retry then
    s = NewRound(r.best)
    r = s
    play(SOUND.retry, 0.5, 1.0, 0)
  end
  r.yaw = r.yaw + (input.dx or 0)
  r.pitch = clamp(r.pitch + (input.dy or 0), -1.2, 1.2)
  Move(r, input, dt)

  if input.jump and r.z <= 0 then
    r.vz = JUMP
    r.jumps = r.jumps + 1
    play(SOUND.jump, 0.5, 1.0, 0)
  end
  if r.z > 0 or r.vz > 0 then
    r.vz = r.vz - GRAVITY * dt
    r.z = r.z + r.vz * dt
    if r.z <= 0 then
      r.z, r.vz = 0, 0
      play(SOUND.land, 0.7, 1.0, 0)
    end
  end
  local sliding = input.slide and r.z <= 0 or false
  if sliding and not r.sliding then play(SOUND.slide, 0.5, 1.0, 0) end
  r.sliding = sliding
  local low = (input.slide or input.duck) and 1 or 0
  r.crouch = r.crouch + (low - r.crouch) * math.min(1, dt * 12)

  r.swing = math.max(0, r.swing - dt)
  local landed = false
  if (input.hit or input.fire) and r.swing <= 0 then landed = Strike(r, input) end
  for _, b in ipairs(r.bones) do b.flash = math.max(0, b.flash - dt * 4) end

  if not r.done then
    r.time = r.time + dt
    r.score = RoundScore(r.broken, #r.bones, r.time)
    if r.broken == #r.bones then
      r.done = true
      r.lastScore = r.score
      play(SOUND.done, 0.7, 1.0, 0)
      -- Tours keep their score themselves, at their last frame.
      if not input.tour and r.score > r.best and record(r.score) then r.best = r.score end
    end
  end
  loop(SOUND.wind, 0.3)
  status(r.z > 0.02, landed, r.swing > 0, r.strikes)
end

function world(fov)
  local r = s
  local eye = EYE - 0.55 * r.crouch + r.z + math.sin(r.bob) * 0.03
  view(r.x, r.y, eye, r.yaw, r.pitch, math.sin(r.bob * 0.5) * 0.01, fov, r.time * 0.01, 0.012)
  place("isle", 0, 0, -1.2, 30, 30, 1.2, 0, 0, 0)
  for _, k in ipairs(ROCKS) do place("rock", k[1], k[2], 0, k[3], k[4], k[5], k[6], 0, 0) end
  for _, b in ipairs(r.bones) do
    if not b.broken then place("bone", b.x, b.y, 0, 0.7, 0.7, 2.3 - 0.25 * b.hits, b.turn, 0, b.flash) end
  end
  for _, p in ipairs(r.shards) do place("shard", p.x, p.y, 0, 0.35, 0.35, 0.3, p.turn, 0.3, 0) end
end

function animate(aspect, handSize)
  local r = s
  local lift = 0
  if r.swing > 0 then lift = math.sin((1 - r.swing / SWING) * math.pi) end
  local bob = math.sin(r.bob) * 0.012
  -- A loose hand at rest, the fingers curling more toward the little one; a strike opens it.
  local open = 30 * lift
  pose({
    Forearm = { -8, -25 - 50 * lift, 0, 0, 0, 0, 0, 0 },
    Hand = { 0, 15 + 35 * lift, 0 },
    Thumb = { 6, -12 + 10 * lift, 0 },
    Thumb2 = { 0, -10, 0 },
    Index = { 0, -16 + open, 0 },
    Index2 = { 0, -18 + 0.6 * open, 0 },
    Middle = { 0, -24 + open, 0 },
    Middle2 = { 0, -24 + 0.6 * open, 0 },
    Ring = { 0, -30 + open, 0 },
    Ring2 = { 0, -28 + 0.6 * open, 0 },
    Little = { 0, -38 + open, 0, 0, 0, 0, lift },
    Little2 = { 0, -32 + 0.6 * open, 0, 0, 0, 0, lift },
  }, 0.74, 0.8 + bob - 0.05 * lift, 0.5 * handSize, 1, 2.4)
end

local WHITE, DIM, GOLD = 0xFFF4F0EA, 0xB0F4F0EA, 0xFF5AC8F0

-- pad: a pad is in play, so the texts name its buttons beside the keys.
function overlay(width, height, paused, sens, handSize, pad)
  local r = s
  label(string.format("%d", math.floor(r.score)), 36, 24, 40, WHITE, 0)
  label(string.format("%.1f s", r.time), width - 36, 24, 32, WHITE, 1)
  -- The time check: a slanted bar that runs out at par.
  local left = math.max(0, 1 - r.time / PAR_TIME)
  bar(width - 236, 68, 200, 10, 4, DIM)
  bar(width - 236, 68, 200 * left, 10, 4, GOLD)
  for i, b in ipairs(r.bones) do
    sprite("hud", b.broken and 1 or 0, 0, 4, 2, 36 + i * 40, 100, 32, 32, 0, b.broken and 0.5 or 1)
  end
  if not paused then ring(width / 2, height / 2, 9, 2, r.swing > 0 and GOLD or DIM) end
  if r.done then
    label("Every bone is broken", width / 2, height * 0.3, 44, WHITE, 0.5)
    label(string.format("Score %d   best %d   %s to go again", math.floor(r.lastScore), math.floor(r.best),
                        pad and "T / RB" or "T"),
          width / 2, height * 0.3 + 56, 26, DIM, 0.5)
  end
  if paused then
    bar(0, 0, width, height, 0, 0x90101018)
    label("Paused", width / 2, height * 0.35, 56, WHITE, 0.5)
    if pad then
      label("Enter / A resume   R / RB retry   Q / Back quit", width / 2, height * 0.35 + 72, 26, DIM, 0.5)
      label(string.format("Left / Right, d-pad: mouse %.2f", sens), width / 2, height * 0.35 + 110, 26, DIM, 0.5)
    else
      label("Enter resume   R retry   Q quit", width / 2, height * 0.35 + 72, 26, DIM, 0.5)
      label(string.format("Left / Right: mouse %.2f", sens), width / 2, height * 0.35 + 110, 26, DIM, 0.5)
    end
    label("Ossel " .. edition, 24, height - 40, 18, DIM, 0)
  end
end

function report()
  local r = s
  trace(string.format("score %.4f", r.done and r.lastScore or r.score))
end
