-- Endless: the infinite valley, whose winter slows after night 10. Each night sets one of
-- nights.lua's goals; the HUD chip follows it and dawn settles it.
local goals = require("nights").goals

local function find(id)
  for _, g in ipairs(goals) do
    if g.id == id then return g end
  end
end

local function fits(g, run)
  if (g.from or 1) > run.night or (g.to and g.to < run.night) then return false end
  return g.fits == nil or g.fits(run)
end

-- Tonight's goal by weight, from the seed and the night so that a reloaded run sets the same one.
local function pick(run)
  local total = 0
  for _, g in ipairs(goals) do
    if fits(g, run) then total = total + g.weight end
  end
  if total <= 0 then return nil end
  local at = math.fmod(run.seed * 0.618034 + run.night * 0.381966, 1) * total
  for _, g in ipairs(goals) do
    if fits(g, run) then
      at = at - g.weight
      if at < 0 then return g end
    end
  end
  return nil
end

-- What tonight has done towards the goal and what it needs. goal_target holds the count that
-- meets it: a reach goal's count at nightfall plus its target, a keep goal's count at nightfall.
local function progress(g, run)
  local n = g.count(run)
  if g.kind == "hold" then return n, run.goal_target, n >= run.goal_target end
  local base = run.goal_target - g.target(run)
  if g.kind == "reach" then return n - base, g.target(run), n >= run.goal_target end
  return n - base, 0, n <= run.goal_target
end

return {
  params = { trees = 320, burn = 0.45, cold = 1, regrow = 1, wolves = true, infinite = true,
             grow_until = 10, grow_after = 0.5 },
  night = function(run)
    run.goal_result = nil
    local g = pick(run)
    if not g then
      run.goal = nil
      return
    end
    run.goal = g.id
    run.goal_target = g.kind == "hold" and g.target(run) or g.count(run) + g.target(run)
    run.goals_set = run.goals_set + 1
  end,
  dawn = function(run)
    local g = run.goal and find(run.goal)
    if not g then return end
    local _, _, met = progress(g, run)
    run.goal_result = met and "met" or "missed"
    if met then run.goals_met = run.goals_met + 1 end
    run.goal = nil
  end,
  chip = function(run)
    local g = run.goal and find(run.goal)
    if not g then return nil end
    local n, need, met = progress(g, run)
    return g.icon, met, "goal", g.chip, g.kind, n, need
  end,
}
