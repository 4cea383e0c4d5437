-- Cosmetic looks in six categories. The first look of each is free; only coats and auras can be
-- earned, everything else has a price in embers. Colours are "#RRGGBB".
return {
  coats = {
    { id = "red", name = "Red Wool", price = 0, coat = "#B83A2E", hat = "#F2EEE6", pat = "#7E231B" },
    { id = "blue", name = "Lake Blue", price = 60, coat = "#2F6DA8", hat = "#E9EEF4", pat = "#1D4670",
      pattern = "stripes", tier = "patterned" },
    { id = "moss", name = "Moss Plaid", price = 90, coat = "#4D7A3A", hat = "#E2D7B8", pat = "#2C4A20",
      pattern = "plaid", tier = "patterned" },
    { id = "nordic", name = "Nordic Knit", earn = { stars = 12 }, coat = "#E8E2D4", hat = "#B83A2E", pat = "#B83A2E",
      pattern = "nordic", tier = "patterned", desc = "Knitted through a long winter." },
    { id = "aurora", name = "Aurora", earn = { stat = "long_night", goal = 1 }, coat = "#2A3F6B", hat = "#7FE0C6",
      pat = "#7FE0C6", pattern = "aurora", tier = "animated", desc = "Win The Long Night." },
    { id = "ember", name = "Ember Weave", earn = { ads = 3 }, coat = "#6B2A1A", hat = "#F0A040", pat = "#F0A040",
      pattern = "ember", tier = "animated" },
  },
  auras = {
    { id = "none", name = "No Aura", price = 0, layers = {} },
    { id = "warm_glow", name = "Warm Glow", price = 80, desc = "A soft ring of firelight.",
      layers = {
        { kind = "glow", color = "#F6D27A" },
        { kind = "ground", style = "dashed", color = "#F0A040", color2 = "#FFE2A0" },
      } },
    { id = "snowfall", name = "Snowfall", earn = { frost = 5 },
      layers = {
        { kind = "fall", color = "#FFFFFF", alpha = 0.8 },
        { kind = "halo", color = "#CFE8FF" },
      } },
    { id = "fireflies", name = "Fireflies", earn = { stat = "rescued", goal = 50 },
      layers = {
        { kind = "orbit", shape = "firefly", color = "#E8F070", count = 8, blink = 0.5, light = true },
        { kind = "rise", shape = "spark", color = "#F0C040", front = true },
        { kind = "rays", color = "#FFF4C0", light = false, tilt = 0.2 },
      } },
  },
  hats = {
    { id = "beanie", name = "Beanie", price = 0 },
    { id = "fur_cap", name = "Fur Cap", price = 40 },
    { id = "bobble", name = "Bobble Hat", price = 55 },
  },
  fires = {
    { id = "hearth", name = "Hearth Fire", price = 0, core = "#FFF2B0", mid = "#F6A13A", tip = "#C8401E" },
    { id = "blue", name = "Blue Flame", price = 120, core = "#E8F6FF", mid = "#6AB8F0", tip = "#2A5AC8" },
  },
  cabins = {
    { id = "pine", name = "Pine Cabin", price = 0, wall = "#8A5A34", plank = "#6E4526", post = "#4A2E18", door = "#3A2414" },
    { id = "birch", name = "Birch Cabin", price = 100, wall = "#D8CDB8", plank = "#B8AA90", post = "#6E6250", door = "#4A3A2A" },
  },
  banners = {
    { id = "camp", name = "Camp Banner", price = 0, cloth = "#B83A2E", trim = "#F2D27A" },
    { id = "frost", name = "Frost Banner", price = 70, cloth = "#2F6DA8", trim = "#E9EEF4" },
  },
}
