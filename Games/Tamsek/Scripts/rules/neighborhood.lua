-- Neighbourhood rules: timings of the street's incidents (spills, the falling machine, fires,
-- the scolded kid and the breaker).
return {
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
