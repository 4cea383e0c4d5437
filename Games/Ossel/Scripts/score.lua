-- The sound list and the scoring rule. The engine also runs this file alone to learn the sound
-- names, so nothing here may call the game's functions at load time.
sounds = { "strike", "crack", "step", "chime", "wind", "thud", "jump", "land", "slide", "done", "retry", "tick" }

SOUND = { strike = 0, crack = 1, step = 2, chime = 3, wind = 4, thud = 5, jump = 6, land = 7, slide = 8, done = 9,
          retry = 10, tick = 11 }

BONE_POINTS = 100
PAR_TIME = 60

-- 100 a bone, and ten a second under par once every bone is broken.
function RoundScore(broken, total, seconds)
  local score = broken * BONE_POINTS
  if broken == total then score = score + math.max(0, PAR_TIME - seconds) * 10 end
  return score
end
