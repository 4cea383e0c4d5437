-- Hands-on cooking: cutting at the salad board and stirring the pots as a short run of cues.
-- hands_on_batch times a batch; hands_on_input judges one answer against the beat.
local settings = {
  hands_max_speedup = 0.3,
  hands_beat = 1.2,
  hands_window = 0.6,
  hands_grace = 0.25,
  hands_lead = 0.8,
}

-- Which way each cue goes, one bit per step (set: right).
local CUT_PATTERN = 5   -- right, left, right
local STIR_PATTERN = 3  -- right, right, left

local function batch(kind, directions, duration)
  return {
    kind = kind,
    steps = 3,
    directions = directions,
    beat = settings.hands_beat,
    window = settings.hands_window,
    grace = settings.hands_grace,
    lead = settings.hands_lead,
    speedup = settings.hands_max_speedup,
    duration = duration,
  }
end

local function hands_on_batch(a)
  if a.id == "salad_board" then
    return batch(1, CUT_PATTERN, math.max(a.duration, 8))
  elseif a.id == "pot_ful" or a.id == "pot_sauce" then
    return batch(2, STIR_PATTERN, a.duration)
  end
  return { kind = 0 }
end

local function bit_set(mask, i)
  return math.floor(mask / 2 ^ i) % 2 == 1
end

local function hands_on_input(a)
  local due = a.beat * a.step + math.floor(a.beat / 2)
  local half = math.floor(a.window / 2)
  local accepted = a.elapsed >= due - half and a.elapsed <= due + half + a.grace
  local want = bit_set(a.directions, a.step) and 1 or -1
  return { accepted = accepted, hit = accepted and a.direction == want }
end

return {
  hands_on_batch = hands_on_batch,
  hands_on_input = hands_on_input,
  settings = settings,
}
