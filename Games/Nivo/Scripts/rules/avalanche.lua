-- Avalanche Ridge: slides come down the lanes; rules/slides.lua picks them.
return {
  params = { trees = 280, burn = 1, cold = 1.1, regrow = 1, avalanches = true },
  uses = { "slides" },
}
