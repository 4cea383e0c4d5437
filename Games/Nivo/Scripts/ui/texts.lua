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
    gift = function(perk) return "A gift: " .. tostring(perk) end,
    thanks_logs = function(n) return "Thank you! +" .. tostring(n) .. " logs" end,
    logs_melted = "The logs melted into the ice",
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
  chip = {},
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
