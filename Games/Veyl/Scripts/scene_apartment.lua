-- The apartment: where every loop begins.
return {
  key = "apartment",
  title = "Apartment",
  map_file = "apartment.gltf",
  indoor = true,
  surface = 0,
  bounds_min = { -4.5, -0.5, -4.0 },
  bounds_max = { 4.5, 3.2, 3.2 },
  spawn = { pos = { 0, 0, 1.2 }, yaw = 0, cam_pitch = 9 },
  entries = {
    from_street = { pos = { 0, 0, 1.8 }, yaw = 0 },
  },
  sky = {
    color = { 0.04, 0.04, 0.06 },
    ambient_sky = { 0.42, 0.4, 0.38 },
    ambient_ground = { 0.22, 0.2, 0.18 },
    sun_dir = { 0.3, 0.9, 0.2 },
    sun_color = { 0.35, 0.33, 0.3 },
    shadow_radius = 7.5,
  },
  fog = { color = { 0.1, 0.1, 0.12 }, start = 12, finish = 30, exp = 1 },
  lights = {
    { pos = { 0, 2.5, 0 }, color = { 1.0, 0.86, 0.7 }, radius = 6, tag = "ceiling" },
    { pos = { 1.0, 1.2, -1.9 }, color = { 0.5, 0.6, 0.9 }, radius = 2.5, flicker = 0.3, tag = "tv_glow" },
  },
  props = {
    { tag = "wall_clock", interact = "wall_clock", tex = "wall_clock", shape = "box",
      pos = { -2.0, 1.9, -2.35 }, scale = { 0.5, 0.5, 0.06 }, interact_radius = 2.2 },
    { tag = "watch_pickup", interact = "watch", model = "item_watch",
      pos = { -0.72, 0.8, -0.2 }, scale = 1, interact_radius = 1.6 },
    { tag = "watch_table", tex = "wood", color = { 0.42, 0.28, 0.17 }, pos = { -0.72, 0.38, -0.2 },
      size = { 0.9, 0.76, 0.6 }, solid = true },
    -- The collider ends just behind the screen so the negative view can see the clue on it.
    { tag = "apt_tv", model = "apt_tv", pos = { 1.0, 0.8, -2.3 }, rot = 0, solid = true, collider = { 0.9, 0.9, 0.16 } },
    { tag = "apt_phone", interact = "apt_phone", tex = "plastic_dark", color = { 0.14, 0.14, 0.15 },
      pos = { 2.2, 0.85, -1.0 }, size = { 0.22, 0.1, 0.18 }, interact_radius = 1.5 },
    { tag = "apt_box", model = "apt_cardboard_box", pos = { -2.8, 0, 1.0 }, rot = 20, solid = true },
    { tag = "apt_curtain", model = "apt_curtain", pos = { 3.9, 0, -1.5 }, rot = 90 },
  },
  triggers = {
    { pos = { 0, 0, 2.4 }, radius = 0.9, target = 2, entry = "from_apartment", require = "apt_unlocked", sound = 1 },
  },
}
