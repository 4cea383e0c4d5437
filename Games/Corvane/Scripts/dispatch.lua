-- Dispatch: the radio operator's texts, pop-ups, trick points, menus, the ticket's colours and
-- the feel numbers of the kite's movement (travel) and ride pose (ride).
dispatch = {
  pause = "PAUSED  -  the harbour waits",
  resume = "Back on the roofs",
  restart = "Run reset. From the top.",
  switch = "Switching course...",
  raid = "Dispatch: drones on the roofs. Clear them out.",
  pass = "Dispatch: hit every gate before the tide turns.",
  raid_result = "RAID CLEAR",
  pass_result = "ALL GATES",
  boss = "IRON AEGIS is online. Find the back core!",
  flank = "FLANK HIT",
  opening = "Dispatch: the harbour is yours tonight. Run free.",
  pulse = "PULSE",
  spread = "SPREADER",
  dash = "DASH",
  reload = "Scripts reloaded.",
  reset = "Back to the last safe roof.",
  save_error = "Could not save your records.",

  pops = {
    boss = "AEGIS DOWN",
    armor = "ARMOR",
    dive = "DIVE KICK",
    relay = "RELAY DOWN",
    kick = "KICK",
    pad = "LAUNCH",
    ring = "RING",
    rail = "GRIND",
    gate = "GATE",
  },

  points = {
    vault = 150,
    kick = 120,
    grind = 200,
    rebound = 180,
    vent = 160,
    ring = 100,
    flank = 250,
    rail = 220,
    gate = 300,
  },

  help = {
    "Move: W A S D or the left stick",
    "Jump: Space / A    Dash: Shift / RB",
    "Run at a wall to climb it; jump off it to kick away",
    "Shoot: left mouse / RT    Lock on: right mouse / LT",
    "Ghost: G    Restart: R    Radio: [ and ]",
  },

  courses = {
    "courtyard.lua",
    "parkour_course.lua",
    "harbor_blitz.lua",
    "veder_funk.lua",
    "harbor_run.lua",
  },

  course_meta = {
    ["courtyard.lua"] = { label = "Harbour Courtyard", tag = "FREE RUN" },
    ["parkour_course.lua"] = { label = "Skyway Gates", tag = "GATES" },
    ["harbor_blitz.lua"] = { label = "Harbour Blitz", tag = "RAID" },
    ["veder_funk.lua"] = { label = "Veder Funk Plaza", tag = "TURF" },
    ["harbor_run.lua"] = { label = "Harbour Run", tag = "DELIVERY" },
  },

  ticket = {
    paper = { 0.96, 0.92, 0.82 },
    ink = { 0.12, 0.12, 0.16 },
    stamp = { 0.78, 0.18, 0.20 },
    accent = { 0.20, 0.62, 0.70 },
  },
}

-- The course data's own consistency check, run once all four scripts have loaded.
function dispatch.check()
  local points = type(dispatch.points) == "table" and dispatch.points or {}
  for _, key in ipairs({ "vault", "kick", "grind", "rebound", "vent", "ring", "flank", "rail", "gate" }) do
    if type(points[key]) ~= "number" or points[key] < 0 then
      error("dispatch.points." .. key .. " must be a number of at least 0", 0)
    end
  end
  -- Missing lists are reported by the loader itself.
  local courses = type(dispatch.courses) == "table" and dispatch.courses or {}
  local metas = type(dispatch.course_meta) == "table" and dispatch.course_meta or {}
  for _, course in ipairs(courses) do
    local meta = metas[course]
    if type(meta) ~= "table" or type(meta.label) ~= "string" or type(meta.tag) ~= "string" then
      error("dispatch.course_meta needs a label and a tag for " .. course, 0)
    end
  end
  if type(travel) == "table" and type(travel.contact) == "number" and type(travel.post_hit) == "number" then
    if travel.post_hit > 0.5 then error("travel.post_hit above half a second freezes the fight", 0) end
  end
end

-- The route ticket. The session calls this every frame of a delivery course with the run's
-- numbers (stage, total, falls, started, finished, record, best, time, x, y, z, wall, rail, high,
-- recovered, chain, clock, bell, pad, ghost_on, ghost_label and, once a best split exists for the
-- stop just passed, delta) and draws the words it returns.
local function stopwatch(t)
  local m = math.floor(t / 60)
  return string.format("%d:%05.2f", m, t - m * 60)
