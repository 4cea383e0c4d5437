-- The Hearth: head starts, the kit's tools, camp looks, coats and hats, and auras. Kinds: 0 head
-- start, 1 tool, 2 fire, 3 cabin, 4 banner, 5 coat, 6 hat, 7 the head-starts switch, 8 the
-- free ember pack, 10 aura. Every entry takes the view `v` first.
local data = require("hearth")
local kit = require("kit")
local looks = require("looks")

local look_lists = { [2] = "fires", [3] = "cabins", [4] = "banners", [5] = "coats", [6] = "hats", [10] = "auras" }
local look_eyebrows = { [2] = "Fire", [3] = "Cabin", [4] = "Banner", [5] = "Coat", [6] = "Hat", [10] = "Aura" }

local function save_of(v) return v and v.save end

local function look_of(kind, i)
  local list = looks[look_lists[kind]]
  return list and list[i + 1]
end

local function earn_text(look)
  local e = look.earn
  if not e then return nil end
  if e.ads then return "Watch " .. e.ads .. " short ads" end
  if e.stars then return "Earn " .. e.stars .. " stars" end
  if e.frost then return "Win " .. e.frost .. " chapters with frost" end
  if e.stat then return look.desc or ("Reach " .. (e.goal or 1) .. " " .. e.stat) end
  return nil
end

local function tool_price(t, lv)
  local next_level = t.levels[lv + 1]
  return next_level and next_level.price or 0
end

local info = {}

info[0] = function(v, i)
  local hs = data.head_starts[i + 1]
  local s = save_of(v)
  local lv = s and s.level(i) or 0
  local max = lv >= hs.levels
  local cost = (s and not max) and s.next_cost(i) or 0
  local r = {
    eyebrow = "Head start", name = hs.name, desc = hs.text, lv = lv, max_lv = hs.levels, max = max,
    owned = lv > 0, in_use = lv > 0, cost = cost, price = tostring(cost),
    status = max and "Fully upgraded" or ("Level " .. lv .. " of " .. hs.levels),
  }
  if not max then
    r.stats = { { "Level", tostring(lv), tostring(lv + 1) } }
  end
  return r
end

