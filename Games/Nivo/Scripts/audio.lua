-- The winter game's sound cues, its four ambient beds, the cues that echo in the mine's cave,
-- how often a cue may sound and the music level. Every name has Audio/<name>_0.wav.
return {
  cues = {
    -- rescue games
    "pin_pull", "sizzle", "ember_heat", "gate_good", "gate_bad", "ball_hit", "wall_hit", "wall_smash",
    "bonus_fail", "nivo", "dig", "splash", "kindle", "pick", "ui_tap", "crack", "win", "dawn",
    -- the camp
    "chop", "feed", "give", "home", "respawn", "relit", "pad_log", "build_pack", "build_furnace",
    "build_wood", "freeze", "gust", "fire_low", "fire_out",
    -- meta
    "trophy", "boon", "victory",
  },
  beds = { "wind", "fire", "cave", "sea" },
  cave = { "chop", "dig", "pick", "crack" },
  limits = {
    chop = { voices = 3, gap = 0.08 },
    ui_tap = { voices = 2, gap = 0.05 },
    gust = { voices = 1, gap = 2 },
    fire_low = { voices = 1, gap = 4 },
  },
  default_limit = { voices = 4, gap = 0.03 },
  music_level = 0.8,
}