end

local legs = {
  "Pick up the parcel on the market roof",
  "Run it over the rails to the drop roof",
  "Bring the receipt down to the quay",
}

function dispatch.card(hud)
  local jump = hud.pad and "[A]" or "[SPACE]"
  if not hud.started then
    local card = {
      header = "HARBOUR DISPATCH  /  " .. hud.total .. " STOPS",
      title = "READY TO RUN",
      line = hud.best > 0 and ("Best  " .. stopwatch(hud.best)) or "No best time yet",
      detail = hud.ghost_on and ("Racing the " .. hud.ghost_label .. " ghost") or "No ghost to race yet",
      prompt = hud.pad and "Move the stick to start the clock" or "Move to start the clock",
    }
    return card
  end
  if hud.finished then
    local medal = "B"
    if hud.falls == 0 and hud.chain >= 3 then medal = "S" elseif hud.falls <= 1 then medal = "A" end
    return {
      header = hud.record and "DELIVERED  /  NEW BEST" or "DELIVERED",
      title = stopwatch(hud.time),
      line = hud.record and "A new best time for the harbour" or ("Best  " .. stopwatch(hud.best)),
      detail = "Falls " .. hud.falls .. "   /   chain x" .. hud.chain,
      prompt = jump .. " Run it again",
      medal = medal,
      badge = hud.falls == 0 and "CLEAN RUN" or nil,
    }
  end
  local card = {
    title = "STOP " .. hud.stage .. " / " .. hud.total,
    line = stopwatch(hud.time),
    prompt = legs[math.min(hud.stage, #legs)] or "Keep moving",
  }
  if hud.recovered then
    card.detail = "Back on the route. Keep moving."
  elseif hud.delta then
    card.detail = string.format("%+.2fs against your best", hud.delta)
  elseif hud.rail then
    card.detail = "Ride it out"
  elseif hud.wall then
    card.detail = "Hold the wall"
  end
  return card
end

-- Feel numbers; every one of them is positive.
travel = {
  carry_cap = 13.5,      -- speed kept through a vault
  coast_loss = 0.9,
  vault_steer = 2.4,
  vault_carry = 0.82,
  redirect = 8.5,        -- dive-kick rebound along the stick
  recoil = 5.5,          -- rebound backwards without stick input
  contact = 0.42,        -- share of the strike before it lands (below 1)
  light = 0.6,
  heavy = 1.2,
  wall_lead = 0.8,
  side_room = 1.1,
  rail_lead = 1.4,
  landing_lead = 0.5,
  vault_pitch = 8,
  look_key = 150,        -- degrees per second
  look_pad_x = 210,
  look_pad_y = 140,
  chain_seconds = 2.4,
  danger_radius = 9.5,
  danger_speed = 11,
  focus_exit = 0.35,
  turn_exit = 0.45,
  rail_blend = 0.2,
  rail_hips = 0.12,
  rail_sway = 0.04,      -- metres: the rig is authored in metres, +z up
  rail_balance = 0.5,
  rear_depth = 1.5,      -- the boss's back core sits this far behind it
  rear_height = 1.2,     -- and this high
  post_hit = 0.06,
  dash_cycle = 0.42,
  run_cycle = 0.62,
  threat_range = 22,
  threat_gain = 0.8,
  flow_lift = 0.15,
  flash_size = 1.6,
  flash_gain = 0.9,
  trail_gain = 0.7,
  jet_gain = 0.8,
  rail_gain = 0.75,
  jump_peak = 0.35,
}

-- Ride pose: an angle triple (degrees) per rig bone, blended in while grinding.
ride = {
  Hips = { -8, 0, 12 },
  Spine = { 6, 0, -4 },
  Spine1 = { 4, 0, -3 },
  Spine2 = { 3, 0, -2 },
  Head = { -6, 0, -10 },
  LeftUpLeg = { -28, 4, 0 },
  LeftLeg = { 42, 0, 0 },
  LeftFoot = { -14, 0, 0 },
  RightUpLeg = { -12, -6, 0 },
  RightLeg = { 24, 0, 0 },
  RightFoot = { -10, 0, 0 },
  LeftArm = { 0, 0, 58 },
  LeftForeArm = { 0, 18, 0 },
  RightArm = { 0, 0, -64 },
  RightForeArm = { 0, -22, 0 },
}
