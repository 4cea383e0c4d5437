-- Every run's rules. Each survivor's freeing cost comes from its chapter's thaw list in
-- chapters.lua, taken in turn (endless uses Ember Peak's).
local chapters = require("chapters").chapters

return {
  placed = function(run)
    local chapter = chapters[math.min(run.chapter, 8) + 1]
    local thaw = chapter.thaw
    local n = 1
    while run.survivors[n] ~= nil do
      run.survivors[n].cost = thaw[(n - 1) % #thaw + 1]
      n = n + 1
    end
  end,
}
