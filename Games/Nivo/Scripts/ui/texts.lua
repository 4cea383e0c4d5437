-- Texts the game shows: banners, objectives, chips, floating numbers, bubbles, world labels,
-- the rescue screens and notices.
return {
  banner = {
    gift = function(perk) return "A gift: " .. tostring(perk) end,
    thanks_logs = function(n) return "Thank you! +" .. tostring(n) .. " logs" end,
    logs_melted = "The logs melted into the ice",
  },
  objective = {},
  chip = {},
  float = {},
  bubble = {},
  world = {},
  rescue = {
    eyebrow = "Rescue",
    reward = function(n) return "+" .. tostring(n) .. " logs" end,
    heat = "Heat",
    pins_hint = "Pull the pins to send the embers down",
    run_hint = "Steer through the gates",
    bath_hint = "Draw a path for the water",
    nails_left = function(n) return tostring(n) .. " left" end,
    nails_hint = "Knock the nails out of the ice",
    nails_pad_act = "Knock",
    nails_pad_move = "Move",
    ice = "Ice",
  },
  notice = {},
}
