-- Veder Funk Plaza: a turf course. Tag the walls, grind the curved rail, manual the ledge and
-- hold out through three heat levels until the riot mech walks in.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

level = {
  title = "Veder Funk Plaza",
  spawn = { 0, -20, 0.2 },
  spawn_yaw = 90,
  blocks = {
    box(0, 0, -0.5, 70, 70, 1, "cobble", { mat = 2 }),
    box(-6, -12.5, 0.95, 6, 4, 1.9, "trim", { tag = "manual_ledge" }),
    box(0, 14, 5, 24, 4, 10, "stucco_warm", { tag = "mural_wall" }),
    box(-18, 0, 4, 4, 16, 8, "stucco"),
    box(18, 0, 4, 4, 16, 8, "stucco"),
  },
  shore = { -40, 40, 40, 70 },
  paving = { texture = "paving_plaza.png", metres = 2.5 },
  grind_rails = {
    { pts = { { -11.5, -16, 1.35 }, { -11.5, -8, 1.35 }, { -7, -4, 1.35 }, { 4, -4, 1.35 }, { 8, -8, 1.35 },
              { 8, -16, 1.35 } } },
  },
  graffiti = {
    { pos = { 15.9, 0, 3 }, normal = { -1, 0, 0 }, rep = 20, name = "Corner Slap" },
    { pos = { 0, 11.9, 3 }, normal = { 0, -1, 0 }, size = "large", rep = 30, name = "Plaza Crown" },
    { pos = { -15.9, 0, 3 }, normal = { 1, 0, 0 }, size = "medium", rep = 30 },
  },
  spray_cans = { { -4, -8, 0.5 }, { 6, -6, 0.5 } },
  turf = { target_rep = 80, rival_score = 1500, heat1 = 10, heat2 = 35, heat3 = 70 },
  enemies = {
    { x = 24, y = 24, z = 3, hp = 3, heat = 2, aggro = 6 },
  },
  -- Dressing (drawn only): roof plant on the mural wall and the side blocks, planters at the plaza's
  -- mouth clear of the rail's ends, crates in the far corner.
  scenery = {
    { model = "prop_antenna.gltf", x = -9, y = 14.6, z = 10 },
    { model = "prop_tank.gltf", x = 9, y = 14.4, z = 10 },
    { model = "prop_vent.gltf", x = 18, y = -5, z = 8, yaw = 90 },
    { model = "prop_vent.gltf", x = -18, y = 5, z = 8, yaw = 90 },
    { model = "prop_planter.gltf", x = -15, y = -21, z = 0 },
    { model = "prop_planter.gltf", x = 15, y = -21, z = 0 },
    { model = "prop_crates.gltf", x = 22, y = 10, z = 0, yaw = 25 },
  },
  boss = { bounds = { -16, 16, -14, 10 }, x = 0, y = -8.5, z = 0, hp = 18 },
}
