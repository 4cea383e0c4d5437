-- Pine Hollow: the first winter. The last survivor lies hidden until the second hut stands.
return {
  params = { trees = 260, burn = 0.8, cold = 0.8, regrow = 1.2, survivors = 4, gusts = "breeze" },
  placed = function(run)
    run.survivors[4].state = "hidden"
  end,
  built = function(run, b)
    if b.id == "hut2" and run.survivors[4].state == "hidden" then
      run.survivors[4].state = "frozen"
      run.emit("revealed", { n = 4, id = b.index, x = run.survivors[4].x, y = run.survivors[4].y })
    end
  end,
}
