-- The delivery pilot of Harbour Run: up the quay at a dash, hugging the harbour wall, kicking
-- twice up the alley, over the vent and round the corner to the finish. The low line drops off
-- the second wall to the quay; with the cable route it takes the high line instead: east over the
-- sail loft, up onto the rope works and down the cable rail to the quay rail.
local kicks, wall_frame, taken = 0, -100, {}

local wall_states = {
  WallPlant = true, WallCatch = true, WallLaunch = true, WallSprintVJet = true, WallLateral = true,
}

local finish = { 22, 177 }

-- A unit stick towards (tx, ty).
local function towards(x, y, tx, ty)
  local dx, dy = tx - x, ty - y
  local d = math.sqrt(dx * dx + dy * dy)
  if d < 0.001 then return 0, 0 end
  return dx / d, dy / d
end

-- The high line: false once the kite is past it (or never on it).
local function high_line(x, y, z, state, out)
  if y < 30 or y > 74 or z < 7 then return false end
  if state == "RailGrind" then return true end
  if y < 40 and x < 8 then
    out.x, out.y = towards(x, y, 9, 40)            -- east off the second wall over the sail loft
  elseif y < 61 then
    out.x, out.y = towards(x, y, 11.5, 61.5)       -- north onto the rope works to the tower
  else
    out.x, out.y = towards(x, y, 1.5, 73)          -- along the cable: the kite catches it
  end
  return true
end

function pilot(frame, cable, x, y, z, grounded, gauge, stage, state, vx, vy, miss, falls, ride)
  if frame == 0 then kicks, wall_frame, taken = 0, -100, {} end
  local out = { x = 0, y = 1, dash = true, jump = false }
  local on_wall = wall_states[state] == true
  if cable and high_line(x, y, z, state, out) then
    -- the high line steers itself
  elseif y > 158 then
    out.x, out.y = towards(x, y, finish[1], finish[2])
  elseif y > 120 and y < 133 then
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
  elseif cable and math.abs(x) > 0.2 and y > 60 and y < 95 then
    out.x = math.max(-0.6, math.min(0.6, -x))      -- back onto the quay line after the cable
  end
  if frame == 20 then out.shot = "hr01_quay_start" end
  -- one shot at each turn of the line
  local function shot(name, now)
    if now and not taken[name] and not out.shot then taken[name], out.shot = true, name end
  end
  shot("hr03_split", z > 7.9 and y > 33)
  shot("hr04_high_line", z > 9.9 and y > 50)
  shot("hr05_cable", state == "RailGrind" and z > 3)
  shot("hr06_harbour_wall", state == "WallLateral")
  shot("hr07_alley", state == "WallKick")
  shot("hr08_turn", y > 163 and x > 9)
  if stage == 3 and frame % 20 == 0 then out.shot = "hr02_delivered" end
  return out
end
