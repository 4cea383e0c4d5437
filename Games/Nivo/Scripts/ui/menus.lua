-- The title, chapters and trophies screens and the toasts.
local function none() return {} end
return {
  back = "Back",
  title = none,
  chapters = { screen = none, card = none },
  trophies = { screen = none, milestone = none, feat = none },
  toasts = { milestone = none, feat = none, eyebrow = none, look = none, growth = none },
}
