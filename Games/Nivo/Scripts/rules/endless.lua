-- Endless: the infinite valley, whose winter slows after night 10.
return {
  params = { trees = 320, burn = 0.45, cold = 1, regrow = 1, wolves = true, infinite = true,
             grow_until = 10, grow_after = 0.5 },
}
