-- The Rooms screen: H hosts a room (its code comes from the room server), typing a code and
-- Enter joins one, Escape leaves the room and the screen. The status of the room client shows.
local state = require("state")

local screen = { typed = "", note = "", clock = 0 }

function screen.enter()
  screen.typed, screen.note, screen.clock = "", "", 0
end

function screen.frame(dt)
  screen.clock = screen.clock + dt
  for _, m in ipairs(require("netsmoke").poll()) do
    screen.note = string.format("peer %d: %s", m.peer, m.bytes:sub(1, 40))
  end
end

function screen.key(name)
  if name == "escape" or name == "pad_b" then
    net.close()
    return state.go("newsstand")
  end
  if name == "back" then
    screen.typed = screen.typed:sub(1, -2)
  elseif name == "enter" or name == "kpenter" or name == "pad_a" then
    if screen.typed ~= "" then
      local r = net.join(screen.typed)
      screen.note = r.ok and ("joining " .. (r.code ~= "" and r.code or screen.typed)) or r.err
    end
  elseif name == "h" and screen.typed == "" then
    local r = net.host(0)
    screen.note = r.ok and ("hosting on port " .. r.port) or r.err
  elseif #name == 1 and name:match("[%w]") and #screen.typed < 21 then
    screen.typed = screen.typed .. name:upper()
  elseif name == "period" or name == "semicolon" then
    screen.typed = screen.typed .. (name == "period" and "." or ":")
  end
end

function screen.ui(w, h, fonts)
  ui.rect(0, 0, w, h, 0x101a2e)
  local size = math.max(14, h * 0.035)
  local x, y = w * 0.12, h * 0.16
  local s = net.status()
  ui.text("Rooms", x, y, size * 1.6, fonts.title, 0, 0x3cb4e8)
  local lines = {
    "H: host a room   type a code or an address, Enter: join   Esc: leave",
    "Code or address: " .. screen.typed .. ((math.floor(screen.clock * 2) % 2 == 0) and "_" or ""),
    string.format("%s, %s%s", s.role, s.state, s.code ~= "" and ("  room " .. s.code) or ""),
    string.format("port %d   this machine %s   peers %d", s.port, net.local_ip(), #s.peers),
    s.err ~= "" and s.err or screen.note,
  }
  for i, line in ipairs(lines) do ui.text(line, x, y + i * size * 1.8, size, fonts.text, 0, 0xf0f0e8) end
end

return screen
