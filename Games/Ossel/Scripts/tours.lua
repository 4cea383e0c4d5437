-- Scripted tours: kind 2 (and 1 and 4) breaks every bone, kind 3 walks, strafes, turns, jumps,
-- ducks and slides. Each fills the input table of its frame.
LEVEL_FRAMES, MOVE_FRAMES = 600, 480

local function LevelRoute(frame, input)
  local r = s
  if r.done then
    if frame == LEVEL_FRAMES - 1 and r.lastScore > r.best and record(r.lastScore) then r.best = r.lastScore end
    return
  end
  local target, nearest = nil, 1e9
  for _, b in ipairs(r.bones) do
    if not b.broken then
      local d = (b.x - r.x) ^ 2 + (b.y - r.y) ^ 2
      if d < nearest then target, nearest = b, d end
    end
  end
  if not target then return end
  local want = math.atan2(target.x - r.x, target.y - r.y)
  local turn = (want - r.yaw + math.pi) % (2 * math.pi) - math.pi
  input.dx = math.max(-0.2, math.min(0.2, turn))
  if math.sqrt(nearest) > 1.5 then
    input.forward = math.abs(turn) < 0.8 and 1 or 0
  elseif math.abs(turn) < 0.2 then
    input.hit = true
  end
  input.jump = frame == 20 or frame == 150
end

local function MovementRoute(frame, input)
  if frame >= MOVE_FRAMES then return end
  if frame < 90 then
    input.forward = 1
  elseif frame < 150 then
    input.side = 1
    input.dx = 0.02
  elseif frame < 210 then
    input.forward = 1
    input.walk = true
  elseif frame < 250 then
    input.duck = frame == 240
    input.slide = frame >= 240
  elseif frame < 320 then
    input.forward = 1
    input.slide = true
  elseif frame < 360 then
    input.dx = -0.05
  else
    input.forward = 1
    input.side = -0.5
  end
  input.jump = frame == 60 or frame == 200 or frame == 380
  if frame == 121 then capture("ossel-move-121") end
end

function drive(frame, input, kind)
  input.tour = kind
  if frame == 0 then s = NewRound(s.best) end
  if kind == 3 then MovementRoute(frame, input) else LevelRoute(frame, input) end
end

function verify(frames, kind)
  local r = s
  if kind == 2 then
    if frames < LEVEL_FRAMES then error("tour ended early") end
    if r.broken < #r.bones or r.score <= 0 then
      error(string.format("level tour broke %d of %d bones", r.broken, #r.bones))
    end
  elseif kind == 3 then
    if frames < MOVE_FRAMES then error("tour ended early") end
    if r.walked < 20 or r.jumps < 2 then
      error(string.format("movement tour walked %.1f m with %d jumps", r.walked, r.jumps))
    end
  end
end
