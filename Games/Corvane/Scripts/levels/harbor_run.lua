-- Harbour Run: the delivery route. Vault, kick and wall-run along the harbour roofs, grind two
-- rails and thread three rings to the finish on the quay.
local function box(x, y, z, sx, sy, sz, color, extra)
  local b = { x = x, y = y, z = z, sx = sx, sy = sy, sz = sz, color = color, mat = 1 }
  for k, v in pairs(extra or {}) do b[k] = v end
  return b
end

level = {
  title = "Harbour Run",
  spawn = { 0, 0, 0.2 },
  spawn_yaw = 90,
  blocks = {
    box(0, 60, -0.5, 60, 160, 1, "cobble", { mat = 2 }),
    box(0, 16, 0.6, 6, 1.2, 1.2, "trim", { tag = "vault_a" }),
    box(0, 40, 3, 10, 12, 6, "stucco"),
    box(-3, 70, 4, 1, 20, 8, "stucco_warm", { tag = "run_wall" }),
    box(0, 110, 2, 12, 12, 4, "roof_red", { shape = "hip" }),
  },
  shore = { -30, 30, 130, 170 },
  boost_rings = {
    { x = 0, y = 28, z = 2 },
    { x = 0, y = 56, z = 7 },
    { x = 0, y = 96, z = 5 },
  },
  grind_rails = {
    { ax = 4, ay = 46, az = 6.4, bx = 4, by = 60, bz = 7.2 },
    { ax = -4, ay = 84, az = 5, bx = -4, by = 100, bz = 4 },
  },
  jump_pads = { { x = 0, y = 80, z = 0.1 } },
  delivery = {
    key = "harbor_run",
    travel = 120,
    period = 90,
    recovery_hint = 6,
    roof_pitch = 12,
    stops = {
      { action = "pickup", at = { 0, 40, 6.2 }, half = { 4, 4, 2 } },
      { action = "drop", at = { 0, 110, 4.2 }, half = { 4, 4, 2 }, yaw = 90 },
      { action = "finish", at = { 0, 130, 0.5 }, half = { 5, 3, 2 }, ground = true },
    },
  },
}
