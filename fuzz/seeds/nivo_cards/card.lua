return { tighter = true, items = { { title = "Hello" }, { stars = { "a", "b", "c" }, earned = 3 },
  { tiles = { { "Nights", "3", ink = "terra" } } }, { recap = { eyebrow = "E", rows = { { title = "T", kind = "k", tier = 1, icon = "star" } } } } },
  buttons = { { id = "go", label = "Go", primary = true, half = true }, { id = "b", label = "B", half = true } } }
