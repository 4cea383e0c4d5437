-- The rescue games: what a freed survivor gives, how hard the games grow with the chapters,
-- their levels and the order in which the chapters and the daily rescue play them.
-- Boards are 360 wide with y downwards.
local function ids(list, n)
  local out = {}
  for i = 1, n do out[i] = list[(i - 1) % #list + 1] end
  return out
end

return {
  perks = {
    coat = { name = "Fur Coat", desc = "The cold bites less." },
    axe = { name = "Sharp Axe", desc = "Trees come down faster." },
    coals = { name = "Slow Coals", desc = "The furnace burns slower." },
    shoes = { name = "Snow Shoes", desc = "You walk faster." },
  },
  gifts = { [1] = "coat", [2] = "axe", [3] = "coals", [4] = "shoes", [7] = "coat", [10] = "shoes" },
  logs = {
    rescue = { base = 4, per_chapter = 1, chapters = 8, cap = 30 },
    capture = { base = 2, per_chapter = 1, chapters = 8, cap = 40 },
  },
  hardness = { easy_chapters = 2, first = 0.2, step = 0.1, most = 0.8 },
  pin_clock = { base = 40, per_hard = 15 },
  bath_clock = { base = 60, per_hard = 20 },
  nail_clock = { base = 45, per_hard = 15 },
  nail_hits = 1,
  bath_tough = 0.7,
  run_tough = 1.4,
  results = {
    nivoed = "Warm again!",
    frozen = "The cold won this time.",
    embers_out = "The embers went out.",
    pins_short = "Not enough embers got through.",
    crowd_lost = "The crowd melted away.",
    wall_smashed = "The wall broke!",
    wall_held = "The wall held.",
    bath_short = "Not enough hot water.",
    water_stopped = "The water stopped flowing.",
    ice_held = "The ice held.",
  },

  pins = {
    {
      id = "drop", title = "Ember Drop", eyebrow = "Pull the pin", text = "Pull the pin to drop the embers.",
      need = 4,
      walls = { { 130, 60, 130, 172 }, { 230, 60, 230, 172 } },
      pins = { { 122, 180, 238, 180, "a" } },
      fills = { { "ember", 140, 110, 220, 170, 10 } },
      target = { 140, 420, 80, 30 }, pits = {}, solution = { 1 },
    },
    {
      id = "snow_first", title = "Snow First", eyebrow = "Order matters", text = "Drop the snow away on the left, then the embers.",
      need = 4,
      walls = { { 60, 60, 60, 172 }, { 160, 60, 160, 172 }, { 200, 60, 200, 172 }, { 300, 60, 300, 172 } },
      pins = { { 52, 180, 168, 180, "a" }, { 192, 180, 308, 180, "b" } },
      fills = { { "snow", 70, 110, 150, 170, 8 }, { "ember", 210, 110, 290, 170, 10 } },
      target = { 210, 420, 80, 30 }, pits = { { 40, 500, 180, 560 } }, solution = { 1, 2 },
    },
    {
      id = "ramp", title = "The Ramp", eyebrow = "Roll them down", text = "The embers roll right, down the ramp.",
      need = 3,
      walls = { { 100, 60, 100, 172 }, { 200, 60, 200, 172 }, { 100, 260, 250, 330 } },
      pins = { { 92, 180, 208, 180, "a" } },
      fills = { { "ember", 110, 110, 190, 170, 9 } },
      target = { 230, 440, 90, 30 }, pits = {}, solution = { 1 },
    },
  },

  runs = {
    {
      id = "first_road", title = "The Road", eyebrow = "Choose the gates", text = "Grow the crowd and break the ice.",
      start = 10, wall = 20, length = 1800,
      rows = { { 400, "+10", "-5" }, { 900, "-3", "x2" }, { 1300, "+5", "÷2" } },
      balls = { { 700, 1.5 } },
    },
    {
      id = "long_road", title = "Long Road", eyebrow = "Keep them together", text = "Mind the snowballs.",
      start = 12, wall = 30, length = 2200,
      rows = { { 350, "x2", "+4" }, { 800, "-6", "+8" }, { 1250, "x2", "-10" }, { 1700, "+6", "÷3" } },
      balls = { { 600, 1.2 }, { 1500, 2 } },
    },
    {
      id = "narrow", title = "Narrow Pass", eyebrow = "Pick well", text = "One wrong gate and the wall holds.",
      start = 8, wall = 24, length = 2000,
      rows = { { 400, "+8", "x2" }, { 900, "x2", "-4" }, { 1400, "-8", "+6" } },
      balls = { { 1100, 1.7 } },
    },
  },

  baths = {
    {
      id = "channel", title = "Hot Spring", text = "Dig a channel down to the tub.",
      need = 20,
      shapes = { { "air", "rect", 140, 30, 220, 92 } },
      water = { { 150, 40, 210, 88, 60 } },
      tub = { 150, 480, 60, 40 },
      embers = { { 180, 300 } },
      pits = {},
      solution = { { { 180, 80 }, { 180, 450 } } },
    },
    {
      id = "dogleg", title = "Dog Leg", text = "Take the water left round the rock.",
      need = 20,
      shapes = { { "air", "rect", 200, 30, 280, 92 }, { "rock", "rect", 170, 200, 330, 230 } },
      water = { { 210, 40, 270, 88, 60 } },
      tub = { 80, 480, 60, 40 },
      embers = { { 130, 260 } },
      pits = {},
      solution = { { { 240, 80 }, { 240, 150 }, { 130, 160 }, { 110, 450 } } },
    },
    {
      id = "thaw", title = "Thin Ice", text = "The water melts the ice below.",
      need = 15,
      shapes = { { "air", "rect", 140, 30, 220, 92 }, { "ice", "rect", 160, 250, 200, 262 } },
      water = { { 150, 40, 210, 88, 60 } },
      tub = { 150, 480, 60, 40 },
      embers = { { 180, 200 } },
      pits = {},
      solution = { { { 180, 80 }, { 180, 240 } }, { { 180, 270 }, { 180, 450 } } },
    },
    {
      id = "flood", title = "The Flood", text = "A whole lake of hot water waits above.",
      need = 120,
      shapes = { { "air", "rect", 50, 30, 310, 122 }, { "rock", "rect", 30, 300, 120, 320 }, { "rock", "rect", 240, 300, 330, 320 } },
      water = { { 60, 40, 300, 118, 420 } },
      tub = { 130, 470, 100, 50 },
      embers = { { 180, 250 } },
      pits = {},
      solution = { { { 180, 110 }, { 180, 440 } }, { { 160, 120 }, { 160, 440 } }, { { 200, 120 }, { 200, 440 } } },
    },
  },

  nails = {
    {
      id = "split", title = "Split the Ice", text = "Nail the plates on the left and right.",
      cols = 5, rows = 6, body = { 3, 3, 3, 4 }, nails = 3, need = 40,
      faults = {
        { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 5 }, { 1, 6 } },
        { { 4, 0 }, { 4, 1 }, { 4, 2 }, { 4, 3 }, { 4, 4 }, { 4, 5 }, { 4, 6 } },
      },
      blue = { { 3, 1 } },
      solution = { { 1, 1 }, { 5, 1 } },
    },
    {
      id = "cap", title = "Ice Cap", text = "Break the cap off the top.",
      cols = 6, rows = 6, body = { 3, 4, 4, 5 }, nails = 3, need = 30,
      faults = { { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 5, 2 }, { 6, 2 } } },
      blue = { { 1, 6 } },
      solution = { { 3, 2 } },
    },
    {
      id = "corners", title = "Four Corners", text = "Crack the corners away.",
      cols = 6, rows = 7, body = { 3, 3, 4, 5 }, nails = 4, need = 35,
      faults = {
        { { 2, 0 }, { 2, 1 }, { 2, 2 }, { 2, 3 }, { 2, 4 }, { 2, 5 }, { 2, 6 }, { 2, 7 } },
        { { 4, 0 }, { 4, 1 }, { 4, 2 }, { 4, 3 }, { 4, 4 }, { 4, 5 }, { 4, 6 }, { 4, 7 } },
      },
      blue = {},
      solution = { { 2, 1 }, { 5, 7 } },
    },
  },

  pin_order = ids({ "drop", "snow_first", "ramp" }, 18),
  run_order = ids({ "first_road", "long_road", "narrow" }, 16),
  bath_order = ids({ "channel", "dogleg", "thaw" }, 19),
  nail_order = ids({ "split", "cap", "corners" }, 8),
}
