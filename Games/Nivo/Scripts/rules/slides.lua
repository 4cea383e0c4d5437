-- Which lane the next avalanche takes, and when the one after it comes.
return {
  slide = function(run)
    return math.floor(run.random() * run.lanes) + 1
  end,
  next_slide = function(run)
    return 40 + run.random() * 30
  end,
}
