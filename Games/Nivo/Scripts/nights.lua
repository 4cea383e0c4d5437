-- What a night can hold: how rare each boon is, the goals a night can set, the boons offered at
-- dawn and the hardships a run can carry.
local function fires_lit(run)
  local n = 0
  for _, b in ipairs(run.buildings or {}) do
    if (b.fuel or 0) > 0 then n = n + 1 end
  end
  return n
end

return {
  rarities = {
    { id = "common", name = "Common", weight = 60 },
    { id = "rare", name = "Rare", weight = 30 },
    { id = "epic", name = "Epic", weight = 10 },
  },
  goals = {
    { id = "feed_logs", kind = "reach", icon = "furnace", bot = "feed", weight = 3,
      text = "Feed the furnace tonight", chip = "Feed",
      target = function(run) return 6 + run.night * 2 end,
      count = function(run) return run.counters and run.counters.fed or 0 end },
    { id = "stock_pile", kind = "hold", icon = "pack", bot = "stock", weight = 2,
      text = "Have logs on the pile at dawn", chip = "Pile",
      target = function(run) return 4 + run.night end,
      count = function(run) return run.pile end, from = 2 },
    { id = "keep_lit", kind = "hold", icon = "torch", bot = "fires", weight = 1,
      text = "Keep the torches lit", chip = "Torches",
      target = function() return 2 end, count = fires_lit,
      fits = function(run) return run.params and run.params.torches end, twists = { "dark" }, from = 2 },
    { id = "no_freeze", kind = "keep", icon = "hut", bot = "warm", weight = 1,
      text = "Nobody freezes tonight", chip = "Warm",
      target = function() return 0 end,
      count = function(run) return run.counters and run.counters.frozen or 0 end, twists = { "wolves", "whiteout" } },
  },
  boons = {
    { id = "sharp_axe", name = "Sharp Axe", text = "Chop faster.", rarity = "common", icon = "axe",
      effect = { mul = { chop_mul = 0.85 } }, max = 3 },
    { id = "thick_coat", name = "Thick Coat", text = "The cold bites less.", rarity = "common", icon = "coat",
      effect = { mul = { cold_mul = 0.9 } }, max = 3 },
    { id = "slow_embers", name = "Slow Embers", text = "The furnace burns slower.", rarity = "rare", icon = "fire",
      effect = { mul = { burn_mul = 0.9 } } },
    { id = "tool_care", name = "Tool Care", text = "Your tool works better.", rarity = "rare", icon = "kit",
      tools = {
        torch_staff = { add = { wolf_shy = 0.1 } },
        ice_spikes = { mul = { ice_wear = 0.9 } },
        oil_lamp = { mul = { lantern_mul = 0.9 } },
        wind_cloak = { mul = { gust_soft = 0.9 } },
        snow_horn = { add = { av_warn_extra = 1 } },
      } },
    { id = "log_gift", name = "Log Gift", text = "Ten logs land on the pile.", rarity = "epic", icon = "pack",
      apply = function(run) run.pile = run.pile + 10 end },
  },
  hardships = {
    { id = "cold_snap", name = "Cold Snap", text = "Tonight the cold bites harder.",
      effect = { mul = { cold_mul = 1.15 } }, twists = { "whiteout" } },
    { id = "damp_logs", name = "Damp Logs", text = "Wet logs burn faster.",
      effect = { mul = { burn_mul = 1.1 } } },
    { storm = "bitter_cold" },
    { storm = "hungry_fire" },
    { storm = "thin_trees" },
    { storm = "short_days" },
    { storm = "deep_snow" },
    { storm = "bold_wolves", twists = { "wolves" } },
  },
}
