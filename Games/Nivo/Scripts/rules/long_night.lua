-- The rules of long_night.
return {
  params = { trees = 300, burn = 1, cold = 1, regrow = 1, no_day = true, torches = true },
}
