-- Sounds and songs. The bank and every song are named once at load; the screens then ask for
-- them by screen and by event. Songs loop from their bar-three downbeat so a long ride stays fresh.
local M = {}

snd.bank({ "pickup", "drop", "bell", "click", "step", "denied" })
snd.music_add("newsstand", "newsstand.ogg", 128, 0, true, 0, 100)
snd.music_add("route_a", "route_a.ogg", 184, 0, true, 8, 120)
snd.music_add("route_b", "route_b.ogg", 184, 0, true, 8, 120)
snd.music_add("results", "results.ogg", 128, 0, false, 0, 120)

local route_song = "route_a"

function M.play(name, gain, pitch, pan)
  return snd.play(name, gain, pitch, pan)
end

-- The song of a screen: the Newsstand at once, a route on the next bar, results when the lap ends.
-- Any screen but the pause panel lets go of a pause; a ride resumed keeps its song.
function M.screen(id, info)
  if id ~= "settings" then M.pause(false) end
  if info and info.resume then return end
  if id == "newsstand" then
    snd.music_play("newsstand", "now")
  elseif id == "route" then
    route_song = "route_a"
    snd.music_play(route_song, "beat", 4)
  elseif id == "results" then
    snd.music_play("results", "end")
  end
end

-- Each parcel handed over rings the bell and turns the ride over to the other route song at
-- the end of the lap.
function M.delivered()
  snd.play("drop")
  snd.play("bell", 0.6, 1, 0.3)
  route_song = route_song == "route_a" and "route_b" or "route_a"
  snd.music_play(route_song, "end")
end

-- Pause holds the music and muffles what still sounds; a boost quickens the music.
function M.pause(on)
  snd.music_hold(on)
  snd.muffle(on and 900 or 0)
end

function M.boost(on)
  snd.music_rate(on and 1.2 or 1)
end

function M.quit()
  snd.hush()
  snd.music_stop(0.3)
end

return M
