-- Skyway Gates: a free course of gates up a band of roofs, a boost ring, a lateral wall, the
-- skyway rail and a launch vent to the crown.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

local blocks = {
  box(0, 100, -0.5, 80, 220, 1, "cobble", { mat = 2 }),
  box(0, 12, 3.4, 10, 10, 6.8, "stucco", { tag = "roof_band" }),        -- top 6.8 m
  box(0, 20, 5.9, 10, 5, 11.8, "stucco_warm", { tag = "jump_band" }),   -- top 11.8 m
  box(0, 56, 6.15, 10, 24, 12.3, "roof_blue", { tag = "lateral_roof" }),
  box(-3.25, 58, 14.8, 0.5, 20, 5, "trim", { tag = "lateral_wall" }),
  box(0, 100, 6.3, 6, 6, 12.6, "stucco", { tag = "skyway_deck" }),
  box(14, 156, 13.025, 8, 14, 26.05, "stucco_warm", { tag = "vent_roof" }),
  box(14, 185, 11, 14, 30, 22, "pennant_gold", { tag = "crown" }),
}

-- The town round the gates, drawn only (nothing in it is solid, and all of it stands well out of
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

blocks[#blocks + 1] = box(0, 100, -0.54, 400, 520, 1, "cobble", { mat = 2, solid = false, climb = false })
street(-31, 100, 7, 240)
street(39, 100, 7, 240)
street(0, -17, 400, 7)
terrace(-20, 2, 0, 11, 18, 8, 10, 0)              -- the course's west side, lower than its roofs
terrace(30, 2, 0, 11, 14, 6, 10, 5)               -- and its east side, short of the crown
terrace(-43, -6, 0, 12.5, 17, 10, 11.8, 3)        -- across the west street
terrace(51, -6, 0, 12.5, 17, 10, 11.8, 7)         -- across the east street
terrace(-80, -28, 11.5, 0, 15, 10.6, 8, 1)        -- south of the south street
terrace(-26, 208, 11.5, 0, 6, 10.6, 8, 4)         -- the harbour front past the crown
terrace(-76, -20, 0, 18, 14, 14, 16, 2, 2.0)      -- the skyline
terrace(86, -20, 0, 18, 14, 14, 16, 6, 2.0)

level = {
  title = "Skyway Gates",
  spawn = { 0, 0, 0.2 },
  spawn_yaw = 90,
  blocks = blocks,
  shore = { -200, 200, 214, 360 },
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
    -- The town's street furniture and landmarks; the crown's roof looks out over the harbour.
    { kind = "lamp", x = -27, y = 30, z = 0, yaw = 180 },
    { kind = "lamp", x = -27, y = 90, z = 0, yaw = 180 },
    { kind = "lamp", x = -27, y = 150, z = 0, yaw = 180 },
    { kind = "lamp", x = 35, y = 60, z = 0 },
    { kind = "lamp", x = 35, y = 130, z = 0 },
    { kind = "stall", x = -27, y = 60, z = 0, yaw = 180 },
    { kind = "palm", x = -27, y = 120, z = 0 },
    { kind = "palm", x = 35, y = 95, z = 0 },
    { kind = "clock_crown", x = -40, y = 222, z = 0, yaw = -90, scale = 1.3 },
    { kind = "harbor_house", x = 48, y = 210, z = 0, yaw = 90 },
    { kind = "villa_red", x = -62, y = 60, z = 0 },
    { kind = "villa_blue", x = 72, y = 80, z = 0, yaw = 180 },
    { kind = "belltower", x = 60, y = 170, z = 0, scale = 1.2 },
    { kind = "boat", x = 4, y = 232, z = 0, yaw = 15 },
    { kind = "boat", x = 30, y = 240, z = 0, yaw = 160 },
    { kind = "island_cliff", x = -30, y = 300, z = 0, scale = 2 },
    { kind = "lighthouse", x = 50, y = 290, z = 0 },
  },
  checkpoints = {
    { x = 0, y = 12, z = 8 },
    { x = 0, y = 20, z = 13 },
    { x = -2.4, y = 60, z = 13.5, name = "Lateral Wall" },
    { x = 14, y = 190, z = 23, name = "Crown" },
  },
}
