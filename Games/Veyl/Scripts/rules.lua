-- Veyl rules: the time loop, the clue chain, the phone booth and the observer.
-- Angles are degrees unless a key says otherwise; times are seconds; distances metres.
return {
  npc_catch_hard_reset = false,
  loop_initial_sec = 300,
  loop_shrink_sec = 30,
  loop_min_sec = 120,
  clock_fast_rate = 12,

  -- In the wall clock prop's own units.
  snap_face = { radius = 0.45, z = 0.52, watch_raised = 0.8 },
  snap_retry_sec = 1.0,
  snap_hold_sec = 1.5,

  door_unlock = { clip = "door_latch", gain = 0.8 },

  -- Radians.
  npc_head = {
    trench = { delay_sec = 0.3, turn_rate = 2.5, tilt_rate = 1.8, max_yaw = 1.3 },
    cashier = { delay_sec = 0.2, turn_rate = 3.0, tilt_rate = 2.0, max_yaw = 1.4 },
    observer = { delay_sec = 0.5, turn_rate = 1.6, tilt_rate = 1.2, max_yaw = 1.1 },
  },
  suspicion_delay_sec = 0.6,

  camera_lunge = {
    kind = "cashier",
    aim_deg = 20,
    extend_sec = 0.35,
    hold_sec = 0.6,
    retract_sec = 0.5,
    lens_distance = 0.25,
    chin_drop = 0.05,
    arc_height = 0.12,
  },

  suspicion_ramp_sec = 3.5,
  suspicion_decay_sec = 2,
  cam_detect_dist = 15,
  crouch_detect_dist = 4.8,

  -- The TV shows 04XX in the negative view; tape 1's wall clue shows 19.
  keypad_code = "0419",

  phone_booth = {
    ring_sec = 20,
    hear_dist = 14,
    receiver = { 0.0, 1.25, 0.18 },
    ring_on_sec = 1.2,
    period_sec = 3.0,
    gain = 0.8,
    approach = { -1.6, 0.14, -4.95 },
    cradle = { -1.45, 1.3, -5.5 },
    palm = 0.09,
    reach_m = 0.62,
    grip = { 0.0, 0.08, 0.0 },
    elbow_pole = { 0.3, -0.4, 0.2 },
    stall_sec = 6,
    hint_sec = 8,
    hint_gain = 0.9,
    warning_gain = 0.7,
    glance_deg = 35,
    glance_sec = 0.8,
    danger_m = 2.5,
    catch_sec = 1.2,
    lure_delay = 2.5,
    replace_sec = 2.0,
    pause_sec = 1.5,
    turn_sec = 0.6,
    walk_speed = 1.4,
    -- The guard's and the observer's strides match their walk clips' cycles (feet do not slide).
    stride = 1.3,
    repeat_speed = 1.3,
    sweep_deg = 60,
    clear_m = 4,
    repeat_alert_m = 6,
    swing_deg = 25,
    drop_sec = 1.0,
    hints = {
      { until_seen = "camera", clip = "hint_camera" },
      { until_seen = "tv", clip = "hint_tv" },
      { until_seen = "wall", clip = "hint_wall" },
      { until_seen = "maintenance", clip = "hint_maintenance" },
    },
  },

  observer = {
    -- Beyond the 9.5 m at which any approach alarms it, so it stares before it leaves.
    trigger_dist = 11,
    stare_sec = 2.5,
    walk_speed = 1.2,
    turn_deg_sec = 120,
    stride = 1.2,
    case_scale = 1.0,
    -- In the observer's rest pose: his right palm; handle: the case's handle in its own model.
    grip = { -0.222, 0.83, 0.03 },
    handle = { 0.0, -0.02, 0.0 },
    look_dist = 13,
    look_deg = 35,
    rush_dist = 3,
    rush_deg = 60,
    -- {x, z}: from the alley mouth in tape 01 past z -7.25, out of sight.
    route = { { 6.4, -5.2 }, { 7.0, -6.6 }, { 7.6, -8.4 }, { 8.4, -10.5 } },
  },

  fracture = {
    distance = 6,
    aim_deg = 25,
    approach_dist = 3.5,
    static = 0.6,
    half_width = 1.2,
    framing_deg = 30,
    stare_sec = 2.0,
    pivot_sec = 1.2,
    retreat_sec = 1.5,
    retreat_m = 2.0,
    turn_deg = 170,
    head_lag_deg = 40,
    tilt_deg = 12,
    radius = 0.9,
    backlight = { 0.9, 0.95, 1.0 },
  },

  wrist_start_sec = 2,
  wall_start_sec = 3,
  alternate_phone_loop = 2,
  tv_anomaly_loop = 3,

  -- x, z of the mouth and the alley's half-width; the same in the street and in tape 01.
  alley_mouth = { 7.0, -6.5, 1.4 },
  clue_scan = {
    screen_recess = 0.03,
    tv = { 1.0, 1.05, -2.2 },
    wall = { 8.2, 1.3, -9.0 },
    aim_deg = 18,
  },
}
