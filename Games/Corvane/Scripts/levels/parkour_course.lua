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
    box(0, 100, -0.5, 80, 220, 1, "cobble", { mat = 2 }),
    box(0, 12, 3.4, 10, 10, 6.8, "stucco", { tag = "roof_band" }),        -- top 6.8 m
    box(0, 20, 5.9, 10, 5, 11.8, "stucco_warm", { tag = "jump_band" }),   -- top 11.8 m
    box(0, 56, 6.15, 10, 24, 12.3, "roof_blue", { tag = "lateral_roof" }),
    box(-3.25, 58, 14.8, 0.5, 20, 5, "trim", { tag = "lateral_wall" }),
    box(0, 100, 6.3, 6, 6, 12.6, "stucco", { tag = "skyway_deck" }),
    box(14, 156, 13.025, 8, 14, 26.05, "stucco_warm", { tag = "vent_roof" }),
    box(14, 185, 11, 14, 30, 22, "pennant_gold", { tag = "crown" }),
  },
  shore = { -40, 40, 210, 260 },
  paving = { texture = "paving_plaza.png", metres = 2.5 },
  boost_rings = {
    { x = 0, y = 26, z = 14.5 },
  },
  grind_rails = {
    { ax = 0.94, ay = 104.3, az = 13.3, bx = 9.4, by = 120.2, bz = 14.6, speed = 15 },
  },
  jump_pads = {
    { x = 14, y = 160, z = 26.05, impulse_z = 16, ix = 0, iy = 17 },
  },
  -- Dressing (drawn only), clear of the gates, the ring, the rail and the pad.
  scenery = {
    { model = "prop_vent.gltf", x = 3.4, y = 8.6, z = 6.8 },
    { model = "prop_antenna.gltf", x = -3.8, y = 53, z = 12.3 },
    { model = "prop_tank.gltf", x = 11.4, y = 151.2, z = 26.05 },
    { model = "prop_planter.gltf", x = -5, y = 3, z = 0, yaw = 90 },
    { model = "prop_planter.gltf", x = 5, y = 3, z = 0, yaw = 90 },
    { model = "prop_crates.gltf", x = 8, y = 60, z = 0, yaw = 40 },
  },
  checkpoints = {
    { x = 0, y = 12, z = 8 },
    { x = 0, y = 20, z = 13 },
    { x = -2.4, y = 60, z = 13.5, name = "Lateral Wall" },
    { x = 14, y = 190, z = 23, name = "Crown" },
  },
}
