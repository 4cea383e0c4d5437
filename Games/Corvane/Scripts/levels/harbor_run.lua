-- Harbour Run: the delivery route. A ring off the start, two walls to vault, the pickup on the
-- first roof, two more rings and the quay rail, the long harbour wall, the drop, the kick alley,
-- the pier rail and the vent to the finish on the quay. East of the quay a rooftop route leaves
-- the second wall: a dash-jump onto the warehouse roofs, a split into a high line (stairs up to
-- the tower roofs and their ridge rail) and a low line (down over the sheds through a ring), the
-- two rejoining on the net loft before stepping down to the drop.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

-- A building from x0..x1, y0..y1 with its roof at top, capped with a tar-paper deck.
local function roof(x0, x1, y0, y1, top, color, tag)
  return box((x0 + x1) / 2, (y0 + y1) / 2, top / 2, x1 - x0, y1 - y0, top, color, { tag = tag }),
    box((x0 + x1) / 2, (y0 + y1) / 2, top + 0.05, x1 - x0 - 0.2, y1 - y0 - 0.2, 0.1, "trim", { mat = 2 })
end

local blocks = {
  box(0, 95, -0.5, 60, 210, 1, "cobble", { mat = 2 }),
  box(0, 26, 2, 8, 8, 4, "stucco", { tag = "first_wall" }),           -- top 4 m
  box(0, 34, 4, 8, 8, 8, "stucco_warm", { tag = "second_wall" }),     -- top 8 m
  box(-0.8, 102, 3, 0.5, 16, 6, "stucco_warm", { tag = "harbour_wall" }),
  box(-2.0, 127, 6, 1, 10, 12, "trim", { tag = "alley_west" }),
  box(2.0, 127, 6, 1, 10, 12, "trim", { tag = "alley_east" }),
}

-- The rooftop route, clear of the quay line (x >= 6).
local route = {
  { 7, 15, 32, 50, 8, "roof_red", "warehouse" },            -- a 3 m dash-jump off the second wall
  { 7, 15, 53, 62, 9.5, "stucco", "warehouse_loft" },       -- up a storey
  { 12, 16, 60, 64, 11, "trim", "high_stair" },              -- the high line climbs...
  { 16, 22, 63, 75, 12.5, "roof_blue", "high_tower" },      -- ...to the tower roof
  { 14, 20, 82, 89, 11, "roof_blue", "high_tower_north" },  -- down off the ridge rail
  { 6, 12, 65, 76, 7, "stucco_warm", "low_shed" },          -- the low line drops...
  { 6, 12, 78, 88, 6.5, "awning_teal", "low_shed_north" },  -- ...over the sheds
  { 8, 18, 90, 102, 8, "roof_red", "net_loft" },            -- both lines rejoin
  { 6, 12, 104, 110, 4.5, "stucco", "loft_step" },          -- and step down towards the drop
}
for _, r in ipairs(route) do
  local b, cap = roof(r[1], r[2], r[3], r[4], r[5], r[6], r[7])
  blocks[#blocks + 1] = b
  blocks[#blocks + 1] = cap
end

level = {
  title = "Harbour Run",
  spawn = { 0, 0, 0.2 },
  spawn_yaw = 90,
  blocks = blocks,
  paving = { texture = "paving_rooftop.png", metres = 6 },
  shore = { -30, 30, 185, 220 },
  boost_rings = {
    { x = 0, y = 8, z = 1.0 },
    { x = 0, y = 52, z = 1.0 },
    { x = 0, y = 64, z = 1.0 },
    { x = 9, y = 77, z = 8.2 },  -- between the low sheds
  },
  grind_rails = {
    { ax = 0, ay = 74, az = 0.6, bx = 0, by = 86, bz = 0.6 },
    { ax = 0, ay = 142, az = 0.6, bx = 0, by = 154, bz = 0.6 },
    { ax = 19, ay = 74, az = 13.1, bx = 17, by = 84, bz = 11.6 },  -- the high line's ridge rail
  },
  jump_pads = { { x = 0, y = 162, z = 0.1, impulse_z = 12 } },
  delivery = {
    key = "harbor_run",
    travel = 120,
    period = 90,
    recovery_hint = 6,
    roof_pitch = 12,
    stops = {
      { action = "pickup", at = { 0, 26, 4 }, half = { 4, 4, 1.5 } },
      { action = "drop", at = { 0, 115, 0 }, half = { 4, 3, 2 }, yaw = 90 },
      { action = "finish", at = { 0, 184, 0 }, half = { 5, 4, 2 }, ground = true },
    },
  },
}
