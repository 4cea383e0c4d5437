-- The save text: "key=value" lines, each ending "\n". Keys this version does not know are kept,
-- so an older build never drops what a newer one stored.
local save = { values = {}, order = {} }

function save.read()
  save.values, save.order = {}, {}
  for line in host.load():gmatch("[^\n]+") do
    local key, value = line:match("^([^=]+)=(.*)$")
    if key and save.values[key] == nil then
      save.order[#save.order + 1] = key
      save.values[key] = value
    end
  end
end

function save.get(key, default)
  local value = save.values[key]
  if value == nil then return default end
  return value
end

function save.number(key, default)
  return tonumber(save.values[key]) or default
end

function save.set(key, value)
  if save.values[key] == nil then save.order[#save.order + 1] = key end
  save.values[key] = tostring(value)
end

function save.text()
  local lines = {}
  for _, key in ipairs(save.order) do lines[#lines + 1] = key .. "=" .. save.values[key] .. "\n" end
  return table.concat(lines)
end

function save.write()
  host.save(save.text())
end

-- A finished route keeps its best time.
function save.finished(route, seconds)
  local key = "best." .. route
  local best = save.number(key)
  if not best or seconds < best then save.set(key, string.format("%.2f", seconds)) end
  save.write()
end

return save
