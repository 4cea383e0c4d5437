-- The town's shared dressing helpers, run before a course: what several courses build their
-- drawn-only streets from.
dressing = {}

local heights = { 9, 12, 8, 14, 10, 7, 13, 11, 9, 15, 8, 12 }
local walls = { "stucco", "stucco_warm", "trim", "stucco_warm", "stucco" }

-- A terrace of n houses from (x, y) stepping (dx, dy), each sx by sy; every third gets a roof.
-- deco(x, y, sx, sy, h, color, extra) adds one drawn-only block to the course's blocks.
function dressing.terrace(blocks, deco, x, y, dx, dy, n, sx, sy, seed, tall)
  for i = 0, n - 1 do
    local k = (seed + i) % #heights + 1
    local h = heights[k] * (tall or 1)
    local cx, cy = x + dx * i, y + dy * i
    deco(cx, cy, sx, sy, h, walls[(seed + i) % #walls + 1])
    if (seed + i) % 3 == 0 and not tall then
      local shape = sx >= sy and "gable_x" or "gable_y"
      deco(cx, cy, sx, sy, 2.6, (seed + i) % 2 == 0 and "roof_red" or "roof_blue", { shape = shape })
      blocks[#blocks].z = h + 1.3
    end
  end
end
