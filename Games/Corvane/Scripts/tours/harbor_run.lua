-- The delivery pilot of Harbour Run: straight up the quay at a dash, hugging the harbour wall,
-- kicking twice up the alley, then on to the finish.
local kicks, wall_frame = 0, -100

local wall_states = {
  WallPlant = true, WallCatch = true, WallLaunch = true, WallSprintVJet = true, WallLateral = true,
}

function pilot(frame, cable, x, y, z, grounded, gauge, stage, state, vx, vy, miss, falls, ride)
  if frame == 0 then kicks, wall_frame = 0, -100 end
  local out = { x = 0, y = 1, dash = true, jump = false }
  local on_wall = wall_states[state] == true
  if y > 120 and y < 133 then
    if kicks < 2 then
      out.y = 0
      out.x = (kicks % 2 == 0) and -1 or 1
      if on_wall and frame - wall_frame > 12 then
        out.jump = true
        kicks = kicks + 1
        wall_frame = frame
      end
    elseif on_wall or not grounded then
      out.dash = false
    end
  end
  if frame == 20 then out.shot = "hr01_quay_start" end
  if stage == 3 and frame % 20 == 0 then out.shot = "hr02_delivered" end
  return out
end
