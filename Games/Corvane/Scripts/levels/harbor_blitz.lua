-- Harbour Blitz: a raid over the harbour roofs; drones to dive-kick, the East High-Wire, three
-- relays and the Iron Aegis with its back core.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

local blocks = {
  box(0, 10, -0.5, 100, 100, 1, "cobble", { mat = 2 }),
  box(1, 14, 5.73, 14, 12, 11.46, "stucco", { tag = "market_roof" }),
  box(24, 24, 5.325, 12, 12, 10.65, "stucco_warm", { tag = "east_roof" }),
  box(-20, 22, 5.225, 8, 8, 10.45, "roof_blue", { tag = "west_roof" }),
}

-- The town round the square, drawn only (nothing in it is solid, and all of it stands well out of
-- the raid's reach): the ground and the sea running on, streets, terraces along them and a
-- skyline of taller blocks further out.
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

blocks[#blocks + 1] = box(0, 25, -0.54, 400, 400, 1, "cobble", { mat = 2, solid = false, climb = false })
street(0, -32, 400, 7)
street(-42, -75, 7, 240)
street(44, -75, 7, 240)
terrace(-104, -42, 11.5, 0, 19, 10.6, 10, 0)        -- south of the south street
terrace(-104, -23, 11.5, 0, 5, 10.6, 7, 3)          -- north of it, west of the west street
terrace(58, -23, 11.5, 0, 4, 10.6, 7, 5)            -- and east of the east street
terrace(-53, -14, 0, 10.5, 6, 8, 9.6, 7)            -- along the west street
terrace(55, -14, 0, 10.5, 6, 8, 9.6, 2)             -- along the east street
terrace(-33, -14, 0, 10.5, 3, 5, 9.6, 9)            -- the west street's inner side
terrace(-150, -72, 16, 0, 19, 14, 12, 4, 2.1)       -- the skyline
terrace(-92, -52, 0, 16, 6, 12, 14, 1, 1.8)
terrace(92, -52, 0, 16, 6, 12, 14, 6, 1.8)

level = {
  title = "Harbour Blitz",
  spawn = { 0, -10, 0.2 },
  spawn_yaw = 58,
  blocks = blocks,
  shore = { -200, 200, 45, 225 },
  hull = { 0, 62, 18, 6 },
  paving = { texture = "paving_plaza.png", metres = 2.5 },
  enemies = {
    { x = 6.1, y = -6.6, z = 2.2, hp = 3, aggro = 12 },
    { x = -20, y = 26, z = 13, hp = 3, aggro = 10 },
    { x = 28, y = 30, z = 12, hp = 3, kind = "turret", aggro = 10 },
  },
  beacons = {
    { x = 6.4, y = 0.2, z = 0, hp = 2, name = "Quay Relay" },
    { x = 0, y = 18, z = 11.46, hp = 4, name = "Market Relay" },
    { x = 27.6, y = 27.1, z = 10.65, hp = 3, name = "High-Wire Relay" },
  },
  grind_rails = {
    { pts = { { 6.6, 16.6, 11.9 }, { 13.5, 20.6, 12.2 }, { 20.5, 24.6, 11.2 } }, speed = 16, name = "East High-Wire" },
  },
  -- Dressing (drawn only): tanks, vents and masts on the roofs' corners away from the relays and the
  -- High-Wire's ends, planters and crates round the square outside the boss's ring.
  scenery = {
    { model = "prop_tank.gltf", x = -4.4, y = 9.6, z = 11.46 },
    { model = "prop_vent.gltf", x = 5.2, y = 9.4, z = 11.46 },
    { model = "prop_antenna.gltf", x = -5, y = 18.8, z = 11.46 },
    { model = "prop_vent.gltf", x = 20.2, y = 19.6, z = 10.65, yaw = 90 },
    { model = "prop_tank.gltf", x = 28.6, y = 19.8, z = 10.65 },
    { model = "prop_antenna.gltf", x = -22.8, y = 19.2, z = 10.45 },
    { model = "prop_planter.gltf", x = -14.5, y = 4, z = 0, yaw = 90 },
    { model = "prop_planter.gltf", x = 14.5, y = 3, z = 0, yaw = 90 },
    { model = "prop_crates.gltf", x = 15.5, y = -10, z = 0, yaw = 30 },
    { model = "prop_crates.gltf", x = -15, y = -14, z = 0, yaw = -20 },
    { model = "prop_planter.gltf", x = -6, y = 23, z = 0 },
    -- The town's street furniture and landmarks, out past the square.
    { kind = "lamp", x = -30, y = -27.8, z = 0, yaw = -90 },
    { kind = "lamp", x = 30, y = -27.8, z = 0, yaw = -90 },
    { kind = "lamp", x = -60, y = -27.8, z = 0, yaw = -90 },
    { kind = "lamp", x = 62, y = -27.8, z = 0, yaw = -90 },
    { kind = "lamp", x = -38, y = 10, z = 0, yaw = 180 },
    { kind = "lamp", x = 40, y = 10, z = 0 },
    { kind = "stall", x = -30, y = -24, z = 0, yaw = -90 },
    { kind = "stall", x = 30, y = -24, z = 0, yaw = -90 },
    { kind = "palm", x = -46, y = 41, z = 0 },
    { kind = "palm", x = 48, y = 41, z = 0 },
    { kind = "harbor_house", x = -64, y = 38, z = 0, yaw = 90 },
    { kind = "harbor_house", x = 64, y = 38, z = 0, yaw = 90 },
    { kind = "villa_red", x = -76, y = 18, z = 0 },
    { kind = "villa_blue", x = 78, y = 20, z = 0, yaw = 180 },
    { kind = "clock_crown", x = -68, y = -56, z = 0, yaw = 90, scale = 1.4 },
    { kind = "belltower", x = 70, y = -50, z = 0, scale = 1.3 },
    { kind = "boat", x = -22, y = 62, z = 0, yaw = 10 },
    { kind = "boat", x = 16, y = 70, z = 0, yaw = 160 },
    { kind = "boat", x = 40, y = 58, z = 0, yaw = 95 },
    { kind = "island_cliff", x = -70, y = 170, z = 0, scale = 1.8 },
    { kind = "lighthouse", x = 60, y = 150, z = 0 },
    { kind = "island_cliff", x = 60, y = 152, z = -4.5, scale = 1.2, yaw = 140 },
  },
  boss = { bounds = { -12, 12, -20, 0 }, x = 0, y = -9.5, z = 0, yaw = 90, hp = 16 },
}
