-- Harbour Run: the delivery route. A ring off the start, two walls to vault, the pickup on the
-- first roof, two more rings and the quay rail, the long harbour wall, the drop, the kick alley,
-- the pier rail and the vent to the finish on the quay.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

level = {
  title = "Harbour Run",
  spawn = { 0, 0, 0.2 },
  spawn_yaw = 90,
  blocks = {
    box(0, 95, -0.5, 60, 210, 1, "cobble", { mat = 2 }),
    box(0, 26, 2, 8, 8, 4, "stucco", { tag = "first_wall" }),           -- top 4 m
    box(0, 34, 4, 8, 8, 8, "stucco_warm", { tag = "second_wall" }),     -- top 8 m
    box(-0.8, 102, 3, 0.5, 16, 6, "stucco_warm", { tag = "harbour_wall" }),
    box(-2.0, 127, 6, 1, 10, 12, "trim", { tag = "alley_west" }),
    box(2.0, 127, 6, 1, 10, 12, "trim", { tag = "alley_east" }),
  },
  shore = { -30, 30, 185, 220 },
  boost_rings = {
    { x = 0, y = 8, z = 1.0 },
    { x = 0, y = 52, z = 1.0 },
    { x = 0, y = 64, z = 1.0 },
  },
  grind_rails = {
    { ax = 0, ay = 74, az = 0.6, bx = 0, by = 86, bz = 0.6 },
    { ax = 0, ay = 142, az = 0.6, bx = 0, by = 154, bz = 0.6 },
  },
  jump_pads = { { x = 0, y = 162, z = 0.1, impulse_z = 12 } },
  delivery = {
    key = "harbor_run",
    travel = 120,
    period = 90,
    recovery_hint = 6,
    roof_pitch = 12,
    stops = {
      { action = "pickup", at = { 0, 26, 4 }, half = { 4, 4, 1.5 } },
      { action = "drop", at = { 0, 115, 0 }, half = { 4, 3, 2 }, yaw = 90 },
      { action = "finish", at = { 0, 184, 0 }, half = { 5, 4, 2 }, ground = true },
    },
  },
}
