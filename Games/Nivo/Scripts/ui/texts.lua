-- Texts the game shows: banners, objectives, chips, floating numbers, bubbles, world labels,
-- the rescue screens and notices.
local function round(x) return math.floor(x + 0.5) end

return {
  -- A temperature: "-18 °C", or "-18°" where room is short.
  temp = function(degrees, short)
    local n = round(degrees)
    if short then return n .. "\194\176" end
    return n .. " \194\176C", n .. "\194\176"
  end,
  phase = function(no_day, night, is_night, day)
    if is_night then return "Night " .. tostring(night) end
    return "Day " .. tostring(day)
  end,
  pause = "Paused",
  built = function(name, carry, coal, lantern)
    local line = tostring(name) .. " built"
    if carry and carry > 0 then line = line .. " (carry " .. tostring(carry) .. ")" end
    return line
  end,
  beacon_button = function(state, count)
    if state == "" then return "Place a beacon (" .. tostring(count) .. ")" end
    return tostring(state)
  end,
  hearth_less = "Call a helper back",
  hearth_more = function(here, free) return "Send a helper (" .. tostring(free) .. " free)" end,
  comeback = {
    eye = "Welcome back",
    title = function(n) return "Day " .. tostring(n or 1) .. " of your return" end,
    sub = function(embers) return "+" .. tostring(embers or 0) .. " embers by the fire" end,
  },
  lite_auto = {
    eye = "Lighter effects",
    title = "We turned the effects down",
    sub = "The camp ran slowly; Settings can turn them back up",
  },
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
    -- What the camp's events announce.
    relit = { title = "The fire is burning again", tone = "none", ms = 2600 },
    furnace = { title = "A bigger furnace", sub = "It holds more fuel and warms further", tone = "none", ms = 2800 },
    wall_built = function(all)
      return { title = all and "Every wall stands" or "A wall stands", sub = "Stones break on it", tone = "none", ms = 2600 }
    end,
    lane_closed = function(all)
      return { title = all and "Every slope is fenced" or "A slope is fenced", sub = "Slides stop at the fence", tone = "none", ms = 2600 }
    end,
    lighthouse = { title = "The lighthouse is lit", sub = "Keep it burning at night for the boats", tone = "none", ms = 3000 },
    road = { title = "A road", sub = "Walking is quicker on it", tone = "none", ms = 2200 },
    froze = function(n)
      local sub = ""
      if (n or 0) > 0 then sub = tostring(n) .. " logs dropped in the snow" end
      return { title = "You froze", sub = sub, tone = "cold", ms = 3000 }
    end,
    revealed = function(n, both, name, hidden)
      local sub = ""
      if (hidden or 0) > 0 then sub = tostring(hidden) .. " still hidden" end
      return { title = "Someone is out there", sub = sub, tone = "none", ms = 2800 }
    end,
    gust = { title = "A gust of wind", sub = "The fire burns faster in the wind", tone = "cold", ms = 2600 },
    dusk = { title = "Night is coming", sub = "Fill the fire before dark", tone = "warn", ms = 3000 },
    night = function(n, temp, no_day)
      return { title = "Night " .. tostring(n), sub = tostring(temp), tone = "cold", ms = 3000 }
    end,
    endless_night = function(n, temp, twist, goal, target, hardship)
      return { title = "Night " .. tostring(n), sub = tostring(temp) .. ", " .. tostring(twist), tone = "cold", ms = 3200 }
    end,
    dawn = function(n) return { title = "Day " .. tostring(n), sub = "You made it through the night", tone = "none", ms = 3000 } end,
    endless_dawn = function(n, result, goal, next_hardship)
      local sub = "Another night behind you"
      if result == "met" then sub = "The night's goal was met" elseif result == "missed" then sub = "The night's goal was missed" end
      return { title = "Day " .. tostring(n), sub = sub, tone = "none", ms = 3200 }
    end,
    low = { title = "The fire is low", sub = "Bring logs to the furnace", tone = "warn", ms = 3000 },
    out = { title = "The fire went out", sub = "Only embers are left", tone = "warn", ms = 3200 },
    first_worker = function(no_day)
      return { title = "A helper joined the camp", sub = "Helpers chop and carry on their own", tone = "none", ms = 3000 }
    end,
    wolves = function(flag, no_day)
      return { title = "Wolves!", sub = "Stay near the light", tone = "warn", ms = 3000 }
    end,
    crack = function(n, flag)
      return { title = "The ice is cracking", sub = "Carry less over the lake", tone = "warn", ms = 2600 }
    end,
    plunge = function(n)
      return { title = "You fell through the ice", sub = tostring(n or 0) .. " logs lost", tone = "cold", ms = 3000 }
    end,
    spring = { title = "Spring is here", sub = "The camp made it through the winter", tone = "none", ms = 3600 },
    fire_low = function(name, lantern, coal)
      return { title = "A " .. tostring(name) .. " is burning low", tone = "warn", ms = 2600 }
    end,
    fire_out = function(name, lantern)
      return { title = "A " .. tostring(name) .. " went out", tone = "warn", ms = 2800 }
    end,
    av_warn = function(flag) return { title = "The slopes rumble", sub = "Keep out of the marked lane", tone = "warn", ms = 3000 } end,
    buried = function(n, coal)
      return { title = "Buried in snow", sub = tostring(n or 0) .. (coal and " coal" or " logs") .. " lost", tone = "cold", ms = 3000 }
    end,
    light_out = { title = "A light went out", tone = "warn", ms = 2600 },
    torch_night = function(n) return { title = "The torches lasted the night", sub = tostring(n) .. " nights so far", tone = "none", ms = 2800 } end,
    lantern = { title = "Your lantern is low", sub = "Refill it at the fire", tone = "warn", ms = 2800 },
    raid = { title = "Wolves raided the pile", tone = "warn", ms = 2800 },
    guard = { title = "A wolf guards a camper", sub = "Come close with light to chase it off", tone = "warn", ms = 3200 },
    placed = function(n) return { title = "Beacon placed", sub = tostring(n) .. " burning", tone = "none", ms = 2400 } end,
    boat = function(what, tool) return { title = "The boat brought " .. tostring(what), tone = "none", ms = 2800 } end,
    threat = function(where)
      if where == "slopes" then return { title = "The slopes grow heavy", tone = "warn", ms = 2800 } end
      return { title = "The darkest hour", tone = "warn", ms = 2800 }
    end,
    erupt = function(flag) return { title = "The mountain wakes", sub = "Stones are falling", tone = "warn", ms = 3000 } end,
    scorched = function(n) return { title = "Hit by a stone", sub = tostring(n or 0) .. " logs dropped", tone = "warn", ms = 2800 } end,
    smoulder = function(pile)
      return { title = pile and "The pile is smouldering" or "A building is smouldering", sub = "Put it out before it burns", tone = "warn", ms = 3000 }
    end,
    district_cold = function(n) return { title = tostring(n) .. " hearths are going cold", sub = "Their people need fire", tone = "cold", ms = 3200 } end,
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
  objective = {
    warming = "Warm up by the fire",
    tut_chop = "Chop a tree: walk into it",
    tut_carry = "Carry the logs to the fire",
    tut_build = "Bring logs to the outline to build",
    tut_wood = "Gather more wood",
    tut_nivo = function(f) return "Free the frozen camper" end,
    tut_grab = function(f) return "Pick up the logs" end,
    lead_home = "Lead the camper home to the fire",
    spring = "Hold on: spring is coming",
    avalanche = "Keep clear of the slopes",
    stone = "Watch for falling stones",
    cracking = "The ice is cracking: step back",
    lantern = function(empty) if empty then return "Refill the lantern at the fire" end return "Keep the lantern lit" end,
    fire = function(out) if out then return "Relight the fire" end return "Feed the fire" end,
    newcomer = "Someone new reached the camp",
    feed_fires = function(empty, word, lit, all) return "Keep the fires lit (" .. tostring(lit) .. "/" .. tostring(all) .. ")" end,
    district_cold = function(n) return tostring(n) .. " hearths are going cold" end,
    lighthouse_night = function(n) return "Keep the lighthouse burning: night " .. tostring(n) end,
    lighthouse_dusk = "Light the lighthouse before dark",
    pier = function(coal, n) return "Bring " .. tostring(n) .. (coal and " coal" or " logs") .. " to the pier" end,
    asleep = function(s) return "Night falls in " .. tostring(s) .. " s" end,
    night_rescue = function(s) return "Bring them in before dark: " .. tostring(s) .. " s" end,
    night = function(s) return "Survive the night: " .. tostring(s) .. " s" end,
    rescue = function(n) return tostring(n) .. " campers are still out in the snow" end,
    search = function(n) return "Search the woods: " .. tostring(n) .. " missing" end,
    guarded = function(night) return "Guard the camp" end,
    furnace2 = "Build a bigger furnace",
    tower = "Build the watchtower",
    furnace3 = "Build the great furnace",
    cookhouse = "Build the cookhouse",
    pyre = "Build the pyre",
    keep_burning = "Keep the fire burning",
    finish = function(n) return tostring(n) .. " nights to spring" end,
  },
  chip = {
    -- Tonight's goal: its short name, kind, progress and need; the name alone where room is short.
    goal = function(name, kind, n, need)
      if kind == "keep" then
        return name .. ": " .. (n > 0 and (tostring(n) .. " frozen") or "none frozen"), name
      end
      return name .. " " .. tostring(math.min(n, need)) .. "/" .. tostring(need), name
    end,
  },
  float = {
    bite = function(n) return "-" .. tostring(n) end,
    buried = function(n) return "Buried! -" .. tostring(n) end,
    raid = function(n) return "-" .. tostring(n) .. " logs" end,
    found = "Found!",
    scorched = function(n) return "Scorched -" .. tostring(n) end,
    put_out = "Put out",
    lava = function(n) return "Lava -" .. tostring(n) end,
  },
  bubble = {
    needs_shelter = "I need shelter",
    guard = function(cooling, danger, still) return "On guard" end,
    needs_logs = function(need, cost, partial, coal)
      return tostring(need) .. "/" .. tostring(cost) .. (coal and " coal" or " logs")
    end,
    help = function(cost, still, coal) return "Help me! " .. tostring(cost) .. (coal and " coal" or " logs") end,
  },
  world = {
    feed_me = function(n) return "Feed me (" .. tostring(n) .. ")" end,
    full = "Full",
    out = function(lantern) if lantern then return "Lantern out" end return "Out" end,
    holds = function(h) return "Holds " .. tostring(h) end,
    stick_pad = "Move with the pad",
    stick_fixed = "Fixed stick",
    stick_float = "Floating stick",
  },
  rescue = {
    insta = "Free them now",
    start_over = "Start over",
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
    display_applied = "Display settings applied",
    display_timeout = "The old display settings are back",
    display_restored = "Display settings restored",
    display_saved = "Display settings kept",
    settings_reset = "Settings are back to their defaults",
    free_got = function(embers, left) return "+" .. tostring(embers) .. " embers (" .. tostring(left) .. " left today)" end,
    free_none = "No free embers left today. Come back tomorrow.",
  },
}
