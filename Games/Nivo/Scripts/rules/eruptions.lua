-- How the volcano erupts: how many stones, where each lands and when the next eruption comes.
return {
  erupt = function(run)
    return 3 + math.floor(run.random() * 3)
  end,
  next_eruption = function(run)
    return 90 + run.random() * 60
  end,
  stone = function(run)
    local a = run.random() * 2 * math.pi
    local r = 200 + run.random() * 500
    return math.cos(a) * r, math.sin(a) * r
  end,
}
