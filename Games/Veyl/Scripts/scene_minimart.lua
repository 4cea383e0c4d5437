-- The minimart: the cashier and the camcorder.
return {
  key = "minimart",
  title = "Minimart",
  map_file = "minimart.gltf",
  indoor = true,
  surface = 2,
  bounds_min = { -5, -0.5, -7 },
  bounds_max = { 5, 3.4, 3.5 },
  spawn = { pos = { 0.18, 0, 2.35 }, yaw = 0 },
  entries = {
    from_street = { pos = { 0.18, 0, 2.35 }, yaw = 0 },
  },
  sky = {
    color = { 0.05, 0.05, 0.05 },
    ambient_sky = { 0.55, 0.56, 0.52 },
    ambient_ground = { 0.3, 0.3, 0.28 },
    sun_dir = { 0.2, 0.95, 0.1 },
    sun_color = { 0.45, 0.45, 0.42 },
  },
  lights = {
    { pos = { 0, 3.0, -2 }, color = { 0.9, 1.0, 0.92 }, radius = 7, flicker = 0.05, tag = "tube" },
  },
  props = {
    { tag = "counter", tex = "counter", color = { 0.55, 0.42, 0.3 }, pos = { 2.0, 0.5, -4.4 }, size = { 2.4, 1.0, 0.7 }, solid = true },
    { interact = "camcorder", tag = "camcorder_pickup", model = "item_camcorder",
      pos = { -2.4, 1.1, -3.0 }, rot = 30, interact_radius = 1.4 },
    { tag = "mag_rack", model = "mart_mag_rack", pos = { -3.6, 0, -1.2 }, rot = 90, solid = true },
  },
  npcs = {
    { kind = "cashier", pos = { 2.0, 0, -5.3 }, yaw = 180 },
  },
  triggers = {
    { pos = { 0.18, 0, 3.1 }, radius = 0.9, target = 2, entry = "from_mart" },
  },
}
