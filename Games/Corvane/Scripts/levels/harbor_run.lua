-- Harbour Run: the delivery route. A ring off the start, two walls to vault, the pickup on the
-- first roof, then the line splits at the second wall: the low line drops to the quay through two
-- rings, the high line runs east over the sail lofts, climbs a storey and rides the cable rail
-- back down; both rejoin on the quay rail. Then the long harbour wall, the drop, the kick alley,
-- the pier rail and the vent, and the route turns east along the waterfront to the finish.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

-- A building from x0..x1, y0..y1 standing on the ground with its roof at top.
local function house(x0, x1, y0, y1, top, color, tag)
  return box((x0 + x1) / 2, (y0 + y1) / 2, top / 2, x1 - x0, y1 - y0, top, color, { tag = tag })
end

-- A pitched roof on a house: the ridge runs along the longer side.
local function gable(x0, x1, y0, y1, top, rise, color)
  local shape = (x1 - x0) >= (y1 - y0) and "gable_x" or "gable_y"
  return box((x0 + x1) / 2, (y0 + y1) / 2, top + rise / 2, x1 - x0, y1 - y0, rise, color, { shape = shape })
end

local blocks = {
  box(0, 95, -0.5, 60, 210, 1, "cobble", { mat = 2 }),
  box(0, 26, 2, 8, 8, 4, "stucco", { tag = "first_wall" }),           -- top 4 m
  box(0, 34, 4, 8, 8, 8, "stucco_warm", { tag = "second_wall" }),     -- top 8 m
  box(-0.8, 102, 3, 0.5, 16, 6, "stucco_warm", { tag = "harbour_wall" }),
  box(-2.0, 127, 6, 1, 10, 12, "trim", { tag = "alley_west" }),
  box(2.0, 127, 6, 1, 10, 12, "trim", { tag = "alley_east" }),
}

-- The high line, east of the quay: the second wall's roof runs on into the sail loft (same
-- height), a storey up onto the rope works, and the cable rail back down to the quay rail.
local high_line = {
  { 4, 12, 30, 44, 8, "roof_red", "sail_loft" },
  { 6, 14, 44, 58, 10, "stucco", "rope_works" },
  { 8, 14, 58, 64, 10, "trim", "cable_tower" },
}
for _, h in ipairs(high_line) do blocks[#blocks + 1] = house(h[1], h[2], h[3], h[4], h[5], h[6], h[7]) end

-- The town around the route: quay houses on the west side, warehouses east of the low line and
-- the harbour office on the waterfront where the route turns; none stands on a line.
local town = {
  { -16, -7, 10, 30, 9, "stucco_warm", "roof_red", 2.5 },
  { -15, -7, 34, 52, 12, "stucco", "roof_blue", 3 },
  { -18, -8, 56, 70, 7, "stucco_warm", "roof_red", 2 },
  { -16, -6, 78, 96, 10, "trim", "roof_blue", 2.5 },
  { -14, -6, 112, 124, 14, "stucco", "roof_red", 3 },
  { -16, -6, 132, 150, 9, "stucco_warm", "roof_blue", 2.5 },
  { -14, -4, 160, 178, 11, "stucco", "roof_red", 3 },     -- the harbour office at the turn
  { 7, 16, 80, 98, 6, "stucco_warm", "roof_red", 2 },
  { 7, 15, 104, 118, 9, "stucco", "roof_blue", 2.5 },
  { 7, 16, 136, 158, 6, "trim", "roof_red", 2 },
  { 18, 26, 150, 166, 8, "stucco_warm", "roof_blue", 2.5 },
}
for _, t in ipairs(town) do
  local x0, x1, y0, y1, top, wall, roof, rise = t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]
  blocks[#blocks + 1] = house(x0, x1, y0, y1, top, wall)
  blocks[#blocks + 1] = gable(x0, x1, y0, y1, top, rise, roof)
end

level = {
  title = "Harbour Run",
  spawn = { 0, 0, 0.2 },
  spawn_yaw = 90,
  blocks = blocks,
  shore = { -30, 30, 185, 220 },
  paving = { texture = "paving_plaza.png", metres = 2.5 },
  boost_rings = {
    { x = 0, y = 8, z = 1.0 },
    { x = 0, y = 52, z = 1.0 },    -- the low line
    { x = 0, y = 64, z = 1.0 },
    { x = 10, y = 38, z = 9.2 },   -- the high line, over the sail loft
    { x = 10, y = 52, z = 11.2 },  -- and over the rope works
  },
  grind_rails = {
    { ax = 0, ay = 74, az = 0.6, bx = 0, by = 86, bz = 0.6 },
    { ax = 0, ay = 142, az = 0.6, bx = 0, by = 154, bz = 0.6 },
    -- the high line's cable, curling down off the tower onto the quay line
    { pts = { { 11, 63, 10.6 }, { 8.5, 66, 7.8 }, { 5.5, 68.6, 5.2 }, { 2.8, 70.6, 3.2 }, { 0.9, 72.2, 2.0 },
              { 0.1, 73.8, 1.3 }, { 0, 75.5, 1.1 } } },
  },
  -- Dressing (drawn only): the start square's planters and crates, plant on the sail loft clear of
  -- the high line.
  scenery = {
    { model = "prop_planter.gltf", x = -4.5, y = -3, z = 0, yaw = 90 },
    { model = "prop_planter.gltf", x = 4.5, y = -3, z = 0, yaw = 90 },
    { model = "prop_crates.gltf", x = 6.5, y = 19, z = 0, yaw = 15 },
    { model = "prop_tank.gltf", x = 5.4, y = 42.2, z = 8 },
    { model = "prop_vent.gltf", x = 5.6, y = 31.6, z = 8 },
    -- Street lamps along the quay houses, a stall on the start square, palms and boats on the
    -- waterfront past the turn.
    { kind = "lamp", x = -5.2, y = 74, z = 0 },
    { kind = "lamp", x = -5.2, y = 108, z = 0 },
    { kind = "lamp", x = 5.6, y = 101, z = 0, yaw = 180 },
    { kind = "lamp", x = -5.2, y = 156, z = 0 },
    { kind = "stall", x = -7, y = 12, z = 0 },
    { kind = "palm", x = -22, y = 182, z = 0 },
    { kind = "palm", x = 34, y = 184, z = 0 },
    { kind = "boat", x = -8, y = 192, z = 0, yaw = 10 },
    { kind = "boat", x = 10, y = 195, z = 0, yaw = 170 },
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
      { action = "finish", at = { 22, 177, 0 }, half = { 5, 4, 2 }, ground = true },
    },
  },
}
