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

local chapter_data = require("chapters")
local kit_data = require("kit")

-- The chapters screen's card for chapter n: 0..7 the story, 8 the bonus chapter, 9 endless,
-- 10 the weekly storm.
local function chapter_card(v, n)
  local s = save_of(v)
  local open = v and v.chapters and v.chapters.open(n) or n == 0
  local spec = chapter_data.chapters[math.min(n, 8) + 1]
  local card = {
    art = math.min(n, 9), storm = n == 10, locked = not open,
    eyebrow = n < 8 and ("CHAPTER " .. (n + 1)) or n == 8 and "BONUS CHAPTER" or n == 9 and "ENDLESS" or "WEEKLY STORM",
    eyebrow_color = n == 10 and "#6B5BB8" or n == 8 and "terra" or "ice",
    name = n <= 8 and spec.name or n == 9 and "Endless Winter" or "The Weekly Storm",
    line = n <= 8 and spec.line or n == 9 and "Nights without end. How long can the camp hold?"
      or "One chapter, a harsher week. A new storm every Monday.",
    play = open and "Play" or "Locked", play_icon = open and "play" or "lock",
  }
  local won = n <= 8 and s and s.done(n)
  if not open then
    card.status = n == 8 and "Opens after The Long Night" or n == 9 and "Win Pine Hollow to open" or "Win more chapters to open"
    card.status_short = "Locked"
    card.status_icon = "lock"
    card.status_color = "muted"
    if n == 8 then
      card.play, card.play_icon = "Open with an ad", "gift"
    end
  elseif won then
    card.status, card.status_short, card.status_icon, card.status_color = "Won", "Won", "check", "#2F6B4F"
    card.stars = s.stars(n)
    card.frost = s.frost(n)
    card.star_note = spec.stars and spec.stars.par_label or "Three stars"
    card.star_note_short = spec.stars and spec.stars.short or ""
    card.star_note_color = "muted"
  else
    card.status, card.status_short, card.status_icon, card.status_color = "Ready to play", "Ready", "play", "ice"
    if n <= 8 then card.note, card.note_short = spec.goal or "", "Reach spring" end
  end
  if n == 9 and s then
    card.embers = "Best " .. s.endless_best
    card.board = "Leaderboard"
  end
  if n < 8 and s and s.deep_open then
    if s.deep_open_at(n) then
      card.deep_switch = s.deep_on and "on" or "off"
      card.deep = s.deep_on
    else
      card.deep_switch = "locked"
      card.deep_reason = "Earn all three stars here to open Deep Winter"
      card.deep_reason_short = "Three stars first"
    end
  end
  if n >= 1 and n <= 8 and s then
    for k = 0, #kit_data.tools - 1 do
      if k <= 4 and s.kit_open(k) then
        card.kit, card.kit_icon, card.kit_on = "Pack your kit", "pack", s.kit_any
        break
      end
    end
  end
  if n == 10 then
    card.chip, card.chip_color, card.chip_tick = "THIS WEEK", "#6B5BB8", s and s.storm_done or false
  elseif n <= 8 and s and s.next_chapter == n then
    card.chip, card.chip_color = "NEXT UP", "terra"
  end
  return card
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
  chapters = {
    screen = function(v)
      return {
        title = "Chapters",
        hint = "Swipe or use the arrows to pick a chapter",
        hint_short = "Swipe to pick",
        prev = "Previous chapter",
        next = "Next chapter",
        deep = "Deep Winter",
        tabs = { main = "Main story", bonus = "Bonus chapters" },
        hearth = { label = "Hearth", icon = "house", accent = (save_of(v) and save_of(v).ready_upgrades or 0) > 0 },
        trophies = { label = "Trophies", icon = "trophy", accent = (save_of(v) and save_of(v).trophies_ready or 0) > 0 },
      }
    end,
    card = chapter_card,
  },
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
