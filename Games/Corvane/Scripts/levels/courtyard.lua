-- Harbour Courtyard: a free course round a fountain square. Two tiers of roofs, a long wall by the
-- square, a kick alley, the 24 m spire, a combat yard with drones and a turret, the quay and
-- harbour roofs across the boulevard, three relays and the Iron Aegis on the quay.
local function box(x, y, z, sx, sy, sz, color, mat, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = mat or 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

level = {
  title = "Harbour Courtyard",
  spawn = { -12, 9, 0.2 },
  spawn_yaw = 90,
  blocks = {
    box(0, 30, -0.5, 140, 140, 1, "cobble", 2, { tag = "ground" }),
    box(-12, 20, 3.5, 8, 10, 7, "stucco", 1, { tag = "tier1" }),         -- top 7 m
    box(-12, 31, 7, 8, 12, 14, "stucco_warm", 1, { tag = "tier2" }),     -- top 14 m
    box(14, 44, 4, 10, 12, 8, "stucco", 1, { tag = "quay_roof" }),
    box(14, 53, 0.05, 60, 6, 0.1, "road", 2, { climb = false, tag = "boulevard" }),
    box(14, 62, 4, 12, 12, 8, "stucco_warm", 1, { tag = "harbour_roof" }),
    box(-30, 10, 4, 1, 24, 8, "trim", 1, { tag = "long_wall" }),
    box(36, 40, 6, 2, 10, 12, "trim", 1, { tag = "alley_west" }),
    box(41, 40, 6, 2, 10, 12, "trim", 1, { tag = "alley_east" }),
    box(24, 24, 12, 3, 3, 24, "stucco", 1, { tag = "spire" }),
    -- The fountain's and the lighthouse's solid cores; their models are drawn over them.
    box(0, 47, 0.5, 3, 3, 1, "ocean", 4, { shape = "cyl", climb = false, tag = "fountain", hidden = true }),
    box(-26, 40, 7, 3, 3, 14, "trim", 1, { shape = "cyl", tag = "lighthouse", hidden = true }),
    -- The open sea beyond the quay, a little below the square so the two never fight (drawn only).
    box(0, 220, -0.6, 520, 240, 1, "ocean", 4, { solid = false, climb = false }),
  },
  shore = { -260, 260, 80, 340 },
  paving = { texture = "paving_plaza.png", metres = 2.5 },
  props = {
    { x = 3, y = 10, z = 0.3, r = 0.3, color = { 0.8, 0.2, 0.2 } },
    { x = 36, y = 2, z = 0.5, r = 0.5, color = { 0.6, 0.4, 0.2 }, kind = "crate" },
  },
  enemies = {
    { kind = "scout", x = 27, y = 6, z = 1.5, hp = 2 },
    { kind = "scout", x = 33, y = 6, z = 1.5, hp = 2 },
    { kind = "turret", x = 30, y = 10, z = 0, hp = 4, yaw = -90 },
  },
  beacons = {
    { x = -12, y = 33, z = 14, name = "Belfry Relay" },
    { x = 14, y = 62, z = 8, name = "Harbour Relay" },
    { x = 18, y = 44, z = 8, name = "Quay Relay" },
  },
  -- Dressing (drawn only): planters round the fountain square, crates by the combat yard, plant on
  -- the roofs' corners clear of the relays and the landing spots.
  scenery = {
    { model = "prop_planter.gltf", x = -6, y = 43.5, z = 0, yaw = 90 },
    { model = "prop_planter.gltf", x = 6, y = 43.5, z = 0, yaw = 90 },
    { model = "prop_planter.gltf", x = -6, y = 50.5, z = 0, yaw = 90 },
    { model = "prop_planter.gltf", x = 6, y = 50.5, z = 0, yaw = 90 },
    { model = "prop_planter.gltf", x = -3, y = 0, z = 0 },
    { model = "prop_crates.gltf", x = 22, y = 13, z = 0, yaw = 20 },
    { model = "prop_crates.gltf", x = 39, y = 13, z = 0, yaw = -70 },
    { model = "prop_crates.gltf", x = 5, y = 22, z = 0, yaw = 180 },
    { model = "prop_vent.gltf", x = -14.6, y = 16.6, z = 7 },
    { model = "prop_antenna.gltf", x = -15, y = 36, z = 14 },
    { model = "prop_tank.gltf", x = 10.8, y = 40.6, z = 8 },
    { model = "prop_vent.gltf", x = 10.4, y = 57.6, z = 8, yaw = 90 },
    { model = "prop_antenna.gltf", x = 18.6, y = 66.6, z = 8 },
    -- The square's fountain and the lighthouse on the point, over their cores.
    { kind = "fountain", x = 0, y = 47, z = 0 },
    { kind = "lighthouse", x = -26, y = 40, z = 0 },
    -- The harbour: boats at their moorings past the buoys, islets out to sea.
    { kind = "boat", x = -11, y = 88, z = 0, yaw = 100 },
    { kind = "boat", x = 7, y = 94, z = 0, yaw = 75 },
    { kind = "boat", x = 17, y = 92, z = 0, yaw = 120 },
    { kind = "boat", x = -28, y = 97, z = 0, yaw = 60 },
    { kind = "island_cliff", x = -46, y = 170, z = 0, yaw = 30, scale = 1.4 },
    { kind = "island_cliff", x = 52, y = 205, z = 0, yaw = 200, scale = 2 },
    -- Lamps and palms along the boulevard, stalls on the square, clear of the dash over it.
    { kind = "lamp", x = -12, y = 50.3, z = 0, yaw = 90 },
    { kind = "lamp", x = -2, y = 55.7, z = 0, yaw = -90 },
    { kind = "lamp", x = 28, y = 50.3, z = 0, yaw = 90 },
    { kind = "lamp", x = 36, y = 55.7, z = 0, yaw = -90 },
    { kind = "palm", x = -10, y = 44, z = 0 },
    { kind = "palm", x = 26, y = 75, z = 0 },
    { kind = "palm", x = 34, y = 76, z = 0 },
    { kind = "stall", x = -5, y = 39, z = 0, yaw = 90 },
    { kind = "stall", x = 5, y = 39, z = 0, yaw = 90 },
    -- The belfry's bell tower across the square and the clock tower at the town's south end.
    { kind = "belltower", x = 8, y = 30, z = 0 },
    { kind = "clock_crown", x = 27, y = -33, z = 0, yaw = 100, scale = 1.4 },
    -- Houses round the harbour and villas on the edge of the town (drawn only).
    { kind = "harbor_house", x = 30, y = 66, z = 0, yaw = 90 },
    { kind = "harbor_house", x = 38, y = 66, z = 0, yaw = 90 },
    { kind = "harbor_house", x = -36, y = 70, z = 0, yaw = 90 },
    { kind = "villa_red", x = -48, y = 20, z = 0, yaw = 0 },
    { kind = "villa_blue", x = -48, y = 40, z = 0, yaw = 0 },
    { kind = "villa_red", x = 50, y = 10, z = 0, yaw = 180 },
    { kind = "villa_blue", x = 50, y = 25, z = 0, yaw = 180 },
    { kind = "villa_blue", x = -8, y = -32, z = 0, yaw = 90 },
  },
  boss = { bounds = { -20, 6, 66, 80 }, x = 0, y = 72, z = 0, hp = 20, yaw = -90 },
  pennants = {
    { ax = -12, ay = 20, az = 7.2, bx = -12, by = 31, bz = 14.2, count = 10 },
  },
}
