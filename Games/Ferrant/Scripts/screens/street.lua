-- Street view: the harbour street in 3D behind the Newsstand. A "world" target of 320 x 180 at
-- detail 2 with depth, a slow perspective camera, the street as one stored mesh of tile quads
-- (buildings of several looks, a pavement with lamps and trees), the kiosk model, people walking
-- by, fog, the courier figure waving with outlines, and ink over the depth steps.
local state = require("state")

local screen = {}
local W, H = 320, 180
local street  -- stored mesh id, built on the first draw after each script load
local clock = 0

-- tiles: 16 x 16 pictures in a row (street, building, water, pier, kiosk).
local function tile_uv(i) return i * 16, 0, i * 16 + 16, 16 end

-- g3.quad takes its corners one after another as x, y, z, u, v.
local function floor_quad(x, z, picture, u0, v0, u1, v1, colour)
  g3.quad(picture, x, 0, z, u0, v0, x + 1, 0, z, u1, v0, x + 1, 0, z - 1, u1, v1, x, 0, z - 1, u0, v1, colour)
end

-- facades: 16 x 16 cells, a row per look, in the order of CELL; the street's buildings stand
-- along x = 6 and face the street (-x).
local CELL = { door = 0, front = 1, upper = 2, upper_b = 3, top = 4, plain = 5 }
local LOOKS = 6

-- A small integer hash, so the street is the same on every run.
local function hash(a, b)
  return ((a * 73856093 + b * 19349663) % 1000003 * 2654435761) % 4294967296 % 1000003
end

-- One cell of a façade facing -x, between z (the near edge) and z - 1, from y to y + h.
local function facade_cell(x, z, y, h, look, cell, v0, v1, colour)
  local u0 = CELL[cell] * 16
  local top, bottom = look * 16 + (v0 or 0), look * 16 + (v1 or 16)
  g3.quad("facades", x, y + h, z - 1, u0, top, x, y + h, z, u0 + 16, top, x, y, z, u0 + 16, bottom,
    x, y, z - 1, u0, bottom, colour)
end

-- The side of a building between its face at x0 and x1, at z, from y0 to y1, facing +z.
local function side_quad(z, x0, x1, y0, y1, look, colour)
  local u0 = CELL.plain * 16
  g3.quad("facades", x0, y1, z, u0, look * 16, x1, y1, z, u0 + 16, look * 16, x1, y0, z, u0 + 16, look * 16 + 16,
    x0, y0, z, u0, look * 16 + 16, colour)
end

