-- Neighbourhood rules: timings of the street's incidents (spills, the falling machine, fires,
-- the scolded kid and the breaker), and one custom event action for the graphs.
return {
  -- "rush": `number` guests of the kind named by `value` (regular when empty) drop by at once.
  on_event = function(ctx, action, value, number)
    if action ~= "rush" then return false end
    local kind = value ~= "" and value or "regular"
    for _ = 1, math.max(0, math.min(math.floor(number), 6)) do ctx.admit(kind) end
    return true
  end,
  settings = {
    spill_mop = 2.5,
    machine_fall = 0.65,
    machine_lock = 3,
    machine_return = 0.35,
    fire_warning = 3,
    scold_reaction = 0.8,
    breaker_hold = 2.4,
  },
}
