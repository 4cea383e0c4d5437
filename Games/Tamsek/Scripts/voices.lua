-- The chef's spoken lines: which are on, how long before a line may come again (seconds) and
-- how urgent it is (0 to 3; a higher line pushes a lower one out of a full queue and waits
-- longer before it is dropped).
return {
  chef_enabled = true,
  { id = "chef_open", cooldown = 30, priority = 1 },
  -- Serving happens all the time; a remark on every plate would wear thin.
  { id = "chef_served", cooldown = 20, priority = 0, enabled = false },
  { id = "chef_power", cooldown = 15, priority = 2 },
  { id = "chef_fire", cooldown = 12, priority = 3 },
  { id = "chef_kid", cooldown = 15, priority = 2 },
  { id = "chef_lift", cooldown = 10, priority = 1 },
  { id = "chef_restored", cooldown = 10, priority = 1 },
}
