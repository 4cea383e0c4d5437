-- Trophies, each awarded by its `when` rule.
return {
  achievements = {
    { id = "first_cup", name = "First cup", text = "Finish the tutorial.", icon = "cup", when = "tutorial" },
    { id = "full_marks", name = "Full marks", text = "Earn three stars on a day.", when = "three_stars" },
    { id = "street_star", name = "Street star", text = "Collect 20 stars.", when = "stars:20" },
    { id = "hot_streak", name = "Hot streak", text = "Serve a combo of 8.", icon = "flame", when = "combo:8" },
    { id = "full_house", name = "Full house", text = "Play with a crew of four.", icon = "crew", when = "crew:4" },
    { id = "night_shift", name = "Night shift", text = "Serve 300 guests in endless service.", icon = "moon",
      when = "endless:300" },
    { id = "goal_watch", name = "Goal!", text = "Cheer a goal with the street.", icon = "ball", when = "goal" },
    { id = "fire_drill", name = "Fire drill", text = "Put out a fire.", icon = "fire", when = "fixed:fire" },
    { id = "neighbour", name = "Good neighbour", text = "Serve 100 guests.", when = "count:served:100" },
    { id = "first_online", name = "Open doors", text = "Play a day online.", icon = "online", when = "online" },
    { id = "shopkeeper", name = "Shopkeeper", text = "Buy an upgrade.", icon = "shop", when = "upgrades" },
    { id = "new_apron", name = "New apron", text = "Change your chef.", icon = "apron", when = "chef" },
    { id = "perfect_cook", name = "Perfect cook", text = "Hit every cue of a hands-on batch.", when = "perfect_cook" },
    { id = "breakfast_done", name = "Breakfast done", text = "Clear the last breakfast day.", when = "pass:b05" },
  },
}
