-- The cards shown over the camp. Each entry is a function of the view table v and returns
-- { items = {...}, buttons = {...}, tighter, recaps, side }. The view may lack any part, so
-- every read goes through `part`.
local function part(v, name)
  local t = v and v[name]
  if type(t) == "table" then return t end
  return {}
end

local function tight(v)
  return (part(v, "card").level or 0)
end

local function button(id, label, extra)
  local b = { id = id, label = label }
  if extra then for k, value in pairs(extra) do b[k] = value end end
  return b
end

local cards = {}

cards.intro = function(v)
  local run = part(v, "run")
  local items = {
    { mark = true },
    { text = "The lake has frozen and the valley is dark. Keep one fire alive until spring.", style = "body" },
  }
  if tight(v) < 2 then
    items[#items + 1] = { goal = "Carry wood to the fire before the first night.", icon = "flag" }
  end
  return {
    tighter = true,
    items = items,
    buttons = { button("introGo", "Light the fire", { primary = true, icon = "play" }) },
  }
end

cards.coach = function(v)
  local run = part(v, "run")
  return {
    tighter = true,
    items = {
      { feature = "log" },
      { title = "Keep the fire fed" },
      { text = "Chop trees, bring the logs home and drop them by the fire.", style = "body" },
    },
    buttons = { button("coachGo", "Got it", { primary = true, icon = "check" }) },
  }
end

cards.finale = function(v)
  return {
    tighter = true,
    items = {
      { art = 7 },
      { eyebrow = "THE LAST WINTER" },
      { title = "Spring at last" },
      { text = "The ice breaks on the lake. Everyone you sheltered walks out into the sun.", style = "body" },
    },
    buttons = { button("finaleGo", "Back to the camp", { primary = true, icon = "home" }) },
  }
end

cards.pause = function(v)
  local s = part(v, "settings")
  return {
    items = {
      { eyebrow = "PAUSED" },
      { title = "Catch your breath" },
    },
    buttons = {
      button("resume", "Resume", { primary = true, icon = "play" }),
      button("sound", "Sound", { half = true, icon = "speaker" }),
      button("amb", "Wind", { half = true, icon = "gale" }),
      button("restart", "Restart", { half = true, icon = "restart" }),
      button("quit", "Quit", { half = true, icon = "home" }),
    },
  }
end

cards.boat = function(v)
  return {
    tighter = true,
    items = {
      { feature = "wave" },
      { title = "A boat at the pier" },
      { text = "The boatman can carry one load across the ice. Choose what comes ashore.", style = "body" },
    },
    buttons = {
      button("boat:logs", "Logs", { icon = "log", row = "boat" }),
      button("boat:survivor", "A survivor", { icon = "person", row = "boat" }),
      button("boat:tools", "Tools", { icon = "axe", row = "boat" }),
    },
  }
end

cards.dawn = function(v)
  local run = part(v, "run")
  local offer = type(run.offer) == "table" and run.offer or {}
  local buttons = {}
  for i = 1, 3 do
    local o = offer[i]
    local label = type(o) == "table" and o.name or type(o) == "string" and o or ("Gift " .. i)
    buttons[#buttons + 1] = button("boon:" .. i, label, { primary = i == 1 })
  end
  return {
    tighter = true,
    items = {
      { feature = "sun" },
      { title = "Dawn" },
      { text = "The night is over. Pick one gift for the day ahead.", style = "body" },
    },
    buttons = buttons,
  }
end

cards.remind = function(v)
  return {
    items = {
      { feature = "bell" },
      { title = "A reminder?" },
      { text = "We can tell you when your free embers are ready.", style = "body" },
    },
    buttons = {
      button("remindYes", "Remind me", { primary = true, half = true }),
      button("remindNo", "Not now", { half = true }),
    },
  }
end

cards.setKeep = function(v)
  local s = part(v, "settings")
  local left = tonumber(s.keep_left) or 10
  return {
    items = {
      { feature = "screen" },
      { title = "Keep this display?" },
      { text = string.format("The old display comes back in %d s.", math.max(0, math.ceil(left))), style = "hint" },
    },
    buttons = {
      button("keepVideo", "Keep", { primary = true, half = true, icon = "check" }),
      button("revertVideo", "Go back", { half = true, icon = "back" }),
    },
  }
end

cards.adend = function(v)
  return {
    items = {
      { feature = "gift" },
      { title = "Thanks for watching" },
      { text = "Your reward is in the camp.", style = "body" },
    },
    buttons = { button("adendGo", "Back to the camp", { primary = true }) },
  }
end

cards.credits = function(v)
  return {
    tighter = true,
    items = {
      { mark = true },
      { text = "Made by a small team that loves long winters.", style = "body" },
      { text = "Fonts: Open Sans (SIL Open Font License).", style = "hint" },
    },
    buttons = {
      button("creditsBack", "Back", { half = true, icon = "back" }),
      button("rate", "Rate the game", { half = true, icon = "star" }),
    },
  }
end

cards.setReset = function(v)
  return {
    items = {
      { feature = "restart" },
      { title = "Reset settings?" },
      { text = "Sound, view and controls go back to how they came. Your progress stays.", style = "body" },
    },
    buttons = {
      button("resetYes", "Reset", { accent = true, half = true }),
      button("resetNo", "Keep it", { primary = true, half = true }),
    },
  }
end

cards.out = function(v)
  local run = part(v, "run")
  local buttons = {}
  if not run.relight_used then
    buttons[#buttons + 1] = button("relight", "Relight the fire", { primary = true, icon = "torch" })
  end
  buttons[#buttons + 1] = button("outEnd", "End the run", { icon = "flag" })
  return {
    tighter = true,
    items = {
      { feature = "snow" },
      { title = "The fire is out" },
      { text = "The cold closes in. One spark may still catch.", style = "body" },
    },
    buttons = buttons,
  }
end

cards.adbreak = function(v)
  local ad = part(v, "ad")
  return {
    items = {
      { feature = "gift" },
      { title = "A short break" },
      { text = "Watch a short film for a reward.", style = "body" },
    },
    buttons = {
      button("adCollect", "Collect", { primary = true, half = true, disabled = ad.ready == false }),
      button("adSkip", "Skip", { half = true }),
    },
  }
end

cards.bonusEnd = function(v)
  local b = part(v, "bonus")
  local items = {
    { eyebrow = "RESCUE" },
    { title = b.success and "Rescued!" or "Rescue over" },
  }
  if type(b.msg) == "string" and b.msg ~= "" then items[#items + 1] = { text = b.msg, style = "body" } end
  local buttons
  if b.success or (tonumber(b.surv) or -1) < 0 then
    buttons = {
      button("beMain", "Back to the camp", { primary = true, icon = "home" }),
      button("beRetry", "Play it again", { half = true, icon = "restart" }),
      button("beCamp", "Leave", { half = true }),
    }
  else
    -- A survivor still frozen: try again with more logs, free them after an ad, or leave them.
    buttons = {
      button("beMain", "Try again", { primary = true, icon = "restart" }),
      button("beAlt", "Free them now", { half = true, icon = "play" }),
      button("beCamp", "Leave them", { half = true, icon = "home" }),
    }
  end
  return { tighter = true, items = items, buttons = buttons }
end

cards["end"] = function(v)
  local r = part(v, "result")
  local run = part(v, "run")
  local items = {
    { eyebrow = r.win and "WINTER SURVIVED" or "THE FIRE WENT OUT" },
    { title = r.win and "You saw the spring" or "Winter won this time" },
    {
      stars = { "Survive", "Save all", "No frost" },
      earned = tonumber(r.stars) or 0,
      new = math.max(0, (tonumber(r.stars) or 0) - (tonumber(r.stars_before) or 0)),
    },
  }
  -- The trophies this run earned, shown here in place of their toasts.
  local earned = type(run.trophies) == "table" and run.trophies or {}
  if #earned > 0 and tight(v) < 4 then
    local rows = {}
    for i = 1, math.min(3, #earned) do
      local e = type(earned[i]) == "table" and earned[i] or {}
      rows[#rows + 1] = {
        title = tostring(e.title or "Trophy"),
        kind = type(e.sub) == "string" and e.sub ~= "" and e.sub or "trophy",
        tier = math.max(0, math.min(3, math.floor(tonumber(e.tier) or 0))),
        icon = type(e.icon) == "string" and e.icon ~= "" and e.icon or "trophy",
      }
    end
    items[#items + 1] = { recap = { eyebrow = "EARNED THIS RUN", rows = rows, more = #earned > 3 and ("+" .. (#earned - 3) .. " more") or nil } }
  end
  local buttons = {}
  -- next_chapter 9: every open chapter is won, there is no next one.
  local nextChapter = tonumber(part(v, "save").next_chapter)
  if nextChapter == nil or nextChapter < 9 then
    buttons[#buttons + 1] = button("next", r.win and "Next chapter" or "Try again", { primary = true, icon = "play" })
  end
  buttons[#buttons + 1] = button("again", "Play again", { half = true, icon = "restart" })
  buttons[#buttons + 1] = button("endTitle", "Title", { half = true, icon = "home" })
  if not r.doubled then
    buttons[#buttons + 1] = button("double", "Double the embers", { gold = true, icon = "ember" })
  end
  return { tighter = true, recaps = true, items = items, buttons = buttons }
end

cards.kept = function(v)
  return {
    items = {
      { feature = "house" },
      { title = "A camp is waiting" },
      { text = "You left a run unfinished. Carry on where you stopped?", style = "body" },
    },
    buttons = {
      button("keptGo", "Carry on", { primary = true, icon = "play" }),
      button("keptNew", "Start again", { half = true }),
      button("keptBack", "Back", { half = true, icon = "back" }),
    },
  }
end

cards.kitPick = function(v)
  local kit = {}
  local slot = tonumber(kit.slot) or 0
  local tools = type(kit.tools) == "table" and kit.tools or { "axe", "coat", "cleats", "lantern", "horn" }
  local buttons = {}
  for i, tool in ipairs(tools) do
    local name = type(tool) == "table" and tool.name or tostring(tool)
    buttons[#buttons + 1] = button("kit:" .. slot .. ":" .. (i - 1), name, { half = true })
  end
  buttons[#buttons + 1] = button("kitBack", "Back", { icon = "back" })
  return {
    tighter = true,
    items = { { title = "Pick a tool" }, { text = "It goes into your kit for the next run.", style = "hint" } },
    buttons = buttons,
  }
end

cards.no_ad = function(v)
  return {
    items = { { title = "Nothing to show" }, { text = "There is no film to watch right now.", style = "body" } },
    buttons = { button("noAdBack", "Back", { primary = true }) },
  }
end

cards.spring = function(v)
  return {
    items = {
      { feature = "sprout" },
      { title = "Spring" },
      { text = "The thaw has come. Rest a moment before the next winter.", style = "body" },
    },
    buttons = { button("resume", "Carry on", { primary = true, icon = "play" }) },
  }
end

cards.styles = {
  hint = { weight = 400, px = 14, line = 20, color = "muted" },
  body = { weight = 600, px = 15, line = 21, color = "muted" },
  title = { weight = 800, px = 26, line = 31, color = "ink" },
  eyebrow = { weight = 800, px = 11.5, spacing = 0.92, color = "ice" },
  goal = { weight = 600, px = 15, line = 20, color = "ink" },
}

cards.icons = {}

return cards
