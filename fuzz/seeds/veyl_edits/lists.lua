return {
  key = "street",
  props = { { pos = { 1, 0, 2 }, scale = 2, rot = 90, tag = "booth_cradle", model = "m" }, 5 },
  npcs = { { kind = "trench", pos = { 7, 0.14, -6 } } },
  triggers = { { target = 9, entry = "from_street" } },
  lights = 3,
}
