-- The opening: a neighbour stops at the breakfast window on the first morning and talks the new
-- chef into making tea. Positions are metres from the named anchor; facing is in degrees.
return {
  kind = "cinematic",
  name = "A first morning",
  level = "shifts/tutorial.lua",
  duration = 24,
  night = 0.05,
  camera = {
    { time = 0, anchor = "kitchen", x = 0.6, y = -1.5, height = 8, tilt = 1.1 },
    { time = 6, anchor = "window", x = 0, y = 1.2, height = 5.5, tilt = 1.0 },
    { time = 14, anchor = "window", x = -1, y = 1.8, height = 4.8, tilt = 0.9 },
    { time = 22, anchor = "kitchen", x = 0.6, y = 0, height = 6.5, tilt = 1.0 },
  },
  actors = {
    { id = "chef", kind = "chef", keys = {
      { time = 0, anchor = "origin", x = 4.5, y = 2.4, facing = 0, pose = "work" },
      { time = 5, anchor = "origin", x = 5.5, y = 1.55, facing = -90, pose = "idle" },
      { time = 8, anchor = "origin", x = 5.5, y = 1.55, facing = -90, pose = "talk" },
      { time = 12, anchor = "origin", x = 5.5, y = 1.55, facing = -90, pose = "idle", prop = "tea" },
      { time = 20, anchor = "origin", x = 5.5, y = 1.55, facing = -90, pose = "wave", prop = "tea" },
    } },
    { id = "regular", kind = "regular", keys = {
      { time = 0, anchor = "origin", x = 5.5, y = -3.2, facing = 90, pose = "idle" },
      { time = 1, anchor = "origin", x = 5.5, y = -3.0, facing = 90, pose = "wave" },
      { time = 4, anchor = "origin", x = 5.5, y = -1.2, facing = 90, pose = "talk" },
      { time = 17, anchor = "origin", x = 5.5, y = -1.2, facing = 90, pose = "talk", prop = "tea" },
      { time = 23, anchor = "origin", x = 4.6, y = -3.0, facing = 200, pose = "wave", prop = "tea" },
    } },
  },
  dialogue = {
    { time = 1, duration = 3, id = "opening.regular.greeting", speaker = "regular",
      en = "Good morning! Is the new kitchen open already?", ar = "صباح الخير! المطبخ الجديد فتح؟" },
    { time = 4.5, duration = 3, id = "opening.regular.tea", speaker = "regular",
      en = "A glass of tea before work, if you please.", ar = "كوباية شاي قبل الشغل، لو سمحت." },
    { time = 8, duration = 3, id = "opening.chef.reply", speaker = "chef",
      en = "Coming right up. The kettle is already warm.", ar = "حالاً. البراد سخن خلاص." },
    { time = 12, duration = 4, id = "opening.regular.encourage", speaker = "regular",
      en = "Cook like this and the whole street will come by.", ar = "لو طبخت كده الشارع كله هييجي." },
    { time = 17, duration = 4, id = "opening.regular.thanks", speaker = "regular",
      en = "Thank you, chef. See you tomorrow!", ar = "شكراً يا شيف. أشوفك بكرة!" },
  },
}
