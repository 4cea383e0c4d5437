-- The rules of wolf_pass.
return {
  params = { trees = 300, burn = 1, cold = 1, regrow = 1, wolves = true },
}
