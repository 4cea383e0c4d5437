-- The hearth meta game: head starts bought with embers, how their prices grow, the embers runs
-- pay, the daily and comeback gifts and the free embers.
return {
  head_starts = {
    { id = "logs", name = "Stacked Logs", levels = 5, price = 40, value = { first = 4, per_level = 3 },
      run = { set = "start_pile" }, text = "Start each run with logs on the pile.", short = "Start with logs" },
    { id = "coat", name = "Warm Coat", levels = 5, price = 50, value = { first = 5, per_level = 5 },
      run = { less = "cold_mul" }, text = "The cold bites less.", short = "Less cold" },
    { id = "axe", name = "Sharp Axe", levels = 5, price = 50, value = { first = 5, per_level = 5 },
      run = { faster = "chop_mul" }, text = "Trees fall faster.", short = "Faster chopping" },
    { id = "coals", name = "Slow Coals", levels = 5, price = 60, value = { first = 4, per_level = 4 },
      run = { less = "burn_mul" }, text = "The furnace burns slower.", short = "Slower burn" },
    { id = "boots", name = "Fleet Boots", levels = 4, price = 70, value = { first = 4, per_level = 3 },
      run = { faster = "speed_mul" }, text = "Walk faster through the snow.", short = "Faster feet" },
  },
  price_growth = 1.6,
  price_step = 5,
  embers = {
    chapter = { night = 2, rescue = 3, game = 2, win = 20, goal = 5 },
    endless = { night = 3, rescue = 2, game = 2, win = 0, goal = 4 },
  },
  daily = { base = 10, per_day = 5, max_days = 7 },
  comeback = { 20, 30, 50 },
  free_embers = { per_day = 3, embers = 15 },
}
