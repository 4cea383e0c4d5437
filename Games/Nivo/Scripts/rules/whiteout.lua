-- The rules of whiteout.
return {
  params = { trees = 300, burn = 1, cold = 1, regrow = 1, fog = true, gusts = "squall" },
}
