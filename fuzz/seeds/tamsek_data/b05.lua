-- Breakfast rush
return {
  id = "b05",
  name = "Breakfast rush",
  restaurant = "breakfast",
  seed = 52520,
  recipes = { "tea", "ful_sandwich", "taameya_sandwich" },
  customer_types = { "regular", "student", "office", "scarf" },
  brief = "The whole breakfast menu, and a rush at the half.",
  intro = { "A crowd comes at once halfway through the day." },
  profiles = {
    [1] = {
      layout = "breakfast",
      max_orders = 3,
      max_items = 2,
      arrival_scale = 1.0,
      patience_scale = 1.0,
      revenue1 = 20,
      revenue2 = 40,
      revenue3 = 60,
    },
    [2] = {
      layout = "breakfast",
      max_orders = 3,
      max_items = 2,
      arrival_scale = 1.2,
      patience_scale = 1.0,
      revenue1 = 30,
      revenue2 = 55,
      revenue3 = 80,
    },
    [4] = {
      layout = "breakfast",
      max_orders = 5,
      max_items = 3,
      arrival_scale = 1.8,
      patience_scale = 1.0,
      revenue1 = 50,
      revenue2 = 90,
      revenue3 = 130,
    },
  },
  waves = {
    {
      start_seconds = 5,
      interval_seconds = 16,
      customer_weights = { regular = 3, student = 1, office = 1, scarf = 1 },
    },
  },
  events = {
    {
      type = "rush",
      at_seconds = 120,
      warn_seconds = 10,
      customers = { "regular", "student", "regular" },
      gaps = { 2, 2 },
    },
  },
}
