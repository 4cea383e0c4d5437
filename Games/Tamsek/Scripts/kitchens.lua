-- The ten kitchen layouts. Stations stand 1 m apart along the walls, each facing into the room;
-- guests queue south of the kitchen and are served through the window on the south wall.
-- Patio kitchens open their east wall onto the patio, so no station stands near that door.
local pi = math.pi
local FACE_EAST, FACE_WEST, FACE_NORTH, FACE_SOUTH = 0, pi, pi / 2, -pi / 2

-- Placements along a line: defs[i] at (x + (i - 1) * dx, y + (i - 1) * dy); false leaves a gap.
local function line(out, defs, x, y, dx, dy, facing)
  for i, def in ipairs(defs) do
    if def then
      out[#out + 1] = { def = def, x = x + (i - 1) * dx, y = y + (i - 1) * dy, facing = facing }
    end
  end
end

local function layout(spec)
  local w, h = spec.width, spec.height
  local stations = {}
  line(stations, spec.island_south or {}, 2.5, h / 2, 1, 0, FACE_SOUTH)
  line(stations, spec.island_north or {}, 2.5, h / 2 + 1, 1, 0, FACE_NORTH)
  line(stations, spec.west or {}, 0.5, 1.5, 0, 1, FACE_EAST)
  line(stations, spec.north or {}, 1.5, h - 0.5, 1, 0, FACE_SOUTH)
  line(stations, spec.east or {}, w - 0.5, 1.5, 0, 1, FACE_WEST)
  line(stations, spec.south or {}, 1.5, 0.5, 1, 0, FACE_NORTH)
  for _, s in ipairs(spec.extra or {}) do stations[#stations + 1] = s end

  local spawns = {}
  local count = spec.party and 8 or 4
  for i = 1, count do
    local row = math.floor((i - 1) / 4)
    spawns[i] = { 2.5 + ((i - 1) % 4), 3.2 - row * 0.9 }
  end

  local k = {
    id = spec.id,
    bounds = { 0, 0, w, h },
    stations = stations,
    walls = spec.walls or {},
    spawns = spawns,
    queue = { { 5.5, -3.2 }, { 5.5, -1.0 } },
    door = { 5.5, -3.4 },
    service = { 5.5, -0.6 },
    camera = spec.exterior and { -1, -4, w + 6.5, h + 1 } or { -1, -4, w + 1, h + 1 },
    exterior = spec.exterior or false,
    street_backdrop = true,
    props = spec.props or {},
  }
  if spec.exterior then
    k.patio = {
      width = 5.8, door_width = 2, door_offset = -1.8, gate_offset = 1.1, gate_width = 1.8, fence_offset = 4.94,
      tables = spec.tables or {},
    }
  end
  return k
end

local function both(spec)
  local base = layout(spec)
  spec.id = spec.id .. "_party"
  spec.party = true
  return base, layout(spec)
end

local kitchens = {}
local function add(spec)
  local base, party = both(spec)
  kitchens[#kitchens + 1] = base
  kitchens[#kitchens + 1] = party
end

-- The lab and test kitchen: every station the game has but the spare counter, with room to move
-- them about. Its first placements are the free-standing island shelves.
add {
  id = "house", width = 10, height = 10, exterior = true,
  island_south = { "pantry_tea", "pantry_rice", "pantry_pasta", "pantry_lentils", "pantry_molokhia", "pantry_pudding" },
  island_north = { "pantry_sauce", "pantry_onions", "pantry_ful", "pantry_salad", "rack_dessert", "pantry_kofta" },
  west = { "pot_rice", "pot_pasta", "pot_lentils", "pot_sauce", "fryer_onions", "pot_ful", "salad_board",
           "pantry_falafel" },
  north = { "fryer_falafel", "pantry_filling", "tray_filling", "oven", "pantry_pickles", "jar_pickles", "kettle" },
  east = { "rack_cups", "rack_bowls_s", "rack_rolls", "jar_dessert", "grill_kofta", "pot_molokhia" },
  south = { "rack_loaves", "rack_sides", "rack_cans", "assembly", "window", "counter_a", "trash", "rack_plates" },
  tables = { { 12.8, 3.0 }, { 12.8, 5.5 } },
  props = { { id = "plant", position = { 9.6, 9.6, 0 }, size = { 0.5, 0.5, 1.0 }, tint = { 0.3, 0.6, 0.3 }, solid = true } },
}

-- Breakfast: tea, ful, salad and taameya, with open floor in the middle.
add {
  id = "breakfast", width = 10, height = 7,
  west = { "pantry_tea", "kettle", "rack_cups", "pantry_ful", "pot_ful" },
  north = { "rack_rolls", "pantry_salad", "salad_board", "pantry_falafel", "fryer_falafel", "rack_cans" },
  south = { false, "counter_a", false, "assembly", false, "window", false, "trash" },
}

-- Koshary: the five-part bowl, plus tea, ful and salad.
add {
  id = "koshary", width = 10, height = 7,
  west = { "pantry_rice", "pot_rice", "pantry_pasta", "pot_pasta", "pantry_lentils" },
  north = { "pot_lentils", "pantry_sauce", "pot_sauce", "pantry_onions", "fryer_onions", "rack_bowls_s",
            "pantry_tea", "kettle" },
  east = { "rack_cups", "pantry_ful", "pot_ful", "rack_rolls", "pantry_salad" },
  south = { "salad_board", "rack_cans", "counter_a", "assembly", "window", false, "trash" },
}

-- Grill: hawawshi from the oven, pickles, tea, ful and salad; a patio on the east side.
kitchens[#kitchens + 1] = layout {
  id = "grill", width = 10, height = 8, exterior = true,
  west = { "pantry_filling", "tray_filling", "rack_loaves", "pantry_pickles", "jar_pickles", "rack_sides" },
  north = { "pot_ful", "rack_rolls", "pantry_salad", "salad_board", "pantry_tea", "kettle", "oven" },
  south = { "pantry_ful", "rack_cups", "counter_a", "assembly", "window", false, "trash" },
}

-- The grill's big nights: the grill menu plus kofta, molokhia, rice pudding and cold drinks, with
-- two service windows and four assembly counters. Four chefs use "feast", eight "grill_party".
local feast = {
  id = "feast", width = 13, height = 9,
  west = { "pantry_filling", "tray_filling", "rack_loaves", "pantry_pickles", "jar_pickles", "rack_sides", "pot_rice" },
  north = { "pantry_rice", "pot_ful", "rack_rolls", "pantry_salad", "salad_board", "pantry_tea", "kettle", "oven",
            "pantry_kofta", "grill_kofta", "pantry_molokhia" },
  east = { "pot_molokhia", "pantry_pudding", "jar_dessert", "rack_dessert", "rack_plates", "rack_cans", "rack_cups" },
  south = { "pantry_ful", "window", "assembly", false, "assembly", "counter_a", "assembly", false, "assembly", "window",
            "trash" },
}
kitchens[#kitchens + 1] = layout(feast)
feast.id = "grill_party"
feast.party = true
kitchens[#kitchens + 1] = layout(feast)

-- Qada: a street corner with tables on the patio; the kettle stands free, facing west.
add {
  id = "qada", width = 10, height = 7, exterior = true,
  west = { "pantry_ful", "pot_ful", "rack_rolls", "pantry_salad", "salad_board" },
  north = { "pantry_pickles", "jar_pickles", "rack_sides", "pantry_tea", "rack_cups" },
  south = { false, "counter_a", false, "assembly", "window", false, "trash" },
  extra = { { def = "kettle", x = 7.5, y = 4.0, facing = FACE_WEST } },
  tables = { { 12.8, 2.2 }, { 12.8, 4.4 } },
}

return { kitchens = kitchens }