-- The buildings from the near end of the street to the far one: widths of 2 to 4 units, 3 to 5
-- storeys, six looks, some set back from the pavement.
local function buildings()
  local list, z, i = {}, 8, 0
  while z > -31 do
    local h = hash(i, 5)
    local b = { z = z, w = 2 + h % 3, storeys = 3 + hash(i, 9) % 3, look = (i * 5 + hash(i, 2)) % LOOKS,
      back = (hash(i, 4) % 3 == 0) and 0.4 or 0, shade = 0xd8d0c8 + (h % 3) * 0x080808 }
    if list[#list] and list[#list].look == b.look then b.look = (b.look + 1) % LOOKS end
    list[#list + 1] = b
    z = z - b.w
    i = i + 1
  end
  return list
end

-- Street furniture on the kerb: crossed quads of the props picture (16 x 24 in a row).
local PROP = { lamp = 0, bench = 1, bin = 2, tree = 3, postbox = 4 }
local function prop(name, x, z, w, h)
  local u0 = PROP[name] * 16
  g3.quad("props", x - w / 2, h, z, u0, 0, x + w / 2, h, z, u0 + 16, 0, x + w / 2, 0, z, u0 + 16, 24, x - w / 2, 0, z, u0, 24)
  g3.quad("props", x, h, z + w / 2, u0, 0, x, h, z - w / 2, u0 + 16, 0, x, 0, z - w / 2, u0 + 16, 24, x, 0, z + w / 2, u0, 24)
end

local function build()
  g3.mesh_begin()
  for z = 8, -30, -1 do
    for x = -6, 6 do  -- the pavement runs under the set-back fronts
      if x <= -5 then
        floor_quad(x, z, "tiles", tile_uv(3))
      elseif x >= 4 or x <= -2 then
        floor_quad(x, z, "tiles", tile_uv(0))  -- the pavement and the quay's promenade
      else
        floor_quad(x, z, "ground", 0, 0, 16, 16, 0xffffff)  -- the cobbled road
      end
    end
    -- The kerbs: steps up from the road to the pavement and to the promenade.
    g3.quad("", 4, 0.12, z, 0, 0, 4, 0.12, z - 1, 1, 0, 4, 0, z - 1, 1, 1, 4, 0, z, 0, 1, 0x8a8478)
    g3.quad("", -1, 0.12, z - 1, 0, 0, -1, 0.12, z, 1, 0, -1, 0, z, 1, 1, -1, 0, z - 1, 0, 1, 0x9a948a)
  end
  local list = buildings()
  for k, b in ipairs(list) do
    local x = 6 + b.back
    local door = 1 + hash(k, 7) % b.w
    for col = 1, b.w do
      local z = b.z - (col - 1)
      facade_cell(x, z, 0, 1, b.look, col == door and "door" or "front", 0, 16, b.shade)
      for y = 1, b.storeys - 1 do
        facade_cell(x, z, y, 1, b.look, hash(k * 7 + col, y) % 4 == 0 and "upper_b" or "upper", 0, 16, b.shade)
      end
      facade_cell(x, z, b.storeys, 0.45, b.look, "top", 0, 7, b.shade)
    end
    -- Where a neighbour stands further forward or lower, this building's side shows.
    for _, n in ipairs({ { list[k - 1], b.z }, { list[k + 1], b.z - b.w } }) do
      local other, at = n[1], n[2]
      if other then
        local x0 = 6 + math.min(b.back, other.back)
        if other.back > b.back then side_quad(at, x, 6 + other.back, 0, b.storeys + 0.45, b.look, 0xb8b0a8) end
        if other.storeys < b.storeys then
          side_quad(at, math.max(x, x0), x + 3, other.storeys + 0.45, b.storeys + 0.45, b.look, 0xb8b0a8)
        end
      end
    end
  end
  for z = 5, -28, -6 do prop("lamp", 4.35, z, 1.5, 2.6) end
  for z = -4, -28, -9 do prop("tree", 4.6, z, 2, 3) end
  prop("bench", 5.3, -7.5, 1.2, 1.1)
  prop("postbox", 4.4, -12.2, 0.9, 1.3)
  prop("bin", 4.4, -1.2, 0.8, 1.0)
  prop("bench", -5.2, -10.5, 1.2, 1.1)
  -- The harbour water beyond the pier, left of the street.
  for z = 8, -30, -2 do
    local u0, v0, u1, v1 = tile_uv(2)
    g3.quad("tiles", -14, -0.3, z, u0, v0, -6, -0.3, z, u1, v0, -6, -0.3, z - 2, u1, v1, -14, -0.3, z - 2, u0, v1)
  end
  return g3.mesh_end()
end

-- People walking both ways along the pavement and the quay. Where each one is follows from the
-- screen's clock alone, so fixed-step runs show them in the same places; their lanes keep clear
-- of the courier in the middle of the street (x from -2.4 to 4). walkers: 16 x 32 frames, a row per person: four
-- steps towards the eye, then four away from it.
local WALKERS = {
  { x = 4.9, z = 2, speed = 1.1, person = 0, dir = 1 }, { x = 5.4, z = -9, speed = 0.9, person = 1, dir = -1 },
  { x = 4.7, z = -20, speed = 1.2, person = 2, dir = 1 }, { x = -5.1, z = -4, speed = 1.0, person = 3, dir = -1 },
  { x = -4.6, z = -16, speed = 0.8, person = 4, dir = 1 }, { x = 5.1, z = -26, speed = 1.0, person = 5, dir = -1 },
  { x = -5.4, z = 4, speed = 1.15, person = 0, dir = 1 }, { x = 4.6, z = -5, speed = 0.85, person = 3, dir = 1 },
  { x = -2.8, z = -8, speed = 1.05, person = 5, dir = -1 }, { x = -3.3, z = -22, speed = 0.95, person = 2, dir = 1 },
  { x = 5.3, z = -14, speed = 1.0, person = 4, dir = -1 },
}
local NEAR, FAR = 8, -28  -- they appear out of the fog and leave behind the eye
local STRIDE = 0.32  -- units walked per step frame

function screen.walkers(t)
  local list = {}
  for i, w in ipairs(WALKERS) do
    local walked = w.speed * t
    local span = NEAR - FAR
    local z = FAR + ((w.z - FAR + w.dir * walked) % span)
    local frame = math.floor(walked / STRIDE + i) % 4 + (w.dir > 0 and 0 or 4)
    list[i] = { x = w.x, z = z, frame = frame, person = w.person }
  end
  return list
end

local function draw_walkers()
  g3.mesh_begin()
  for _, w in ipairs(screen.walkers(clock)) do
    local u0, v0 = w.frame * 16, w.person * 32
    g3.quad("walkers", w.x - 0.42, 1.7, w.z, u0, v0, w.x + 0.42, 1.7, w.z, u0 + 16, v0, w.x + 0.42, 0, w.z, u0 + 16,
      v0 + 32, w.x - 0.42, 0, w.z, u0, v0 + 32)
  end
  g3.mesh_flush()
  g3.mesh_begin()
  for _, w in ipairs(screen.walkers(clock)) do
    g3.quad("", w.x - 0.35, 0.02, w.z + 0.2, 0, 0, w.x + 0.35, 0.02, w.z + 0.2, 1, 0, w.x + 0.35, 0.02, w.z - 0.2, 1, 1,
      w.x - 0.35, 0.02, w.z - 0.2, 0, 1, 0x201c24, 0.3)
  end
  g3.mesh_flush(true)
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
  draw_walkers()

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
