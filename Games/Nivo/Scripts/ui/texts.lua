-- Texts the game shows: banners, objectives, chips, floating numbers, bubbles, world labels,
-- the rescue screens and notices.
return {
  banner = {
    gift = function(name, text)
      return { title = "A gift: " .. tostring(name), sub = tostring(text or ""), tone = "none", ms = 3200 }
    end,
    thanks_logs = function(logs, embers)
      local sub = ""
      if (embers or 0) > 0 then sub = tostring(embers) .. " embers lit on the way" end
      return { title = "Thank you! +" .. tostring(logs) .. " logs for the pile", sub = sub, tone = "none", ms = 2600 }
    end,
    logs_melted = function(cost, carried)
      return { title = "The " .. tostring(cost) .. " logs melted into the ice",
               sub = "Bring the logs again to try once more (you carry " .. tostring(carried) .. ")",
               tone = "cold", ms = 3200 }
    end,
    storm = "The week's storm is coming",
    endless = "Endless winter: how long can the fire last?",
    deep = "Deep Winter: colder nights, richer embers",
    chapter = "Keep the fire burning until spring",
    chapter_back = "Back at camp where you left it",
    endless_back = "The endless winter goes on",
    boon = "A boon for the camp",
  },
  endless_open = {
    eye = "New",
    title = "Endless winter is open",
    sub = "Survive as many nights as you can",
  },
  no_ad = {
    eye = "No ad",
    title = "No ad right now",
    sub = "Try again in a little while",
    line = "No ad is ready. Try again soon.",
  },
  objective = {},
  chip = {},
  float = {},
  bubble = {},
  world = {},
  rescue = {
    -- kind, survivor, rescue number, survivors, survivor name, the level's own eyebrow
    eyebrow = function(kind, survivor, number, count, name, own)
      if own and own ~= "" then return own end
      if survivor == -2 then return "Daily rescue" end
      if survivor == -3 then return "First rescue" end
      if name and name ~= "" then return "Rescue " .. tostring(number) .. " of " .. tostring(count) .. ": " .. name end
      return "Rescue " .. tostring(number)
    end,
    -- kind, daily, daily embers, streak, gift name or nil, logs, log cap
    reward = function(kind, daily, embers, streak, gift, logs, cap)
      if daily then return "+" .. tostring(embers) .. " embers, day " .. tostring(streak) end
      if gift then return "Gift: " .. tostring(gift) end
      if kind == "run" then return "Up to " .. tostring(cap) .. " logs" end
      return "+" .. tostring(logs) .. " logs"
    end,
    heat = "heat",
    pins_hint = function(focused, pulled)
      if focused then return "Pull the marked pin" end
      if pulled then return "Keep the embers away from the snow" end
      return "Tap a pin to pull it"
    end,
    run_hint = function(pad)
      if pad then return "Steer with the stick" end
      return "Drag or press left and right to steer"
    end,
    bath_hint = function(stuck, flowing, controller, cursor)
      if stuck then return "The water is stuck: dig it a new way" end
      if flowing then return "Lead the water into the tub" end
      if controller then return "Move the ring and hold to dig" end
      return "Draw a channel through the snow"
    end,
    nails_left = function(n)
      if n == 1 then return "1 nail left" end
      return tostring(n) .. " nails left"
    end,
    -- plates off, plates needed, nails left, hint shown, warned, a nail to use
    nails_hint = function(off, need, left, hint, warned, more)
      if warned then return "Not the body! Nail the ice round it" end
      if not more then return "No nails left" end
      if hint then return "Try the marked plate" end
      return "Nail a plate to crack the ice along the lines"
    end,
    nails_pad_act = "Nail",
    nails_pad_move = "Pick a plate",
    ice = "ice off",
  },
  notice = {
    remind_on = "We will remind you when the fire needs you",
    remind_declined = "Reminders stay off",
    remind_blocked = "Notifications are turned off for this game in the system settings",
  },
}
