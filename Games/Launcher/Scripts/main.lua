-- The Vorn Launcher's hub. This file returns the hooks the launcher calls: frame and ui every
-- frame, pointer, key and char for input, stats at the end of a run.
-- The scripts-stopped screen writes its title in the first font loaded and its text in the last.
local fonts = {
  regular = ui.font("DejaVuSans.ttf"),
  bold = ui.font("DejaVuSans-Bold.ttf"),
}

local start = require("hub.start")
start.setup(fonts)

local hub = {}

function hub.frame(dt, idle)
  start.frame(dt)
end

function hub.ui()
  start.draw()
end

function hub.pointer(kind, x, y, amount)
  start.pointer(kind, x, y)
end

function hub.stats()
  return "screen=start"
end

return hub
