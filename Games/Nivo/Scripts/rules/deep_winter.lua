-- Deep Winter: the nights bite from the first one.
return {
  night = function(run)
    if run.night == 1 then run.fuel = run.fuel * 0.9 end
  end,
}
