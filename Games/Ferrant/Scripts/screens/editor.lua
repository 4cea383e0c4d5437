-- The route editor (ferrant.edit=1, only without a content package): arrows move a cursor over
-- the map, Space adds or removes a drop on a street tile, N shows the next route, S writes the
-- route back as its level script, Escape leaves.
local state = require("state")
local chapter = require("chapters.one")

local screen = { index = 1, cx = 0, cy = 0, note = "" }
local level, name

local function copy(route)
  local drops = {}
  for i, d in ipairs(route.drops) do drops[i] = { d[1], d[2], d[3] } end
  return { title = route.title, time = route.time, map = route.map, start = { route.start[1], route.start[2] },
    drops = drops }
end

local function open(index)
  screen.index = index
  name = chapter.routes[index]
  level = copy(require(name))
  screen.cx, screen.cy = level.start[1], level.start[2]
  screen.note = name
end

-- The level as the script it is stored as.
function screen.text(l)
  local out = { "-- Written by the route editor.\nreturn {\n" }
  out[#out + 1] = string.format("  title = %q,\n  time = %d,\n  map = {\n", l.title, l.time)
  for _, row in ipairs(l.map) do out[#out + 1] = string.format("    %q,\n", row) end
  out[#out + 1] = string.format("  },\n  start = { %d, %d },\n  drops = {", l.start[1], l.start[2])
  for i, d in ipairs(l.drops) do
    out[#out + 1] = string.format("%s{ %d, %d, %q }", i == 1 and " " or ", ", d[1], d[2], d[3] or "Door")
  end
  out[#out + 1] = " },\n}\n"
  return table.concat(out)
end

local function toggle()
  local row = level.map[screen.cy + 1]
  if not row or row:sub(screen.cx + 1, screen.cx + 1) ~= "." then
    screen.note = "drops go on streets"
    return
  end
  for i, d in ipairs(level.drops) do
    if d[1] == screen.cx and d[2] == screen.cy then
      table.remove(level.drops, i)
      return
    end
  end
  level.drops[#level.drops + 1] = { screen.cx, screen.cy, "Door " .. (#level.drops + 1) }
end

function screen.enter()
  open(screen.index)
end

function screen.key(name_)
  if state.is_back(name_) then return state.go("newsstand") end
  local w, h = #level.map[1], #level.map
  if name_ == "left" then screen.cx = math.max(0, screen.cx - 1)
  elseif name_ == "right" then screen.cx = math.min(w - 1, screen.cx + 1)
  elseif name_ == "up" then screen.cy = math.max(0, screen.cy - 1)
  elseif name_ == "down" then screen.cy = math.min(h - 1, screen.cy + 1)
  elseif name_ == "space" then toggle()
  elseif name_ == "n" then open(screen.index % #chapter.routes + 1)
  elseif name_ == "s" then
    local ok = host.write_level and host.write_level(name, screen.text(level))
    screen.note = ok and ("wrote " .. name) or "could not write " .. name
    host.log("editor " .. screen.note)
  end
end

local colours = { ["."] = 0x8a8f98, ["#"] = 0x6b4a3a, ["~"] = 0x2f6fa8, ["="] = 0x9a7a50, N = 0xe8a33c }

function screen.ui(w, h, fonts)
  ui.rect(0, 0, w, h, 0x101a2e)
  local cols, rows = #level.map[1], #level.map
  local size = math.floor(math.min(w / (cols + 2), (h * 0.8) / rows))
  local ox, oy = (w - cols * size) / 2, h * 0.12
  for r, row in ipairs(level.map) do
    for c = 1, #row do
      ui.rect(ox + (c - 1) * size, oy + (r - 1) * size, size - 1, size - 1, colours[row:sub(c, c)] or 0x000000)
    end
  end
  for _, d in ipairs(level.drops) do
    ui.circle(ox + (d[1] + 0.5) * size, oy + (d[2] + 0.5) * size, size * 0.35, 0xf0d040)
  end
  ui.rect(ox + screen.cx * size, oy + screen.cy * size, size, size, 0xffffff, 0.35)
  ui.text(level.title .. "  ·  " .. screen.note, ox, oy - size * 0.4, math.max(12, size * 0.6), fonts.text, 0, 0xf0f0e8)
end

return screen
