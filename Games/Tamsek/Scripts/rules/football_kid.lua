-- The football kid: walks in from the street gate to the patio door, winds up, kicks the ball
-- at a cooking station and knocks its machine off, then wanders back out. A chef who scolds the
-- kid in time sends it home before the kick. The simulation calls tick_incident every tick of the
-- incident, so each call does one small step.
local WINDUP, KICK, REST, SCOLDED, ARRIVE, LEAVE = 0, 1, 2, 3, 4, 5

local tuning = {
  kid_speed = 2.4,
  kid_windup = 4,
  ball_flight = 0.75,
  kid_exit_time = 8,
  kid_rest = 1,
}

local function tick_incident(ctx, n)
  -- A ball in the air keeps flying whatever the kid is doing (a ball that found nothing to
  -- knock over is not flown again once the kid rests or leaves).
  local stage = n.stage
  if n.kicked and not n.impacted and stage ~= REST and stage ~= LEAVE then
    local t = n.ball_age / tuning.ball_flight
    ctx.ball_flight(t)
    if t >= 1 then
      ctx.hit()
      ctx.stage(REST, tuning.kid_rest)
    end
    return
  end
  if stage == ARRIVE then
    if ctx.walk("kick", tuning.kid_speed) then ctx.stage(WINDUP, tuning.kid_windup) end
  elseif stage == WINDUP then
    ctx.face_target()
    if n.remaining <= 0 then ctx.stage(KICK, tuning.ball_flight) end
  elseif stage == KICK then
    if not n.kicked then ctx.ball_flight(0) end
  elseif stage == REST then
    if n.impacted then ctx.ball_rest(1 - math.max(n.remaining, 0) / tuning.kid_rest) end
    if n.remaining <= 0 then ctx.stage(LEAVE, tuning.kid_exit_time) end
  elseif stage == SCOLDED then
    if n.remaining <= 0 then ctx.stage(LEAVE, tuning.kid_exit_time) end
  elseif stage == LEAVE then
    if ctx.walk("exit", tuning.kid_speed) or n.remaining <= 0 then ctx.finish() end
  end
end

return {
  tick_incident = tick_incident,
  settings = tuning,
}
