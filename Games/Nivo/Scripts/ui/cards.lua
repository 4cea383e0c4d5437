-- The cards shown over the camp. Small stand-ins: each card gives a title and its buttons.
local function card(title, ...)
  local buttons = { ... }
  return function() return { title = title, buttons = buttons } end
end

return {
  intro = card("Hollowmere", "introGo"),
  coach = card("Keep the fire", "coachGo"),
  finale = card("Spring at last", "next"),
  pause = card("Paused", "resume", "beCamp"),
  boat = card("A boat at the pier", "take", "leave"),
  dawn = card("Dawn", "next"),
  remind = card("Reminders", "yes", "no"),
  setKeep = card("Keep this setting?", "yes", "no"),
  adend = card("Thanks for watching", "next"),
  credits = card("Credits", "back"),
  setReset = card("Reset progress?", "yes", "no"),
  out = card("The fire is out", "relight", "beCamp"),
  adbreak = card("A short break", "next"),
  bonusEnd = card("Rescue over", "beMain", "beAlt", "beRetry", "beCamp"),
  ["end"] = card("Winter is over", "next"),
  kept = card("Kept", "next"),
  styles = {
    hint = { weight = 400, px = 14, color = "muted" },
    title = { weight = 800, px = 28, spacing = 0.5, line = 32, color = "ink" },
    eyebrow = { weight = 600, px = 12, spacing = 1.5, color = "accent" },
    goal = { weight = 600, px = 16, line = 20, color = "ink" },
  },
  icons = {},
}
