-- Game-wide numbers, tuning tables, the campaign order and the light of each day.
return {
  chef_radius = 0.3,
  move_speed = 3.6,
  accel = 24,
  brake = 30,
  reach = 0.85,
  trash_hold = 0.5,
  partial_patience = 10,
  first_bite_extra = 15,
  hearts = 3,

  football_event = {
    enabled = true,
    chance = 0.65,
    duration = 15,
    earliest = 75,
    closing_gap = 30,
    event_gap = 60,
    endless_first = 180,
    cooldown = 180,
    window = 90,
    first_day = 4,
  },

  feel = {
    results = {
      drop = 0.45, first_star = 0.8, star_gap = 0.35, star_land = 0.25, first_line = 0.4, line_gap = 0.18,
      count = 1.2, goal_gap = 0.3, sparks = 18, three_shake = 10, three_time = 0.6, three_flash = 0.5,
      star = { { "ui_star", 0.8 }, { "ui_star", 0.85, 1.1 }, { "ui_star", 0.9, 1.2 } },
      line = { "ui_tick", 0.6 },
      goal = { "street_applause", 0.8 },
      all_stars = { "results", 0.9 },
      failed = { "serve_bad", 0.8 },
    },
    menu = {
      hover = { "ui_hover", 0.4 },
      press = { "ui_press", 0.7 },
      press_main = { "menu", 0.8 },
      quiet_after_open = 0.25,
    },
    transition = { time = 0.35 },
    kitchen = { ticket_exit = 0.4, ticket_rise = 120, ticket_drop = 80, count = 0.6, bump = 0.2, gain_float = 1.2 },
  },

  online = {
    render_delay = 0.1,
    catch_up = 6,
    max_behind = 0.6,
    path_seconds = 0.4,
    snap_distance = 1.5,
    correct = 0.3,
    deadband = 0.05,
  },

  campaign = { "b01", "b02", "b03", "b04", "b05", "k01", "g01", "g02", "g06",
               "q01", "q02", "q03", "q04", "q05", "q06" },

  daylight = {
    day_start = 8,
    day_end = 20,
    sky = {
      { hour = 6, sun = { 0.55, 0.20, 0.81 }, tint = { 0.95, 0.72, 0.55 }, ambient = { 0.38, 0.36, 0.42 }, night = 0.25 },
      { hour = 10, sun = { 0.45, 0.35, 0.85 }, tint = { 0.98, 0.92, 0.80 }, ambient = { 0.45, 0.47, 0.46 }, night = 0.05 },
      { hour = 14, sun = { 0.20, 0.30, 0.93 }, tint = { 1.00, 0.96, 0.88 }, ambient = { 0.48, 0.49, 0.47 }, night = 0.0 },
      { hour = 18, sun = { -0.45, 0.30, 0.84 }, tint = { 0.98, 0.70, 0.48 }, ambient = { 0.42, 0.38, 0.40 }, night = 0.12 },
      { hour = 21, sun = { -0.50, 0.25, 0.83 }, tint = { 0.55, 0.55, 0.75 }, ambient = { 0.26, 0.28, 0.38 }, night = 0.45 },
    },
    restaurants = { house = 12, breakfast = 8, koshary = 13, grill = 19, qada = 17 },
  },
}
