-- How the camp's wolves move: the speeds of their gaits, the shape of each gait, how they
-- follow, settle and turn, their tails, and their lunge, shyness, waking and lying down.
return {
  wolves = {
    stand = 6,
    trot = { 40, 120 },
    run = { 120, 320 },
    gaits = {
      walk = { stride = 34, duty = 0.62, feet = { 0, 0.5, 0.25, 0.75 }, lift = 4, bob = 1.2, bobs = 2,
               at = 0, pitch = 0.05, head = 0.3 },
      trot = { stride = 52, duty = 0.48, feet = { 0, 0.5, 0.5, 0 }, lift = 7, bob = 2.4, bobs = 2,
               at = 0.1, pitch = 0.08, head = 0.2 },
      run = { stride = 86, duty = 0.34, feet = { 0, 0.1, 0.55, 0.65 }, lift = 11, bob = 4, bobs = 1,
              at = 0.2, pitch = 0.16, head = 0.1 },
    },
    follow = 0.35,
    settle = 0.6,
    turn = 0.25,
    turn_speed = 90,
    depth = 0.4,
    quarter = 0.55,
    tail = { stand = 0.2, walk = 0.35, run = 0.9, tuck = -0.8, sway = 0.3 },
    lunge = 0.45,
    shy = 1.5,
    wake = 0.8,
    lie_after = 20,
    lie_time = 1.2,
  },
}
