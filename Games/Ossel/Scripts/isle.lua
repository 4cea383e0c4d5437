-- The island: what the game loads and where things stand.
models = { "bone", "rock", "isle", "shard" }
pages = { "sea", "enamel", "hud" }

printStyle = { ink = 0.55, edge = 0.8, threshold = 0.0035, r = 0.08, g = 0.05, b = 0.09 }

chapter = "Dusk on the Stone Isle"
summary = "Walk the isle and break the standing bones"

ISLE_RADIUS = 13
START = { x = 0, y = -6, yaw = 0 }

-- Standing bones: x, y, turn.
BONES = {
  { -3.0, -1.0, 0.3 },
  { 3.0, 0.5, 1.1 },
  { 2.0, 5.5, 2.0 },
  { -3.0, 5.0, 0.7 },
}

-- Rocks: x, y, width, depth, height, turn.
ROCKS = {
  { -9, 4, 3.0, 2.4, 1.6, 0.4 },
  { 8, -5, 2.2, 2.0, 1.2, 1.3 },
  { 6, 11, 4.0, 3.0, 2.2, 2.2 },
  { -7, -10, 2.6, 2.8, 1.4, 0.9 },
  { 12, 3, 1.6, 1.4, 0.9, 0.2 },
}
