return { { id = "volume", label = "Volume", value = "60%" }, { id = "vsync", label = "Vertical sync", kind = "switch", value = "On" },
  { id = "apply", label = "Apply", kind = "primary", enabled = false }, { id = "n", label = "A note", kind = "note" } }
