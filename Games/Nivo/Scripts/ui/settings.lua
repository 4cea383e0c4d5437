-- The settings screen: its tabs and rows.
return {
  title = "Settings",
  tabs = {
    { name = "Sound", icon = "sound" },
    { name = "Game", icon = "gear", short = "Game" },
  },
  rows = function() return {} end,
  step = function(row, by) return by end,
}
