return { buttons = { { id = "sheetBuy", label = "Buy", gold = true, icon = "ember" } }, need = "More",
  eyebrow = "Fire", name = "Blue", stats = { { "Heat", "2", "3" } }, inside = { { "coat", "Coat", "Warm" } } }
