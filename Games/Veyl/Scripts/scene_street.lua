-- The street: the phone booth, the guarded alley and the maintenance door.
return {
  key = "street",
  title = "Street",
  map_file = "street.gltf",
  indoor = false,
  day_night_cycle = true,
  surface = 1,
  bounds_min = { -16, -1, -16 },
  bounds_max = { 16, 12, 10 },
  spawn = { pos = { 0.8, 0.14, 4.6 }, yaw = 0, cam_pitch = 9 },
  entries = {
    from_apartment = { pos = { -12.55, 0.14, 5.75 }, yaw = -90 },
    from_mart = { pos = { 3.2, 0.14, 2.4 }, yaw = 180 },
    from_maint = { pos = { 8.45, 0.14, -10.35 }, yaw = 180 },
  },
  sky = {
    color = { 0.3, 0.36, 0.46 },
    ambient_sky = { 0.45, 0.48, 0.55 },
    ambient_ground = { 0.24, 0.23, 0.22 },
    sun_dir = { 0.45, 0.75, 0.35 },
    sun_color = { 0.85, 0.8, 0.7 },
  },
  fog = { color = { 0.62, 0.64, 0.66 }, start = 14, finish = 48, exp = 1.2 },
  lamp_audio = { -1.6, 2.6, -5.6 },
  lights = {
    { pos = { -1.6, 2.3, -5.6 }, color = { 0.9, 0.95, 1.0 }, radius = 4, flicker = 0.1, tag = "phone" },
    { pos = { -6, 4.2, 2 }, color = { 1.0, 0.78, 0.5 }, radius = 8, tag = "dusk_lamp" },
    { pos = { 6, 4.2, 2 }, color = { 1.0, 0.78, 0.5 }, radius = 8, tag = "dusk_lamp" },
  },
  props = {
    { interact = "phonebooth", tag = "phonebooth", model = "street_phonebooth",
      pos = { -1.6, 0.14, -5.6 }, interact_radius = 1.4, solid = true },
    { tag = "booth_cradle", model = "street_phone_cradle", pos = { -1.45, 1.3, -5.5 } },
    { tag = "booth_handset", model = "street_phone_handset", pos = { -1.45, 1.3, -5.48 } },
    { tag = "player_barrier", shape = "collider", solid = true, only_if = "guarding",
      pos = { 7.0, 0.14, -6.5 }, size = { 2.8, 2.2, 0.3 }, alpha = 0, unlit = true },
    { interact = "keypad", tag = "keypad", model = "item_keypad",
      pos = { 7.45, 1.3, -11.6 }, rot = 90, interact_radius = 1.2 },
    { interact = "tape1", tag = "tape1_pickup", model = "item_vhsc_tape",
      pos = { 7.8, 0.2, -9.2 }, rot = 35, interact_radius = 2.0 },
    { tag = "trench_shadow", shape = "shadow", pos = { 7.2, 0.15, -6.0 }, size = { 0.9, 0.01, 0.9 }, alpha = 0.5 },
    { tag = "player_shadow", shape = "shadow", pos = { 0.8, 0.15, 4.6 }, size = { 0.8, 0.01, 0.8 }, alpha = 0.5 },
    { tag = "street_tree", model = "street_tree", pos = { -5, 0.14, 6 } },
  },
  wires = {
    { a = { -8, 5.5, -3 }, b = { 8, 5.2, -3 }, sag = 0.5 },
  },
  npcs = {
    -- Facing the way he faces the handset from the approach point: he turns his back on it to walk home.
    { kind = "trench", pos = { 7.2, 0.14, -6.0 }, yaw = 350 },
  },
  triggers = {
    { pos = { -12.55, 0.14, 6.6 }, radius = 1.0, target = 1, entry = "from_street" },
    { pos = { 3.2, 0.14, 1.4 }, radius = 1.0, target = 3, entry = "from_street" },
    { pos = { 8.45, 0.14, -12.0 }, radius = 0.8, target = 5, entry = "from_street", require = "keypad_unlocked" },
  },
}
