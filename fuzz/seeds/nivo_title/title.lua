return { play = "Play", tagline = "Warm", endless = { label = "Endless", badge = "Night 2" },
         tiles = { { id = "hearth", label = "Hearth", icon = "ember", ink = "terra", sub = "3 embers", hot = true } } }
