-- The guests who come to order.
return {
  customers = {
    { id = "regular", name = "Neighbour", look = "neighborhood", patience = 60, tip = 1, payout = 1,
      min_items = 1, max_items = 2, mod_chance = 0.3 },
    { id = "rider", name = "Delivery rider", look = "rider", patience = 45, tip = 0.5, payout = 1,
      min_items = 1, max_items = 2, mod_chance = 0.2, packaged = true, tint = { 0.95, 0.55, 0.15 } },
    { id = "office", name = "Office worker", look = "office", patience = 50, tip = 1.2, payout = 1,
      min_items = 1, max_items = 2, mod_chance = 0.4, tint = { 0.35, 0.45, 0.70 } },
    { id = "elder", name = "Old friend", look = "elder", patience = 80, tip = 1.5, payout = 1,
      min_items = 1, max_items = 1, mod_chance = 0.1, tint = { 0.55, 0.50, 0.45 } },
    { id = "student", name = "Student", look = "student", patience = 55, tip = 0.5, payout = 0.9,
      min_items = 1, max_items = 2, mod_chance = 0.2, tint = { 0.40, 0.70, 0.55 } },
    { id = "scarf", name = "Football fan", look = "scarf", patience = 65, tip = 1, payout = 1,
      min_items = 1, max_items = 2, mod_chance = 0.3, tint = { 0.80, 0.15, 0.15 } },
  },
}
