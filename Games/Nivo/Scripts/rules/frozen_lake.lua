-- The rules of frozen_lake.
return {
  params = { trees = 300, burn = 1, cold = 1, regrow = 1, lake = true },
}
