return { play = "Play", tiles = { { id = "a", label = "A", icon = "nope", ink = "#12345" } } }
