-- The settings screen: its title, tabs, the rows of each tab and what stepping a row does.
-- rows(v, tab) describes the rows from the views; step(g, v, id, delta) changes them through g
-- (delta -1 and +1 are the arrows, 0 the row pressed) and answers true when it handled the row.

local sizes = { { 960, 540 }, { 1280, 720 }, { 1600, 900 }, { 1920, 1080 }, { 2560, 1440 } }
local limits = { 0, 30, 60, 120, 144, 240 }
local modes = { 0, 1 }

-- Preference steppers: the view field, the row label, the hint, the values and how they read.
local function percent(x) return string.format("%d%%", math.floor(x * 100 + 0.5)) end
local function times(x) return string.format("%.2fx", x) end

local steppers = {
  volume = { label = "Master volume", range = { 0, 1, 0.1 }, show = percent },
  effects = { label = "Effects", range = { 0, 1, 0.1 }, show = percent },
  ambience = { label = "Wind and fire", hint = "The camp's own sounds", range = { 0, 1, 0.1 }, show = percent },
  music = { label = "Music", range = { 0, 1, 0.1 }, show = percent },
  zoom = { label = "Camera zoom", range = { 0.85, 1.35, 0.05 }, show = times },
  ui_scale = { label = "Interface size", range = { 0.85, 1.5, 0.05 }, show = times },
  shake = { label = "Screen shake", range = { 0, 1, 0.25 }, show = percent },
  stick_size = { label = "Stick size", range = { 0.7, 1.4, 0.1 }, show = times },
  stick = { label = "Touch stick", hint = "Where the stick appears when you touch the screen",
            list = { 0, 1 }, show = function(x) return x >= 1 and "Fixed" or "Floating" end },
}

local switches = {
  reduced = { label = "Reduced effects", hint = "Calmer menus, fewer flakes and flashes" },
  vibration = { label = "Vibration" },
  stick_right = { label = "Stick on the right" },
  guides = { label = "Guides", hint = "Arrows and hints toward what needs you" },
}

local function onoff(b) return b and "On" or "Off" end

local function stepper(v, id)
  local s = steppers[id]
  local x = v.prefs[id]
  return { id = id, label = s.label, hint = s.hint, value = s.show(x) }
end

local function switch(v, id)
  local s = switches[id]
  return { id = id, label = s.label, hint = s.hint, value = onoff(v.prefs[id]), kind = "switch" }
end

local function mode_name(m) return m == 1 and "Full screen" or "Window" end
local function frame_name(n) return n > 0 and string.format("%d fps", n) or "None" end

local function notice_row(v, rows)
  local n = v.settings.notice
  if n ~= "" then rows[#rows + 1] = { id = "notice", label = n, kind = "note" } end
end

local rows_of = {
  [0] = function(v)
    return {
      stepper(v, "volume"), stepper(v, "effects"), stepper(v, "ambience"), stepper(v, "music"),
    }
  end,
  [1] = function(v)
    local d = v.draft
    local windowed = d.window_mode ~= 1
    local rows = {
      stepper(v, "zoom"), stepper(v, "ui_scale"), stepper(v, "shake"), switch(v, "reduced"),
      { id = "window_mode", label = "Display", value = mode_name(d.window_mode) },
      { id = "window_size", label = "Window size", value = string.format("%d x %d", d.window_w, d.window_h),
        enabled = windowed },
      { id = "vsync", label = "Vertical sync", value = onoff(d.vsync), kind = "switch" },
      { id = "frame_limit", label = "Frame limit", value = frame_name(d.frame_limit) },
      { id = "brightness", label = "Brightness", hint = "Changes at once", value = percent(v.video.brightness) },
      { id = "apply", label = "Apply display", kind = "primary", enabled = v.draft_changed },
    }
    notice_row(v, rows)
    return rows
  end,
  [2] = function(v)
    return { stepper(v, "stick"), stepper(v, "stick_size"), switch(v, "stick_right"), switch(v, "vibration"),
             switch(v, "guides") }
  end,
  [3] = function(v)
    local rows = {
      { id = "reminders", label = "Reminders", hint = "A nudge when the camp has news for you",
        value = onoff(v.remind.on), kind = "switch", enabled = v.remind.available },
      { id = "stats", label = "Share play stats", hint = "Anonymous numbers that help us tune the winters",
        value = onoff(not v.save.stats_off), kind = "switch" },
    }
    if v.store.privacy_required then
      rows[#rows + 1] = { id = "privacy", label = "Privacy options", kind = "secondary" }
    end
    rows[#rows + 1] = { id = "reset", label = "Reset settings", kind = "secondary" }
    rows[#rows + 1] = { id = "credits", label = "Credits", kind = "secondary" }
    notice_row(v, rows)
    rows[#rows + 1] = { id = "about", label = "Hollowmere " .. v.version, kind = "note" }
    return rows
  end,
}

local function step_pref(g, v, id, delta)
  local s = steppers[id]
  local list = s.list or g.range(s.range[1], s.range[2], s.range[3])
  g.set_pref(id, g.step(list, v.prefs[id], delta))
  g.apply_prefs()
end

local actions = {
  window_mode = function(g, v, delta) g.set_draft("window_mode", g.step(modes, math.max(v.draft.window_mode, 0), delta)) end,
  window_size = function(g, v, delta) g.step_window_size(sizes, delta) end,
  vsync = function(g, v) g.set_draft("vsync", not v.draft.vsync) end,
  frame_limit = function(g, v, delta) g.set_draft("frame_limit", g.step(limits, v.draft.frame_limit, delta)) end,
  brightness = function(g, v, delta)
    g.set_video("brightness", g.step(g.range(0.7, 1.3, 0.05), v.video.brightness, delta))
  end,
  apply = function(g) g.apply_video() end,
  reminders = function(g, v) g.remind_switch(not v.remind.on) end,
  stats = function(g, v) g.set_stats_off(not v.save.stats_off) end,
  privacy = function(g) g.privacy_options() end,
  reset = function(g) g.show("setReset") end,
  credits = function(g) g.show("credits") end,
}

return {
  title = "Settings",
  tabs = {
    { name = "Sound", icon = "speaker" },
    { name = "View", icon = "screen" },
    { name = "Controls", icon = "pad", short = "Keys" },
    { name = "Game", icon = "gear" },
  },
  rows = function(v, tab)
    local f = rows_of[tab]
    return f and f(v) or {}
  end,
  step = function(g, v, id, delta)
    if steppers[id] then step_pref(g, v, id, delta) return true end
    if switches[id] then
      g.set_pref(id, not v.prefs[id])
      g.apply_prefs()
      return true
    end
    local f = actions[id]
    if f then f(g, v, delta) return true end
    return false
  end,
}
