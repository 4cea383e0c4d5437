-- Long-term goals: four tiers a milestone climbs, seven milestones over the save's counts, the
-- sixteen feats (in the game's fixed order) and the leaderboard names.
return {
  tiers = {
    { name = "Spark", numeral = "I" },
    { name = "Flame", numeral = "II" },
    { name = "Blaze", numeral = "III" },
    { name = "Hearth", numeral = "IV" },
  },
  milestones = {
    { name = "Rescuer", unit = "survivors rescued", counts = "rescued", goals = { 10, 50, 200, 1000 }, rewards = { 20, 50, 120, 300 } },
    { name = "Game Hand", unit = "rescue games won", counts = "games_won", goals = { 5, 25, 100, 500 }, rewards = { 20, 50, 120, 300 } },
    { name = "Builder", unit = "buildings raised", counts = "built", goals = { 20, 100, 400, 2000 }, rewards = { 20, 50, 120, 300 } },
    { name = "Woodcutter", unit = "trees felled", counts = "chopped", goals = { 50, 250, 1000, 5000 }, rewards = { 20, 50, 120, 300 } },
    { name = "Night Watch", unit = "nights survived", counts = "nights", goals = { 10, 50, 200, 1000 }, rewards = { 20, 50, 120, 300 } },
    { name = "Chronicler", unit = "chapters won", counts = "chapters", goals = { 1, 4, 9, 30 }, rewards = { 30, 80, 200, 500 } },
    { name = "Daily Flame", unit = "daily wins", counts = "daily_wins", goals = { 3, 10, 30, 100 }, rewards = { 20, 50, 120, 300 } },
  },
  feats = {
    { id = "warm_hands", name = "Warm Hands", desc = "Win a chapter without anyone freezing.", reward = 30, achievement = "feat_warm_hands" },
    { id = "no_help", name = "On Your Own", desc = "Win a chapter without a head start.", reward = 30, achievement = "feat_no_help" },
    { id = "flawless", name = "Flawless", desc = "Earn every star of a chapter in one run.", reward = 50, achievement = "feat_flawless" },
    { id = "early_spring", name = "Early Spring", desc = "Reach spring before the target day.", reward = 30, achievement = "feat_early_spring" },
    { id = "wolf_proof", name = "Wolf Proof", desc = "Win Wolf Pass without a raid.", reward = 40, achievement = "feat_wolf_proof" },
    { id = "light_feet", name = "Light Feet", desc = "Cross the lake without breaking the ice.", reward = 40, achievement = "feat_light_feet" },
    { id = "never_buried", name = "Never Buried", desc = "Win Avalanche Ridge without being buried.", reward = 40, achievement = "feat_never_buried" },
    { id = "winter_over", name = "Winter Is Over", desc = "Win every story chapter.", reward = 100, achievement = "feat_winter_over" },
    { id = "ember_hunter", name = "Ember Hunter", desc = "Hold a thousand embers at once.", reward = 50, achievement = "feat_ember_hunter" },
    { id = "bath_master", name = "Bath Master", desc = "Win warm baths.", reward = 40, count = 10, achievement = "feat_bath_master" },
    { id = "crowd_surfer", name = "Crowd Surfer", desc = "Bring a full crowd through the gates.", reward = 40, achievement = "feat_crowd_surfer" },
    { id = "pin_pusher", name = "Pin Pusher", desc = "Win pin puzzles.", reward = 40, count = 10, achievement = "feat_pin_pusher" },
    { id = "week_of_warmth", name = "Week of Warmth", desc = "Come back seven days in a row.", reward = 60, achievement = "feat_week_of_warmth" },
    { id = "dressed", name = "Dressed for Snow", desc = "Wear a coat you earned.", reward = 20, achievement = "feat_dressed" },
    { id = "home_sweet", name = "Home Sweet Home", desc = "Build every outline of a camp.", reward = 40, achievement = "feat_home_sweet" },
    { id = "endless10", name = "Long Winter", desc = "Last ten nights in Endless Winter.", reward = 80, achievement = "feat_endless10" },
  },
  leaderboards = { endless = "nivo_endless", stars = "nivo_stars", storms = "nivo_storms" },
}
