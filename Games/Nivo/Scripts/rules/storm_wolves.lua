-- The Bold Wolves storm: one more wolf joins the pack each night.
return {
  night = function(run)
    run.wolf_pack = run.wolf_pack + 1
  end,
}
