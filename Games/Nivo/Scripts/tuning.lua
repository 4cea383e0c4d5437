-- Hollowmere's run numbers. Lengths are world units (the camp's centre is the origin, y grows
-- downwards), times are seconds. Every key is required; the game refuses unknown ones.
return {
  world = { radius = 1250, feed_reach = 150, spring_time = 8, thaw_stop = 60 },

  start = { x = 0, y = 70, fuel = 16, heat_r = 230, carry = 8 },

  player = {
    speed = 210, ice_speed = 1.35, grip = 12, ice_grip = 2.5, frozen_time = 3,
    respawn = { x = 0, y = 90, warmth = 60 },
    warm = { furnace = 14, cookhouse = 9, fire = 6 },
  },

  perks = { coat = 0.75, axe = 0.7, coals = 0.85, shoes = 1.15 },

  clock = { first_day = 75, day = 60, night = 40, night_grows = 4, dusk_warning = 8 },

  -- { base, change per night } in degrees
  temperature = { day = { 4, 0.5 }, night = { 12, 1.5 }, long_night = { 18, 1 } },

  cold = { night = 2.4, night_grows = 0.15, day = 0.8, dark = 1.4 },

  camp = {
    pile = { x = 60, y = 40, cap = 60 },
    tree_logs = 3, chop_time = 0.9, regrow_time = 90, chapter_cost = 1.25,
    pack_carry = { 14, 4 },
    deep_winter = 12,
  },

  trees = {
    tries = 4000, edge = 60, clearing = 260, gap = 46, survivor_gap = 70,
    outline_side = 40, outline_front = 50, outline_back = 30, scale = 0.9, scale_rand = 0.35,
  },

  workers = { speed = 120, night_speed = 90, chop = 1.6, shed_chop = 1.1, carry = 3, cookhouse_carry = 5 },

  furnace = {
    cap = { 30, 45, 70 },
    reach = { 230, 280, 340 },
    burn = { 1, 1.15, 1.3 },
    burn_rate = 0.22, burn_grows = 0.01, night_burn = 0.34, night_burn_grows = 0.02,
    embers_time = 6, low = 0.25, low_clear = 0.4,
    embers_reach = 90, least_reach = 120, new_furnace = 12,
  },

  fires = {
    torch = { cap = 8, reach = 110, burn = 0.05 },
    beacon = { cap = 12, reach = 160, light = 260, warm = 2, burn = 0.06, gust_burn = 1.8 },
    lighthouse = { cap = 20, reach = 200, light = 420, warm = 3, burn = 0.05 },
    hearth = {
      cap = 24, reach = 150, light = 180, warm = 5, burn = 0.8, pile = 6, store = 12,
      cold = { night = 1.6, day = 0.5 },
    },
    hunger = 0.35,
  },

  gusts = {
    blizzard = { from_night = 3, first = 9, length = 4, gap = 10, gap_rand = 7, mul = 1.5 },
    breeze = { from_night = 1, first = 12, length = 3, gap = 18, gap_rand = 8, mul = 1.25, soft = 20 },
    squall = { from_night = 2, by_day_from = 3, first = 6, length = 5, gap = 9, gap_rand = 6, mul = 1.8,
               day_burn = 1.2, day_cold = 1.3 },
  },

  wolves = {
    speed = 150, sight = 320, torch_light = 140, raid_logs = 3, pack_most = 6,
    guarded = { 2, 5 },
    guard = { sight = 260, leash = 380, rest = 5, wake = 1.5, quiet = 2 },
  },

  lake = {
    island_r = 170, shore_r = 520, ice_cell = 100, ice_wear = 0.6, refreeze = 0.15, ice_holds = 6,
    island_trees = 14, driftwood = 10, shore_logs = 4, sledges = 2,
    no_trees = { island = 60, shore = 40 },
    bridges = { { angle = 0.6, first = "road1" }, { angle = 3.7, first = "road4" } },
    bridge_rings = { 210, 300, 390, 480 },
  },

  fog = {
    beacon_cost = 4, beacon_max = 4, beacon_min_r = 420, beacon_gap = 360, found_r = 240, sight = 0.45,
    blocked = {
      all_lit = "beacon_all_lit", carry = "beacon_carry", near_camp = "beacon_near_camp",
      near_fire = "beacon_near_fire", on_outline = "beacon_on_outline",
    },
  },

  mine = {
    seam = 40, lantern_burn = 1.4, lantern_refill = 35, lantern_ok = 60, lantern_warn = 20, lamp_burn = 0.07,
    lamp_label = "Mine lamp",
  },

  avalanche = {
    shelter = 60, speed = 420, warn = 5, narrow = 0.8, first = 45, gap = 50, gap_rand = 25,
    fresh = 12, fresh_speed = 0.6,
    lanes = {
      { x0 = -1150, x1 = -720, top = -1200, bottom = -300, fence = "fence1" },
      { x0 = -700, x1 = -250, top = -1200, bottom = -300, fence = "fence2" },
      { x0 = -230, x1 = 230, top = -1200, bottom = -300, fence = "fence3" },
      { x0 = 250, x1 = 700, top = -1200, bottom = -300, fence = "fence4" },
      { x0 = 720, x1 = 1150, top = -1200, bottom = -300, fence = "fence5" },
    },
  },

  volcano = {
    crater = { x = 0, y = -980 },
    warn = 3, spacing = 0.4, stone_r = 26, hit = 30, knock = 260, cool = 14, lava_logs = 2,
    burn_every = 1.5, put_out = 30, vent_r = 80,
    vents = { { -520, -640 }, { 560, -600 } },
    wall_label = "Lava wall",
    first = 40, gap = 55, gap_rand = 20,
    stones = { min = 3, max = 7, at_player = 0.35, at_camp = 0.25 },
  },

  harbour = {
    pier = { x = 0, y = 900, cap = 40 },
    sea_y = 980, boat_logs = 12, boats_needed = 3, landing = 940,
    tools = { axes = 0.8, coats = 0.85, sledges = 1 },
    no_trees = { sea = 120, pier_side = 80, pier_front = 140 },
  },

  long_night = {
    hour = 20, avalanche_hour = 6, dark_hour = 9, torch_burn = 0.04,
    first_slide = 60, slide_gap = 80, wolves_most = 5,
  },

  bot = { react = 0.25, search_rings = { 300, 520, 760, 1000 }, fires_ring = 260 },
}
