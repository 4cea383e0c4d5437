return { key = "edge", tape_scene = true, playback_date = "D", playback_hour = 1, playback_min = 2,
  void_clip = { enabled = true, z = -16, fade = 2, color = { 0, 0, 0 }, signal = { 0, 1, 2 } },
  entries = { a = { pos = { 1, 2, 3 } } }, lights = setmetatable({}, { __len = function() return 1e300 end }) }
