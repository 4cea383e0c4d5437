-- The online smoke run (ferrant.net): host or join, ping the peers twice a second and quit
-- once three pings came in and six went out, or after 30 s.
-- ferrant.net_until is for tests, whose hidden runs step the game clock faster or slower than the
-- wall clock: "pings" quits only once the pings are traded, however long that takes; "stop" stays
-- until the run is stopped, so that a host outlasts its guest.
local smoke = { on = false, clock = 0, sent = 0, received = 0, next_ping = 0, logged = false, inbox = {} }

function smoke.start(option)
  local relay = host.arg("ferrant.relay")
  local who = host.arg("ferrant.who") or "courier"
  smoke.who = who
  local port = option:match("^host:(%d+)$")
  local r
  if port then
    r = net.host(tonumber(port), false)
  elseif option == "host" then
    r = net.host(0, relay)
  else
    local text = option:match("^join:(.*)$")
    if not text then return end
    r = net.join(text, relay)
  end
  smoke.on = true
  smoke.stay = host.arg("ferrant.net_until")
  if not r.ok then
    host.log("net " .. tostring(r.err))
  elseif port then
    host.log("port " .. tostring(r.port))
  end
end

function smoke.frame(dt)
  if not smoke.on then return end
  smoke.clock = smoke.clock + dt
  smoke.inbox = net.poll()
  for _, m in ipairs(smoke.inbox) do
    if m.bytes:sub(1, 5) == "ping " then smoke.received = smoke.received + 1 end
  end
  local status = net.status()
  if not smoke.logged and status.code ~= "" and status.role == "host" then
    smoke.logged = true
    host.log("room " .. status.code)
  end
  if smoke.clock >= smoke.next_ping then
    smoke.next_ping = smoke.clock + 0.5
    if net.broadcast(string.format("ping %d %s", smoke.sent + 1, smoke.who)) > 0 then smoke.sent = smoke.sent + 1 end
  end
  local traded = smoke.received >= 3 and smoke.sent >= 6
  local done = traded or smoke.clock >= 30
  if smoke.stay == "pings" then done = traded elseif smoke.stay == "stop" then done = false end
  if done then
    smoke.on = false
    host.quit()
  end
end

-- A poll takes the messages away: while the smoke runs, a screen reads the frame's list it polled.
function smoke.poll()
  if smoke.on then return smoke.inbox end
  return net.poll()
end

function smoke.peers()
  return #net.status().peers
end

return smoke
