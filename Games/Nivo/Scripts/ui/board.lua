-- The leaderboard screen.
local function none() return {} end
return { standing = none, screen = none, row = none, name = function(n) return n end }
