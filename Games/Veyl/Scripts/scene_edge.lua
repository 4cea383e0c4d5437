-- The edge: tape 2's recording, where the street ends in nothing.
return {
  key = "edge",
  title = "Edge",
  map_file = "edge.gltf",
  indoor = false,
  tape_scene = true,
  tape_id = 2,
  playback_date = "OCT 20 1994",
  playback_hour = 5,
  playback_min = 12,
  tape_duration_sec = 0,
  bounds_min = { -10, -2, -24 },
  bounds_max = { 10, 12, 4 },
  spawn = { pos = { 0, 0, -2.1 }, yaw = 0 },
  sky = {
    color = { 0.52, 0.54, 0.56 },
    ambient_sky = { 0.6, 0.62, 0.64 },
    ambient_ground = { 0.3, 0.3, 0.3 },
    sun_dir = { 0.1, 0.9, -0.4 },
    sun_color = { 0.7, 0.7, 0.72 },
  },
  fog = { color = { 0.8, 0.8, 0.8 }, start = 6, finish = 28, exp = 1.5 },
  void_clip = {
    enabled = true,
    z = -16,
    fade = 2.5,
    color = { 0.533, 0.533, 0.533 },
    signal = { 0, 2.5, -18.2 },
    fracture_mask = "tex_fracture_mask.png",
    fracture_mist = { 0.85, 0.86, 0.9 },
  },
  -- The street lamps still burning at dawn, over the pavements.
  lights = {
    { pos = { -2.9, 4.4, -1.0 }, color = { 1.0, 0.82, 0.58 }, radius = 7, tag = "edge_lamp" },
    { pos = { 2.9, 4.4, -8.0 }, color = { 1.0, 0.82, 0.58 }, radius = 7, tag = "edge_lamp" },
    { pos = { -2.9, 4.4, -13.5 }, color = { 1.0, 0.82, 0.58 }, radius = 7, tag = "edge_lamp" },
  },
  props = {
    { tag = "edge_fence", model = "edge_fence_chainlink", pos = { -4, 0.12, -8 }, rot = 90 },
    { tag = "edge_bush", model = "edge_bush", pos = { 3.5, 0.12, -6 } },
  },
  npcs = {
    { kind = "observer", model = "npc_observer", pos = { 0, 0, -18.4 }, yaw = 180 },
  },
  triggers = {
    { pos = { 0, 0, -15.6 }, radius = 1.6, target = 4, entry = "ending", mode = "walk", require = "climax" },
  },
}
