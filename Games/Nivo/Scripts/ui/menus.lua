-- The title, chapters and trophies screens and the toasts. Every entry takes the view `v` first;
-- entries that read the save guard for a view that is not bound.
local function none() return {} end
local trophies_data = require("trophies")

local function save_of(v) return v and v.save end

local tier_names = { "Spark", "Flame", "Blaze", "Hearth" }

local function milestone(v, i)
  local m = trophies_data.milestones[i + 1]
  if not m then return { status = "", progress = "" } end
  local s = save_of(v)
  local claimed = s and s.mission_tier(i) or 0
  local stat = s and s.mission_stat(i) or 0
  if claimed >= 4 then
    return { status = "Every tier claimed", progress = stat .. " " .. m.unit, progress_short = tostring(stat) }
  end
  local goal = m.goals[claimed + 1]
  local ready = s and s.mission_ready(i)
  return {
    status = ready and ("Tier " .. tier_names[claimed + 1] .. " reached") or ("Next: " .. tier_names[claimed + 1]),
    progress = math.min(stat, goal) .. " / " .. goal .. " " .. m.unit,
    progress_short = math.min(stat, goal) .. " / " .. goal,
    claim = ready and ("Claim +" .. m.rewards[claimed + 1]) or nil,
  }
end

local function feat_chip(v, n)
  local s = save_of(v)
  local f = trophies_data.feats[n + 1]
  if s and s.feat_ready(n) then
    return { chip = "+" .. (f and f.reward or 0), icon = "ember", fill = "#FBE9C4", ink = "#9C6E22" }
  elseif s and s.feat_done(n) then
    return { chip = "Done", icon = "check", fill = "#E3EFE6", ink = "#2F6B4F" }
  end
  return { chip = "Locked", icon = "lock", fill = "#EFE9DA", ink = "#6F786B" }
end

-- The title: play, the endless run once it is open, and the four tiles. The view is the global
-- `view`; the entry is called with g.
local function title(g)
  local s = save_of(view)
  local t = {
    play = "Play",
    tagline = "Keep the fire burning. Bring everyone home.",
    thanks = "",
    footer = "A small winter camp, made with care",
    tiles = {
      { id = "hearth", label = "Hearth", icon = "ember", ink = "terra", sub = s and (s.embers .. " embers") or "" },
      { id = "trophies", label = "Trophies", icon = "trophy", ink = "gold" },
      { id = "settings", label = "Settings", icon = "gear", ink = "ink" },
      { id = "board", label = "Board", icon = "star", ink = "ice" },
    },
  }
  if s and s.endless_unlocked then
    t.endless = { label = "Endless night", badge = s.kept_night > 0 and ("Night " .. s.kept_night) or "" }
  end
  return t
end

return {
  back = "Back",
  title = title,
  chapters = { screen = none, card = none },
  trophies = {
    screen = function(v)
      local s = save_of(v)
      local earned = s and s.trophies_earned or 0
      local streak = s and s.streak_now or 0
      return {
        title = "Trophies",
        summary = earned .. " of 44 earned",
        streak = "Daily streak: " .. streak,
        milestones = "MILESTONES",
        feats = "FEATS",
        leaderboard = "Endless leaderboard",
      }
    end,
    milestone = milestone,
    feat = feat_chip,
  },
  toasts = {
    milestone = function(v, m, value)
      local ms = trophies_data.milestones[m + 1]
      local name = ms and ms.name or "Milestone"
      return name, tostring(value) .. " " .. (ms and ms.unit or "")
    end,
    feat = function(v, n)
      local f = trophies_data.feats[n + 1]
      return f and f.name or "Feat", f and f.desc or ""
    end,
    eyebrow = function(v, kind)
      if kind == 5 then return "NEW COAT" elseif kind == 10 then return "NEW AURA" end
      return "TROPHY"
    end,
    look = function(v, kind, index)
      local looks = require("looks")
      local list = kind == 10 and looks.auras or looks.coats
      local look = list and list[index + 1]
      return kind == 10 and "NEW AURA" or "NEW COAT", look and look.name or "A new look", "Wear it from the Hearth"
    end,
    growth = function(v, what, value, people)
      if what == 1 then return "ENDLESS", value .. " nights survived", people .. " people in camp" end
      return "ENDLESS", value .. " people in camp", "The camp keeps growing"
    end,
  },
}
