-- The town of a route map as it is drawn: the '#' cells grouped into buildings of several
-- kinds, the paving along the streets and the street furniture on it. Only the look comes from
-- here; the map's characters alone decide where the courier can ride.
local town = {}

-- Rows of the "town" picture: kind k (from 0) and look v (0 or 1) at y = (k * 2 + v) * 48;
-- a building w cells wide (1 to 5) at x = 8 * w * (w - 1), one row high at y, two at y + 16.
town.kinds = { "terrace", "shop", "flats", "warehouse", "chapel" }
local KIND = {}
for i, name in ipairs(town.kinds) do KIND[name] = i - 1 end
local WIDEST = 5

-- Pieces of the "ground" picture (16 x 16 in a row) and the "props" picture (16 x 24 in a row).
local GROUND = { road = 0, pave_n = 1, pave_s = 2, pave_w = 3, pave_e = 4, quay = 5, zebra_h = 6, zebra_v = 7,
  cover = 8 }
town.props = { "lamp", "bench", "bin", "tree", "postbox", "hydrant", "bollard", "planter" }
local PROP = {}
for i, name in ipairs(town.props) do PROP[name] = i - 1 end
-- Column of each map character in the "tiles" picture.
local TILE = { ["."] = 0, ["#"] = 1, ["~"] = 2, ["="] = 3, N = 4 }

-- A small integer hash, so every map gets the same town on every run.
local function hash(a, b, c)
  local h = (a * 73856093 + b * 19349663 + (c or 0) * 83492791) % 1000003
  return (h * 2654435761) % 4294967296 % 1000003
end

local function at(map, c, r)
  local row = map[r + 1]
  if not row or c < 0 or c >= #row then return nil end
  return row:sub(c + 1, c + 1)
end

local function building(map, c, r) return at(map, c, r) == "#" end

-- Widths of the pieces a long run is split into, none wider than the picture holds.
local function split(w)
  local n = math.ceil(w / WIDEST)
  local parts = {}
  for i = 1, n do parts[i] = math.floor(w / n) + (i <= w % n and 1 or 0) end
  return parts
end

