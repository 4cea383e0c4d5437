-- The leaderboard screen: its texts, one row's texts, and a name for a player without one.
local adjectives = { "Quiet", "Bright", "Frosty", "Steady", "Warm", "Brave", "Snowy", "Swift" }
local nouns = { "Fox", "Owl", "Pine", "Hare", "Lynx", "Birch", "Otter", "Wren" }

return {
  standing = function(v) return {} end,
  screen = function(v)
    local b = v and v.board
    local note = nil
    if not b or not b.on then
      note = { title = "The board is offline", text = "Endless runs are ranked when the board is on." }
    elseif b.count == 0 then
      note = { title = "No runs yet", text = "Survive endless nights to join the board.", retry = "Try again" }
    end
    return {
      title = "Leaderboard",
      tabs = { { name = "This week", icon = "sun", short = "Week" }, { name = "All time", icon = "star", short = "All" } },
      header = "Best endless runs",
      header_short = "Best runs",
      player = "You",
      nights = "Nights",
      people = "People",
      note = note,
    }
  end,
  row = function(v, row)
    return {
      rank = tostring(row.rank),
      name = row.name,
      nights = tostring(row.nights),
      people = tostring(row.people),
      detail = row.nights .. " nights, " .. row.people .. " people",
      tag = row.you and "You" or nil,
    }
  end,
  name = function(v, a, b, c)
    return adjectives[a % #adjectives + 1] .. " " .. nouns[b % #nouns + 1] .. " " .. tostring(c % 100)
  end,
}
