-- Street view: the harbour street in 3D behind the Newsstand. A "world" target of 320 x 180 at
-- detail 2 with depth, a slow perspective camera, the street as one stored mesh of tile quads,
-- the kiosk model, fog, the courier figure waving with outlines, and ink over the depth steps.
local state = require("state")

local screen = {}
local W, H = 320, 180
local street  -- stored mesh id, built on the first draw after each script load
local clock = 0

-- tiles: 16 x 16 pictures in a row (street, building, water, pier, kiosk).
local function tile_uv(i) return i * 16, 0, i * 16 + 16, 16 end

-- g3.quad takes its corners one after another as x, y, z, u, v.
local function floor_quad(x, z, i)
  local u0, v0, u1, v1 = tile_uv(i)
  g3.quad("tiles", x, 0, z, u0, v0, x + 1, 0, z, u1, v0, x + 1, 0, z - 1, u1, v1, x, 0, z - 1, u0, v1)
end

local function wall_quad(x, z, y, i, facing)
  local u0, v0, u1, v1 = tile_uv(i)
  local z1 = z - 1
  if facing > 0 then z, z1 = z1, z end
  g3.quad("tiles", x, y + 1, z, u0, v0, x, y + 1, z1, u1, v0, x, y, z1, u1, v1, x, y, z, u0, v1, 0xd8d0c8)
end

local function build()
  g3.mesh_begin()
  for z = 8, -30, -1 do
    for x = -6, 5 do
      local kind = 0
      if x <= -5 then kind = 3 end
      floor_quad(x, z, kind)
    end
    for y = 0, 3 do
      wall_quad(6, z, y, 1, -1)
    end
  end
  -- The harbour water beyond the pier, left of the street.
  for z = 8, -30, -2 do
    local u0, v0, u1, v1 = tile_uv(2)
    g3.quad("tiles", -14, -0.3, z, u0, v0, -6, -0.3, z, u1, v0, -6, -0.3, z - 2, u1, v1, -14, -0.3, z - 2, u0, v1)
  end
  return g3.mesh_end()
end

function screen.enter()
  clock = 0
  g3.preload("courier_rig")
end

function screen.frame(dt)
  clock = clock + dt
end

function screen.key(name)
  if state.is_back(name) or state.is_confirm(name) then state.go("newsstand") end
end

function screen.pointer(kind)
  if kind == "up" then state.go("newsstand") end
end

function screen.draw()
  pix.detail(2)
  pix.target("world", W, H)
  pix.clear(0x9ad0e8, 1, true)
  local swing = math.sin(clock * 0.3) * 1.5
  g3.look(swing, 2.6, 7, 0, 1.1, -4, 55, 0.1, 60)
  g3.fog(0x9ad0e8, 10, 36)
  g3.bands(0.58, 0.8, 1.0)
  if not street then street = build() end
  g3.mesh_draw(street)
  local kiosk = g3.model("kiosk")
  g3.mesh_draw(kiosk, 2.5, 0, -6, nil, nil, -0.4)
  -- A pane of the kiosk's window glass.
  g3.mesh_begin()
  g3.quad("", 1.0, 1.1, -5.2, 0, 0, 2.6, 1.1, -4.6, 1, 0, 2.6, 2.1, -4.6, 1, 1, 1.0, 2.1, -5.2, 0, 1, 0xbfe6ff, 0.35)
  g3.mesh_flush(true)

  g3.figure("courier_rig", "Wave", clock, true, -0.6, 0, -3, 0.5, 1.1)
  g3.figures("figures", 0x140f24, true, 0xffffff, 1)
  g3.ink(0x201c24, 0.7, 6, 30, 0.04, 1)

  local w, h = host.screen()
  local f = math.max(1, math.floor(math.min(w / W, h / H)))
  pix.present("world", f, 0x000000)
end

-- The words sit on dark plates: the sky and the boardwalk behind them are light.
local function plated(text, x, y, size, font, colour, outline)
  local pad = size * 0.4
  ui.rrect(x - pad, y - size * 1.05, ui.text_w(text, size, font) + 2 * pad, size * 1.45, size * 0.3, 0x14203a, 0.78)
  ui.text(text, x, y, size, font, 0, colour, 1, 0x14203a, outline)
end

function screen.ui(w, h, fonts)
  plated("Street view", 24, 40, 26, fonts.title, 0xf2e2a8, 3)
  plated("Escape: back to the Newsstand", 24, h - 24, 16, fonts.text, 0xf0f0e8, 2)
end

screen.id = "street"
return screen
