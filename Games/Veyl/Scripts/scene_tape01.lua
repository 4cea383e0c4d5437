-- Tape 01: the alley as the tape recorded it, with the observer and the wall clue.
return {
  key = "tape01",
  title = "Tape 01",
  map_file = "tape01.gltf",
  indoor = false,
  tape_scene = true,
  tape_id = 1,
  playback_date = "OCT 18 1994",
  playback_hour = 23,
  playback_min = 47,
  tape_duration_sec = 90,
  surface = 1,
  bounds_min = { -4, -1, -16 },
  bounds_max = { 14, 10, 6 },
  spawn = { pos = { 1.15, 0.14, 3.1 }, yaw = -32 },
  sky = {
    color = { 0.06, 0.07, 0.1 },
    ambient_sky = { 0.3, 0.32, 0.4 },
    ambient_ground = { 0.16, 0.16, 0.18 },
    sun_dir = { -0.3, 0.8, 0.4 },
    sun_color = { 0.3, 0.32, 0.4 },
  },
  fog = { color = { 0.2, 0.22, 0.28 }, start = 10, finish = 36, exp = 1 },
  lights = {
    { pos = { 7.0, 3.8, -6.5 }, color = { 1.0, 0.8, 0.55 }, radius = 7, tag = "alley_lamp" },
    { pos = { -3.0, 4.2, 6.1 }, color = { 1.0, 0.78, 0.5 }, radius = 8, tag = "street_lamp" },
    { pos = { 10.0, 4.2, 6.1 }, color = { 1.0, 0.78, 0.5 }, radius = 8, tag = "street_lamp" },
  },
  props = {
    { tag = "wall_clue", tex = "code_19", pos = { 8.2, 1.3, -9.0 }, size = { 0.6, 0.4, 0.02 }, rot = -90, unlit = true },
  },
  npcs = {
    { kind = "observer", model = "npc_observer", pos = { 6.4, 0.14, -5.2 }, yaw = 160 },
  },
}
