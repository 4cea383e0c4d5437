-- The Hearth: the shop of head starts, tools, coats, auras and hats.
local function none() return {} end
return {
  title = "The Hearth",
  tabs = {
    { name = "Head starts", icon = "fire", short = "Starts" },
    { name = "Tools", icon = "kit" },
    { name = "Coats", icon = "coat" },
    { name = "Auras", icon = "aura" },
    { name = "Hats", icon = "hat" },
  },
  items = none, info = none, card = none, sheet = none, buy = none,
}
