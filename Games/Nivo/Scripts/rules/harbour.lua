-- The rules of harbour.
return {
  params = { trees = 300, burn = 1, cold = 1, regrow = 1, lighthouse = true },
}
