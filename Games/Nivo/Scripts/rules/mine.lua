-- The rules of mine.
return {
  params = { trees = 300, burn = 1, cold = 1, regrow = 1, lantern = true, coal = true, torches = true },
}
