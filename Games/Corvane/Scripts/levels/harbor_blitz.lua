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
  spawn_yaw = 90,
  blocks = {
    box(0, 20, -0.5, 100, 100, 1, "cobble", { mat = 2 }),
    box(-14, 10, 4, 10, 12, 8, "stucco"),
    box(14, 10, 4, 10, 12, 8, "stucco_warm"),
    box(14, 34, 6, 10, 12, 12, "roof_blue"),
    box(0, 46, 0.25, 30, 10, 0.5, "road", { climb = false, tag = "arena" }),
  },
  shore = { -50, 50, 60, 100 },
  hull = { 0, 62, 18, 6 },
  enemies = {
    { x = -14, y = 10, z = 11, hp = 3 },
    { x = 14, y = 10, z = 11, hp = 3 },
    { x = 14, y = 34, z = 15, hp = 3, kind = "turret" },
  },
  beacons = {
    { x = -14, y = 10, z = 8 },
    { x = 14, y = 10, z = 8 },
    { x = 14, y = 34, z = 12, name = "High-Wire Relay" },
  },
  grind_rails = {
    { pts = { { 14, 16, 8.4 }, { 14, 22, 10 }, { 14, 28, 12.4 } }, speed = 16 },
  },
  boss = { bounds = { -15, 15, 41, 51 }, x = 0, y = 46, z = 0.5, yaw = -90 },
  scenery = {
    { kind = "crane", x = 30, y = 56, z = 0, yaw = 45, scale = 2 },
  },
}
