-- Harbour Courtyard: a free course round a fountain square. Two tiers of roofs, a spire, a kick
-- alley, a combat yard with drones and a turret, three relays and the Iron Aegis on the quay.
local function box(x, y, z, sx, sy, sz, color, mat, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = mat or 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

level = {
  title = "Harbour Courtyard",
  spawn = { 0, 0, 0.2 },
  spawn_yaw = 90,
  blocks = {
    box(0, 30, -0.5, 120, 120, 1, "cobble", 2, { tag = "ground" }),
    box(-12, 20, 3, 8, 10, 6, "stucco", 1),                        -- tier-1 roof
    box(-12, 32, 5.5, 8, 10, 11, "stucco_warm", 1),                -- tier-2 roof
    box(-12, 32, 11.6, 8.4, 10.4, 1.2, "roof_red", 3, { shape = "gable_x", climb = false }),
    box(0, 56, 0.5, 60, 6, 1, "road", 2, { climb = false }),       -- the boulevard
    box(14, 62, 4, 12, 10, 8, "stucco", 1, { tag = "harbour_roof" }),
    box(8, 40, 4, 2, 12, 8, "trim", 1),                            -- kick alley, west wall
    box(13, 40, 4, 2, 12, 8, "trim", 1),                           -- kick alley, east wall
    box(24, 24, 12, 3, 3, 24, "stucco", 1, { tag = "spire" }),
    box(0, 47, 0.5, 3, 3, 1, "ocean", 4, { shape = "cyl", climb = false, tag = "fountain" }),
    box(-26, 40, 7, 3, 3, 14, "trim", 1, { shape = "cyl", tag = "lighthouse" }),
    box(26, 8, 1.5, 14, 12, 3, "cobble", 2, { tag = "combat_yard" }),
  },
  shore = { -60, 60, 80, 120 },
  props = {
    { x = 3, y = 10, z = 0.3, r = 0.3, color = { 0.8, 0.2, 0.2 } },
    { x = 22, y = 6, z = 3.5, r = 0.5, color = { 0.6, 0.4, 0.2 }, kind = "crate" },
  },
  enemies = {
    { kind = "scout", x = 24, y = 6, z = 5, hp = 3 },
    { kind = "scout", x = 28, y = 10, z = 5, hp = 3 },
    { kind = "turret", x = 30, y = 4, z = 3, hp = 5, yaw = 180 },
  },
  beacons = {
    { x = -12, y = 32, z = 11 },
    { x = 14, y = 62, z = 8 },
    { x = 24, y = 24, z = 24, name = "Spire Relay" },
  },
  boss = { bounds = { -20, 20, 64, 78 }, x = 0, y = 70, z = 0 },
  pennants = {
    { ax = -12, ay = 20, az = 6.2, bx = -12, by = 32, bz = 12, count = 10 },
  },
}
