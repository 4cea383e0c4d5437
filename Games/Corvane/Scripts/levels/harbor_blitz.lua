-- Harbour Blitz: a raid over the harbour roofs; drones to dive-kick, the East High-Wire, three
-- relays and the Iron Aegis with its back core.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

level = {
  title = "Harbour Blitz",
  spawn = { 0, -10, 0.2 },
  spawn_yaw = 58,
  blocks = {
    box(0, 10, -0.5, 100, 100, 1, "cobble", { mat = 2 }),
    box(1, 14, 5.73, 14, 12, 11.46, "stucco", { tag = "market_roof" }),
    box(24, 24, 5.325, 12, 12, 10.65, "stucco_warm", { tag = "east_roof" }),
    box(-20, 22, 5.225, 8, 8, 10.45, "roof_blue", { tag = "west_roof" }),
  },
  shore = { -50, 50, 45, 100 },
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
  },
  boss = { bounds = { -12, 12, -20, 0 }, x = 0, y = -9.5, z = 0, yaw = 90, hp = 16 },
}