info[1] = function(v, i)
  local t = kit.tools[i + 1]
  local s = save_of(v)
  local lv = s and s.kit_level(i) or 0
  local open = s and s.kit_open(i) or false
  local max = lv >= #t.levels
  local cost = max and 0 or tool_price(t, lv)
  local r = {
    eyebrow = "Kit tool", name = t.name, desc = t.desc, lv = lv, max_lv = #t.levels, max = max,
    locked = not open, lock_text = "Opens once you reach its chapter. " .. t.hint,
    owned = lv > 0, cost = cost, price = tostring(cost),
    status = max and "Fully upgraded" or ("Level " .. lv .. " of " .. #t.levels),
  }
  if not max then
    r.stats = { { "Next", t.levels[lv + 1].short } }
  end
  return r
end

local function look_info(v, kind, i)
  local look = look_of(kind, i)
  local s = save_of(v)
  if not look then return { eyebrow = look_eyebrows[kind] or "Look", name = "?", locked = true } end
  local price = look.price or 0
  local owned = (look.price == 0) or (s and s.owns(kind, i)) or false
  local earn = earn_text(look)
  local r = {
    eyebrow = look_eyebrows[kind], name = look.name, desc = look.desc or ("A look for your camp: " .. look.name .. "."),
    owned = owned, in_use = s and s.in_use(kind, i) or false, cost = price, price = tostring(price),
    locked = not owned and earn ~= nil, lock_text = earn or "",
  }
  r.status = r.in_use and "In use" or owned and "Owned" or earn and "To earn" or "For sale"
  if look.earn and look.earn.ads and s then
    r.ads_done = math.min(s.ads_toward(i, kind), look.earn.ads)
    r.ads_need = look.earn.ads
  end
  if kind == 10 and look.layers and #look.layers > 0 then
    r.inside = {}
    for k, layer in ipairs(look.layers) do
      if k > 3 then break end
      r.inside[k] = { "aura", "Layer " .. k, layer.kind }
    end
  end
  return r
end

info[7] = function(v, i)
  local s = save_of(v)
  return { eyebrow = "Switch", name = "Use head starts", in_use = not (s and s.head_off),
           desc = "Turn off to play without your head starts." }
end

info[8] = function(v, i)
  local s = save_of(v)
  local left = s and s.free_left or 0
  return { eyebrow = "Free", name = "Ember pack", desc = "Watch a short ad for " .. data.free_embers.embers .. " embers.",
           status = left .. " left today", owned = left <= 0 }
end

local function card_of(v, kind, i, f)
  if kind == 7 then return { sub = f.in_use and "Head starts are on" or "Head starts are off" } end
  if kind == 8 then
    if f.owned then return { chip = "Come back tomorrow", icon = "moon", fill = "line", ink = "muted" } end
    return { chip = "Free", icon = "gift", fill = "#FBE9C4", ink = "#9C6E22", corner = "FREE" }
  end
  if kind == 0 or kind == 1 then
    if f.locked then return { chip = "Locked", icon = "lock", fill = "#EFE9DA", ink = "muted" } end
    if f.max then return { chip = "Max", icon = "check", fill = "#E3EFE6", ink = "#2F6B4F" } end
    return { price = true }
  end
  if f.in_use then return { chip = "In use", icon = "check", fill = "ice", ink = "paper" } end
  if f.owned then return { chip = "Owned", icon = "check", fill = "#E3EFE6", ink = "#2F6B4F" } end
  if f.locked then return { chip = "To earn", icon = "star", fill = "#6E1F22", ink = "paper", corner = "RARE", corner_wine = true } end
  return { price = true }
end

return {
  title = "Hearth",
  tabs = {
    { name = "Head starts", icon = "ember", short = "Starts" },
    { name = "Kit", icon = "pack" },
    { name = "Camp", icon = "house" },
    { name = "Looks", icon = "coat" },
    { name = "Auras", icon = "aura" },
  },
  items = function(v, tab)
    local list = {}
    if tab == 0 then
      for i = 0, #data.head_starts - 1 do list[#list + 1] = { kind = 0, i = i } end
      list[#list + 1] = { kind = 7, i = 0, heading = "Settings" }
    elseif tab == 1 then
      for i = 0, math.min(#kit.tools, 5) - 1 do list[#list + 1] = { kind = 1, i = i } end
    elseif tab == 2 then
      for i = 0, #looks.fires - 1 do list[#list + 1] = { kind = 2, i = i, heading = i == 0 and "Fires" or nil } end
      for i = 0, #looks.cabins - 1 do list[#list + 1] = { kind = 3, i = i, heading = i == 0 and "Cabins" or nil } end
      for i = 0, #looks.banners - 1 do list[#list + 1] = { kind = 4, i = i, heading = i == 0 and "Banners" or nil } end
      list[#list + 1] = { kind = 8, i = 0, heading = "Free embers" }
    elseif tab == 3 then
      for i = 0, #looks.coats - 1 do list[#list + 1] = { kind = 5, i = i, heading = i == 0 and "Coats" or nil } end
      for i = 0, #looks.hats - 1 do list[#list + 1] = { kind = 6, i = i, heading = i == 0 and "Hats" or nil } end
    else
      for i = 0, #looks.auras - 1 do list[#list + 1] = { kind = 10, i = i } end
    end
    return list
  end,
  info = function(v, kind, i)
    local f = info[kind]
    if f then return f(v, i) end
    return look_info(v, kind, i)
  end,
  card = card_of,
  sheet = function(v, kind, i, f)
    local r = { close = "Close", prev = "Previous", next = "Next", now = "NOW", after = "NEXT" }
    if kind == 7 then
      r.buttons = { { id = "sheetBuy", label = f.in_use and "Turn off" or "Turn on", primary = true } }
      return r
    end
    if kind == 8 then
      r.status = f.status
      r.buttons = { { id = "sheetAd", label = "Watch for embers", gold = true, icon = "gift", disabled = f.owned } }
      return r
    end
    local s = save_of(v)
    local embers = s and s.embers or 0
    if f.max then
      r.status = "Fully upgraded"
      r.buttons = { { id = "sheetClose", label = "Done" } }
    elseif f.locked and (kind == 0 or kind == 1) then
      r.status = "Locked"
      r.buttons = { { id = "sheetBuy", label = "Locked", disabled = true } }
    elseif f.in_use then
      r.status = "In use"
      r.buttons = { { id = "sheetClose", label = "Wearing it" } }
    elseif f.owned and kind >= 2 then
      r.status = "Owned"
      r.buttons = { { id = "sheetBuy", label = "Use", primary = true, icon = "check" } }
    elseif f.locked then
      r.status = f.ads_need > 0 and (f.ads_done .. " of " .. f.ads_need .. " ads") or "To earn"
      if f.ads_need > 0 then
        r.buttons = { { id = "sheetAd", label = "Watch an ad", gold = true, icon = "gift" } }
      else
        r.buttons = { { id = "sheetClose", label = "Keep playing" } }
      end
    else
      r.status = f.price .. " embers"
      local short = embers < f.cost
      if short then r.need = "You need " .. (f.cost - embers) .. " more embers" end
      r.buttons = { { id = "sheetBuy", label = "Buy for " .. f.price, disabled = short, icon = "ember" } }
    end
    return r
  end,
  -- The purchase or use behind the sheet's main button.
  buy = function(g, v, kind, i)
    local f = info[kind] and info[kind](v, i) or look_info(v, kind, i)
    if kind == 7 then
      g.set_head_off(f.in_use)
    elseif kind >= 2 and f.owned then
      g.use(kind, i)
    elseif not f.locked and not f.max then
      g.purchase(kind, i, f.cost)
    end
    g.hearth_bought()
  end,
}