-- The buildings: each run of '#' in a row is one building, two rows high when the row below
-- repeats the run exactly; long runs are split. Every '#' cell belongs to exactly one.
local function blocks(map)
  local used, list = {}, {}
  local function key(c, r) return r * 1024 + c end
  for r = 0, #map - 1 do
    local c = 0
    local width = #map[r + 1]
    while c < width do
      if building(map, c, r) and not used[key(c, r)] then
        local c1 = c
        while building(map, c1 + 1, r) and not used[key(c1 + 1, r)] do c1 = c1 + 1 end
        local tall = not building(map, c - 1, r + 1) and not building(map, c1 + 1, r + 1)
        for x = c, c1 do
          if not building(map, x, r + 1) or used[key(x, r + 1)] then tall = false end
        end
        -- A third row below would be left alone; two-row pairs go top down.
        local h = tall and 2 or 1
        local x = c
        for _, w in ipairs(split(c1 - c + 1)) do
          list[#list + 1] = { c = x, r = r, w = w, h = h }
          x = x + w
        end
        for y = r, r + h - 1 do
          for xx = c, c1 do used[key(xx, y)] = true end
        end
        c = c1 + 1
      else
        c = c + 1
      end
    end
  end
  return list
end

-- The kind of each building: one chapel in a town (the wide, tall building with the highest
-- hash), elsewhere a run through the other kinds, never the same kind twice side by side.
local function assign(list)
  local order = { "terrace", "shop", "flats", "warehouse", "shop", "terrace", "flats", "warehouse" }
  local chapel, best = nil, -1
  for i, b in ipairs(list) do
    if b.w >= 3 and b.h == 2 and hash(b.c, b.r, 7) > best then chapel, best = i, hash(b.c, b.r, 7) end
  end
  local previous
  for i, b in ipairs(list) do
    local kind
    if i == chapel then
      kind = "chapel"
    else
      local k = hash(b.c, b.r, b.w) % #order + 1
      kind = order[k]
      if previous and previous.r == b.r and previous.kind == kind then kind = order[k % #order + 1] end
      if previous and previous.r == b.r and previous.kind == kind then kind = order[(k + 1) % #order + 1] end
    end
    b.kind = kind
    b.look = hash(b.r, b.c, 3) % 2
    previous = b
  end
end

-- The paving and the furniture on each street cell: pavement along every side that meets a
-- building, a quay edge along the water, crossings at the mouths of the side streets, and lamps,
-- benches, bins, trees, post boxes and hydrants on the pavements in front of the buildings.
local function streets(map, keep, list)
  local ground, props = {}, {}
  -- Nothing stands in front of the chapel, so its door and rose window show.
  for _, b in ipairs(list) do
    if b.kind == "chapel" then
      for c = b.c, b.c + b.w - 1 do keep[(b.r + b.h) * 1024 + c] = true end
    end
  end
  local last_prop_row, last_prop_col, last_name = -1, -10, nil
  for r = 0, #map - 1 do
    for c = 0, #map[r + 1] - 1 do
      if at(map, c, r) == "." then
        local pieces = { GROUND.road }
        local above, below = at(map, c, r - 1), at(map, c, r + 1)
        local left, right = at(map, c - 1, r), at(map, c + 1, r)
        local h = hash(c, r, 11)
        if above == "#" then pieces[#pieces + 1] = GROUND.pave_n end
        if below == "#" then pieces[#pieces + 1] = GROUND.pave_s end
        if left == "#" then pieces[#pieces + 1] = GROUND.pave_w end
        if right == "#" then pieces[#pieces + 1] = GROUND.pave_e end
        if above == "~" or above == "=" then pieces[#pieces + 1] = GROUND.quay end
        local across = left ~= "#" and right ~= "#" and above ~= "#" and below ~= "#"
        local alley_above = at(map, c, r - 1) == "." and building(map, c - 1, r - 1) and building(map, c + 1, r - 1)
        if across and alley_above and h % 3 == 0 then pieces[#pieces + 1] = GROUND.zebra_h
        elseif #pieces == 1 and h % 9 == 0 then pieces[#pieces + 1] = GROUND.cover end
        ground[#ground + 1] = { c = c, r = r, pieces = pieces }

        -- Furniture stands on the pavement, off the cells the route needs to show clearly.
        local prop
        if not keep[r * 1024 + c] and not (last_prop_row == r and c - last_prop_col < 2) then
          if above == "#" then
            local choice = { "lamp", "tree", "bench", "bin", "lamp", "postbox", "tree", "planter", "hydrant", "bench" }
            if h % 7 < 4 then
              local k = h % #choice + 1
              if choice[k] == last_name then k = k % #choice + 1 end
              prop = choice[k]
            end
          elseif above == "~" or above == "=" then
            if h % 5 < 2 then prop = h % 2 == 0 and "bollard" or "lamp" end
            if h % 11 == 3 then prop = "bench" end
          elseif below == "#" and h % 6 == 1 then
            prop = "bin"
          end
        end
        if prop then
          props[#props + 1] = { c = c, r = r, name = prop, dx = (h % 5) - 2, back = below == "#" and above ~= "#" }
          last_prop_row, last_prop_col, last_name = r, c, prop
        end
      end
    end
  end
  return ground, props
end

-- The whole layout of a map, worked out once per map table. keep lists {col, row} cells where
-- no furniture may stand (the start and the doors).
local cache = setmetatable({}, { __mode = "k" })
function town.layout(map, keep)
  if cache[map] then return cache[map] end
  local free = {}
  for _, cell in ipairs(keep or {}) do free[cell[2] * 1024 + cell[1]] = true end
  local list = blocks(map)
  assign(list)
  local ground, props = streets(map, free, list)
  local layout = { buildings = list, ground = ground, props = props }
  cache[map] = layout
  return layout
end

-- Draws the town into the current pix target, its top-left corner at (0, top).
function town.draw(map, top, keep)
  local layout = town.layout(map, keep)
  for r = 0, #map - 1 do
    for c = 0, #map[r + 1] - 1 do
      local t = at(map, c, r)
      if t ~= "#" and t ~= "." then pix.image("tiles", (TILE[t] or 0) * 16, 0, 16, 16, c * 16, top + r * 16, 16, 16) end
    end
  end
  for _, g in ipairs(layout.ground) do
    for _, piece in ipairs(g.pieces) do
      pix.image("ground", piece * 16, 0, 16, 16, g.c * 16, top + g.r * 16, 16, 16)
    end
  end
  for _, b in ipairs(layout.buildings) do
    local sx = 8 * b.w * (b.w - 1)
    local sy = (KIND[b.kind] * 2 + b.look) * 48 + (b.h == 2 and 16 or 0)
    pix.image("town", sx, sy, b.w * 16, b.h * 16, b.c * 16, top + b.r * 16, b.w * 16, b.h * 16)
  end
  for _, p in ipairs(layout.props) do
    -- Front pavements: the foot at the pavement's kerb; back pavements: at the cell's bottom.
    local foot = p.back and 16 or 6
    pix.image("props", PROP[p.name] * 16, 0, 16, 24, p.c * 16 + p.dx, top + p.r * 16 + foot - 24, 16, 24)
  end
end

return town
