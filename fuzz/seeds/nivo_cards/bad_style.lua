return { items = { { text = "x", style = "bad" } } }
