-- Which reminders the game offers: come back tomorrow, the next chapter, a waiting gift and the
-- weekly storm. time.day(now) is today's local day, time.at(day, hour) that local hour's time.
return {
  schedule = function(progress, now, time)
    local today = time.day(now)
    local list = {
      { id = "tomorrow", at = time.at(today + 1, 18), title = "The fire is low",
        body = "Come back and keep the valley warm." },
    }
    if progress.next_chapter then
      list[#list + 1] = { id = "chapter", at = time.at(today + 1, 19), title = "The valley is waiting",
        body = "A new chapter of winter is open." }
    end
    if progress.gift_next > 0 then
      list[#list + 1] = { id = "gift", at = time.at(today + 2, 12), title = "A gift by the fire",
        body = "Come back for " .. progress.gift_next .. " embers." }
    end
    if progress.storm_open then
      local storm = progress.storm(today + 7)
      list[#list + 1] = { id = "storm", at = time.at(today + 7, 10), title = "A storm is coming",
        body = "This week's storm strikes " .. storm.chapter .. "." }
    end
    return list
  end,
}
