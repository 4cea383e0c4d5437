-- Skyway Gates: a free course of gates up a band of roofs, a boost ring, a lateral wall, the
-- skyway rail and a launch vent to the crown.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

level = {
  title = "Skyway Gates",
  spawn = { 0, 0, 0.2 },
  spawn_yaw = 90,
  blocks = {
    box(0, 100, -0.5, 60, 220, 1, "cobble", { mat = 2 }),
    box(0, 12, 3.4, 10, 10, 6.8, "stucco"),                 -- roof band 5.6 to 8 m
    box(0, 20, 5.9, 10, 5, 11.8, "stucco_warm"),            -- the jump band above 11.5 m
    box(-2.4, 51.5, 6.15, 1, 16, 12.3, "trim"),             -- the lateral wall
    box(0, 80, 6, 10, 20, 12, "roof_blue"),
    box(0, 190, 9, 12, 12, 18, "pennant_gold", { tag = "crown" }),
  },
  shore = { -40, 40, 210, 260 },
  boost_rings = {
    { x = 0, y = 30, z = 13 },
  },
  grind_rails = {
    { ax = 0, ay = 102.5, az = 12.6, bx = 0, by = 130, bz = 14.2, speed = 15 },
  },
  jump_pads = {
    { x = 0, y = 150, z = 0.1, impulse_z = 22 },
  },
  checkpoints = {
    { x = 0, y = 12, z = 7.5 },
    { x = 0, y = 51.5, z = 9 },
    { x = 0, y = 130, z = 15, name = "Skyway End" },
    { x = 0, y = 190, z = 19, name = "Crown" },
  },
}
