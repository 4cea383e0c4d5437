-- The maintenance room behind the keypad door: tape 2.
return {
  key = "maint",
  title = "Maintenance",
  map_file = "maint.gltf",
  indoor = true,
  bounds_min = { -3, -0.5, -3 },
  bounds_max = { 3, 3, 3 },
  spawn = { pos = { 0, 0, 1.6 }, yaw = 0 },
  entries = {
    from_street = { pos = { 0, 0, 1.6 }, yaw = 0 },
  },
  lights = {
    { pos = { 0, 2.4, 0 }, color = { 1.0, 0.7, 0.45 }, radius = 5, flicker = 0.4, tag = "bulb" },
  },
  props = {
    { tag = "shelf", tex = "metal", color = { 0.42, 0.45, 0.46 }, pos = { 0, 0.45, -0.3 }, size = { 1.2, 0.9, 0.5 }, solid = true },
    { interact = "tape2", tag = "tape2_pickup", model = "item_vhsc_tape",
      pos = { -0.18, 0.92, -0.3 }, rot = 15, interact_radius = 1.2 },
  },
  triggers = {
    { pos = { 0, 0, 2.4 }, radius = 0.9, target = 2, entry = "from_maint" },
  },
}
