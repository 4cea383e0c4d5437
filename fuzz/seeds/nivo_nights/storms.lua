-- The weekly storm: after how many story chapters it opens, the ladder of its rewards (one rung
-- per story chapter), and the mods a storm is made of. A storm brings two hardships that fit its
-- chapter; each boon may undo one hardship.
return {
  opens_after = 2,
  rewards = { 120, 140, 160, 180, 200, 220, 240, 260 },
  mods = {
    { id = "bitter_cold", name = "Bitter Cold", text = "The cold bites harder.",
      effect = { mul = { cold_mul = 1.25 } } },
    { id = "hungry_fire", name = "Hungry Fire", text = "The furnace eats logs faster.",
      effect = { mul = { burn_mul = 1.2 } } },
    { id = "thin_trees", name = "Thin Trees", text = "Each tree gives one log less.",
      effect = { add = { tree_logs = -1 } } },
    { id = "short_days", name = "Short Days", text = "Daylight is gone sooner.",
      effect = { mul = { day_mul = 0.8 } } },
    { id = "deep_snow", name = "Deep Snow", text = "Walking is slow in the drifts.",
      effect = { mul = { speed_mul = 0.9 } }, except = { "long_night" } },
    { id = "bold_wolves", name = "Bold Wolves", text = "Wolves come closer to the light.",
      effect = { mul = { wolf_sight = 1.3 } }, only = { "wolf_pass" }, rules = "storm_wolves" },
    { id = "warm_coats", name = "Warm Coats", text = "Spare coats soften the cold.", boon = true,
      effect = { mul = { cold_mul = 0.85 } }, undoes = "bitter_cold" },
    { id = "dry_wood", name = "Dry Wood", text = "Dry logs burn slower.", boon = true,
      effect = { mul = { burn_mul = 0.85 } }, undoes = "hungry_fire" },
    { id = "full_pile", name = "Full Pile", text = "The pile starts with logs.", boon = true,
      effect = { add = { start_pile = 10 } } },
  },
}
