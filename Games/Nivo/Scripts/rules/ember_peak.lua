-- Ember Peak: the volcano throws stones; rules/eruptions.lua aims them.
return {
  params = { trees = 300, burn = 1.1, cold = 0.9, regrow = 1, volcano = true, survivors = 16 },
  uses = { "eruptions" },
  setup = function(run)
    run.eruption_timer = 60 + run.random() * 60
  end,
}
