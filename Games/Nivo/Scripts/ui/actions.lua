-- What a pressed button does (the UI screens fill this in).
-- The rescue result card: take the reward and go on, win now after an ad, try again, give up.
local rescue = {
  beMain = function(g) g.close_bonus(true) return true end,
  beAlt = function(g) g.insta_nivo() return true end,
  beRetry = function(g) g.retry_rescue() return true end,
  beCamp = function(g) g.leave_rescue() return true end,
  beReplay = function(g) g.replay_bonus() return true end,
}

return {
  press = function(g, v, id)
    if type(g) ~= "table" then return g end
    local act = rescue[id]
    if act then return act(g, v) end
    return false
  end,
}
