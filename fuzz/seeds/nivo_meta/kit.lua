-- The five tools a player can take into a run, one per danger; which dangers each chapter (and
-- endless) has; and which run counts each danger drives up.
return {
  tools = {
    {
      id = "torch_staff", name = "Torch Staff", counters = "wolves", opens = "wolf_pass", icon = "torch",
      what = "Wolves keep their distance.", base = "Wolves shy from your flame.",
      desc = "A staff wrapped in pitch cloth. Wolves will not come near it.", hint = "Best against wolves.",
      levels = {
        { short = "Wolves shy a little", price = 60, effect = { set = { wolf_shy = 0.2 } } },
        { short = "Wolves shy more", price = 140, effect = { set = { wolf_shy = 0.35 }, mul = { wolf_sight = 0.85 } } },
        { short = "Wolves see less", price = 300, effect = { set = { wolf_shy = 0.5 }, mul = { wolf_sight = 0.7 } } },
      },
    },
    {
      id = "ice_spikes", name = "Ice Spikes", counters = "ice", opens = "frozen_lake", icon = "spikes",
      what = "Thin ice wears slower.", base = "Your steps crack less ice.",
      desc = "Spiked soles that spread your weight.", hint = "Best on frozen lakes.",
      levels = {
        { short = "Ice wears slower", price = 60, effect = { mul = { ice_wear = 0.8 } } },
        { short = "Ice holds one more step", price = 150, effect = { mul = { ice_wear = 0.7 }, add = { ice_safe = 1 } } },
      },
    },
    {
      id = "oil_lamp", name = "Oil Lamp", counters = "dark", opens = "mine", icon = "lamp",
      what = "Lanterns last longer.", base = "Lanterns burn slower.",
      desc = "A brass lamp with a deep oil well.", hint = "Best in the dark.",
      levels = {
        { short = "Lanterns last longer", price = 80, effect = { mul = { lantern_mul = 0.85 } } },
        { short = "Lanterns warm you", price = 180, effect = { mul = { lantern_mul = 0.75, lantern_warm = 1.2 } } },
      },
    },
    {
      id = "wind_cloak", name = "Wind Cloak", counters = "wind", opens = "whiteout", icon = "cloak",
      what = "Gusts bite less.", base = "Storm gusts soften.",
      desc = "A heavy oilskin cloak.", hint = "Best in storms and fog.",
      levels = {
        { short = "Gusts soften", price = 70, effect = { add = { gust_soft = 0.2 } } },
        { short = "You see further in fog", price = 160, effect = { add = { gust_soft = 0.3 }, mul = { fog_sight = 1.2 } } },
      },
    },
    {
      id = "snow_horn", name = "Snow Horn", counters = "slides", opens = "avalanche", icon = "horn",
      what = "Slides warn earlier.", base = "You hear slides coming sooner.",
      desc = "A long horn that carries across the slopes.", hint = "Best on avalanche slopes.",
      levels = {
        { short = "Earlier warning", price = 80, effect = { add = { av_warn_extra = 1 } } },
        { short = "Much earlier warning", price = 190, effect = { add = { av_warn_extra = 2 } } },
      },
    },
  },
  dangers = {
    hollow = {},
    wolf_pass = { "wolves" },
    frozen_lake = { "ice" },
    whiteout = { "wind" },
    mine = { "dark" },
    avalanche = { "slides" },
    harbour = { "wind", "ice" },
    long_night = { "dark", "wolves", "slides" },
    ember_peak = { "wind" },
    endless = { "wolves", "wind" },
  },
  losses = {
    wolves = { "bitten", "raids" },
    ice = { "plunges" },
    dark = { "lantern_out" },
    wind = { "storm_freezes" },
    slides = { "buried" },
  },
}
