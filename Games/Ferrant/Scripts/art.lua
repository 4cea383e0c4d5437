-- The pixel canvas the screens share: a 320 x 180 "screen" target at detail 1, shown at the
-- largest whole factor that fits the window. The route's pictures decode in the background
-- from load on; the Newsstand's own load on first use.
local art = { w = 320, h = 180 }

pix.warm({ "tiles", "town", "ground", "props", "rider", "drop", "parcel" })

function art.begin()
  pix.detail(1)
  pix.target("screen", art.w, art.h)
  pix.clear(0x000000)
end

function art.factor()
  local w, h = host.screen()
  return math.max(1, math.floor(math.min(w / art.w, h / art.h)))
end

function art.finish()
  pix.present("screen", art.factor(), 0x000000)
end

-- The part of the window the picture covers: x, y, width and height in window pixels.
function art.frame()
  local w, h = host.screen()
  local f = art.factor()
  local x, y = math.max(0, (w - art.w * f) / 2), math.max(0, (h - art.h * f) / 2)
  return x, y, math.min(w, art.w * f), math.min(h, art.h * f)
end

-- Where a point of the window lands on the screen target.
function art.to_screen(x, y)
  local w, h = host.screen()
  local f = art.factor()
  return (x - (w - art.w * f) / 2) / f, (y - (h - art.h * f) / 2) / f
end

-- A button prompt: the pad's face buttons (confirm first) when a pad is in use, else the key.
function art.prompt(x, y, size, fonts, what)
  if host.pad() then
    local sheet = host.pad_style() == "ps" and "pad_ps" or "pad_xbox"
    ui.image(sheet, x, y - size * 0.8, size * 4, size)
    ui.text(what, x + size * 4.4, y, size * 0.8, fonts.text, 0, 0xf0f0e8)
  else
    ui.text("Enter: " .. what, x, y, size * 0.8, fonts.text, 0, 0xf0f0e8, 1, 0x14203a, 2)
  end
end

return art
