-- The look of the harbour town at dusk: sky, sun, fog, toon bands, the town palette, the kite's
-- own colours and the effect and HUD colours. Colours are linear RGB, 0 to 1.
style = {
  sky_painting = "sky_dusk.png",
  booster_art = "booster.png",
  sky_drift = 0.004,
  ring_speed = 90,
  vent_speed = 1.6,

  sky_zenith = { 0.16, 0.22, 0.46 },
  sky_horizon = { 0.96, 0.62, 0.42 },
  cloud_color = { 0.98, 0.80, 0.72 },
  sun_dir = { -0.45, 0.35, 0.82 },
  sun_color = { 1.00, 0.86, 0.66 },
  shadow_bounce = { 0.30, 0.26, 0.42 },
  fog_color = { 0.80, 0.62, 0.58 },
  fog_start = 75,
  fog_end = 240,
  toon_lo = 0.42,
  toon_hi = 0.54,
  shadow_floor = 0.64,
  hero_rim = 0.18,

  -- The town palette: a block's color may name any of these.
  stucco = { 0.90, 0.84, 0.72 },
  stucco_warm = { 0.93, 0.72, 0.52 },
  trim = { 0.96, 0.94, 0.88 },
  roof_red = { 0.70, 0.24, 0.18 },
  roof_blue = { 0.22, 0.34, 0.56 },
  roof_ridge = { 0.38, 0.20, 0.16 },
  cobble = { 0.52, 0.48, 0.44 },
  road = { 0.30, 0.30, 0.32 },
  grass = { 0.36, 0.56, 0.28 },
  awning_orange = { 0.94, 0.52, 0.16 },
  awning_yellow = { 0.96, 0.80, 0.26 },
  awning_teal = { 0.16, 0.62, 0.60 },
  window_dark = { 0.12, 0.14, 0.20 },
  ocean = { 0.10, 0.34, 0.50 },
  pennant_gold = { 0.98, 0.76, 0.20 },
  pennant_blue = { 0.20, 0.40, 0.86 },

  -- The kite, the hero.
  kite = {
    skin = { 0.86, 0.66, 0.52 },
    hair = { 0.16, 0.10, 0.08 },
    hair_shade = { 0.09, 0.06, 0.05 },
    eyes = { 0.20, 0.42, 0.36 },
    goggle_frame = { 0.22, 0.22, 0.26 },
    goggle_lens = { 0.30, 0.86, 0.92 },
    jacket = { 0.94, 0.46, 0.14 },
    cuff = { 0.98, 0.90, 0.74 },
    burgundy = { 0.46, 0.10, 0.16 },
    scarf = { 0.86, 0.16, 0.22 },
    trousers = { 0.18, 0.20, 0.30 },
    armor = { 0.62, 0.66, 0.72 },
    armor_dark = { 0.30, 0.32, 0.38 },
    sole_dark = { 0.10, 0.10, 0.12 },
    cyan_core = { 0.20, 0.95, 1.00 },
  },

  -- Effects.
  vfx_ribbon = { 0.36, 0.90, 1.00 },
  vfx_spark_hi = { 1.00, 0.92, 0.60 },
  vfx_spark_lo = { 1.00, 0.48, 0.16 },
  vfx_dust = { 0.78, 0.70, 0.60 },
  vfx_cyan = { 0.24, 0.92, 1.00 },

  -- HUD.
  hud_gauge = { 0.26, 0.90, 1.00 },
  hud_gauge_lo = { 1.00, 0.34, 0.24 },
  hud_amber = { 1.00, 0.72, 0.20 },
  hud_frame = { 0.08, 0.10, 0.16 },
}
