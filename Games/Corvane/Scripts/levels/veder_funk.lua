-- Veder Funk Plaza: a turf course. Tag the walls, grind the curved rail, manual the ledge and
-- hold out through three heat levels until the riot mech walks in.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

local blocks = {
  box(0, 0, -0.5, 70, 70, 1, "cobble", { mat = 2 }),
  box(-6, -12.5, 0.95, 6, 4, 1.9, "trim", { tag = "manual_ledge" }),
  box(0, 14, 5, 24, 4, 10, "stucco_warm", { tag = "mural_wall" }),
  box(-18, 0, 4, 4, 16, 8, "stucco"),
  box(18, 0, 4, 4, 16, 8, "stucco"),
}

-- The town round the plaza, drawn only (nothing in it is solid, and all of it stands well out of
-- reach): the ground and the sea running on, streets, terraces along them and a skyline of taller
-- blocks further out.
local function deco(x, y, sx, sy, h, color, extra)
  local b = box(x, y, h / 2, sx, sy, h, color, { solid = false, climb = false })
  for k, v in pairs(extra or {}) do b[k] = v end
  blocks[#blocks + 1] = b
end
local function street(x, y, sx, sy)
  blocks[#blocks + 1] = box(x, y, 0.015, sx, sy, 0.03, "road", { mat = 2, solid = false, climb = false })
end
-- A terrace of houses along a street (Scripts/dressing.lua).
local function terrace(...) dressing.terrace(blocks, deco, ...) end

blocks[#blocks + 1] = box(0, 0, -0.54, 400, 400, 1, "cobble", { mat = 2, solid = false, climb = false })
street(0, -40, 400, 7)
street(-40, -100, 7, 276)
street(40, -100, 7, 276)
terrace(-104, -51, 11.5, 0, 19, 10.6, 8, 0)       -- south of the south street
terrace(-51, -30, 0, 10.5, 7, 8, 9.6, 4)          -- along the west street
terrace(51, -30, 0, 10.5, 7, 8, 9.6, 8)           -- along the east street
terrace(-104, -33, 11.5, 0, 5, 10.6, 6, 2)        -- north of the south street, out past the corners
terrace(58, -33, 11.5, 0, 5, 10.6, 6, 6)
terrace(-150, -82, 16, 0, 19, 14, 12, 3, 2.1)     -- the skyline
terrace(-88, -60, 0, 16, 6, 12, 14, 5, 1.8)
terrace(88, -60, 0, 16, 6, 12, 14, 9, 1.8)

level = {
  title = "Veder Funk Plaza",
  spawn = { 0, -20, 0.2 },
  spawn_yaw = 90,
  blocks = blocks,
  shore = { -200, 200, 42, 200 },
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
    -- The town's street furniture and landmarks, out past the plaza.
    { kind = "lamp", x = -25, y = -36, z = 0, yaw = -90 },
    { kind = "lamp", x = 0, y = -36, z = 0, yaw = -90 },
    { kind = "lamp", x = 25, y = -36, z = 0, yaw = -90 },
    { kind = "lamp", x = -36, y = 0, z = 0, yaw = 180 },
    { kind = "lamp", x = 36, y = 0, z = 0 },
    { kind = "stall", x = -12, y = -33, z = 0, yaw = -90 },
    { kind = "stall", x = 12, y = -33, z = 0, yaw = -90 },
    { kind = "palm", x = -30, y = -30, z = 0 },
    { kind = "palm", x = 30, y = -30, z = 0 },
    { kind = "palm", x = -28, y = 38, z = 0 },
    { kind = "harbor_house", x = -16, y = 38, z = 0, yaw = 90 },
    { kind = "villa_red", x = -64, y = 30, z = 0 },
    { kind = "villa_blue", x = 64, y = 30, z = 0, yaw = 180 },
    { kind = "clock_crown", x = 0, y = -64, z = 0, yaw = 90, scale = 1.3 },
    { kind = "belltower", x = -70, y = -45, z = 0, scale = 1.2 },
    { kind = "boat", x = -10, y = 56, z = 0, yaw = 20 },
    { kind = "boat", x = 22, y = 62, z = 0, yaw = 170 },
    { kind = "island_cliff", x = 40, y = 150, z = 0, scale = 1.6 },
    { kind = "lighthouse", x = -60, y = 120, z = 0 },
  },
  boss = { bounds = { -16, 16, -14, 10 }, x = 0, y = -8.5, z = 0, hp = 18 },
}
