return { art = 2, eyebrow = "CHAPTER 3", eyebrow_color = "ice", name = "Lake", line = "Thin ice", status = "Ready",
  status_icon = "play", status_color = "ice", play = "Play", play_icon = "play", stars = 3, star_note = "Day 4",
  star_note_color = "muted", deep_switch = "off", kit = "Kit", kit_icon = "pack" }
