-- The ending: after the last service at El Qa'da the street gathers on the patio, and the chef
-- comes out to meet everyone who came by over the season.
return {
  kind = "cinematic",
  name = "The whole street",
  level = "shifts/q06.lua",
  duration = 40,
  night = 0.6,
  camera = {
    { time = 0, anchor = "patio", x = -1.5, y = -1, height = 7, tilt = 1.1 },
    { time = 12, anchor = "patio", x = -1, y = 0, height = 5.5, tilt = 1.0 },
    { time = 24, anchor = "door", x = 1.2, y = 0, height = 5, tilt = 0.9 },
    { time = 36, anchor = "patio", x = -0.5, y = 0.5, height = 7.5, tilt = 1.2 },
  },
  actors = {
    { id = "chef", kind = "chef", keys = {
      { time = 0, anchor = "origin", x = 8.8, y = 5.6, facing = 0, pose = "work" },
      { time = 12, anchor = "origin", x = 8.8, y = 5.6, facing = 0, pose = "idle" },
      { time = 15, anchor = "origin", x = 10.6, y = 5.6, facing = 0, pose = "wave" },
      { time = 19, anchor = "origin", x = 12.0, y = 6.4, facing = -90, pose = "talk" },
      { time = 30, anchor = "origin", x = 12.0, y = 6.4, facing = -90, pose = "wave", prop = "tray" },
    } },
    { id = "elder", kind = "elder", keys = {
      { time = 0, anchor = "origin", x = 14.0, y = 1.2, facing = 180, pose = "idle" },
      { time = 2, anchor = "origin", x = 13.6, y = 1.0, facing = 180, pose = "talk" },
      { time = 5, anchor = "origin", x = 11.2, y = 1.0, facing = 90, pose = "idle" },
      { time = 6, anchor = "origin", x = 11.2, y = 2.2, facing = 0, pose = "sit", prop = "tea" },
    } },
    { id = "rider", kind = "rider", keys = {
      { time = 0, anchor = "origin", x = 14.2, y = 6.2, facing = 180, pose = "idle" },
      { time = 4, anchor = "origin", x = 11.2, y = 6.2, facing = 180, pose = "idle" },
      { time = 6, anchor = "origin", x = 11.2, y = 4.6, facing = 0, pose = "talk" },
      { time = 10, anchor = "origin", x = 11.2, y = 4.6, facing = 0, pose = "sit" },
    } },
    { id = "kid", kind = "kid", keys = {
      { time = 0, anchor = "origin", x = 14.3, y = 6.3, facing = -90, pose = "idle", prop = "ball" },
      { time = 8, anchor = "origin", x = 14.3, y = 3.3, facing = 180, pose = "wave", prop = "ball" },
      { time = 13, anchor = "origin", x = 14.3, y = 3.3, facing = 180, pose = "talk", prop = "ball" },
    } },
    { id = "regular", kind = "regular", keys = {
      { time = 0, anchor = "origin", x = 11.2, y = 3.3, facing = 0, pose = "idle", prop = "tea" },
      { time = 19, anchor = "origin", x = 11.2, y = 3.3, facing = 60, pose = "talk", prop = "tea" },
      { time = 28, anchor = "origin", x = 11.2, y = 3.3, facing = 60, pose = "wave", prop = "tea" },
    } },
  },
  dialogue = {
    { time = 2, duration = 3.5, id = "ending.elder.gather", speaker = "elder",
      en = "Come, sit. Everyone is here tonight.", ar = "تعالوا اقعدوا. الكل هنا الليلة." },
    { time = 6, duration = 3.5, id = "ending.rider.rest", speaker = "rider",
      en = "No more deliveries for me. I'm eating here.", ar = "خلاص مفيش توصيل. هاكل هنا." },
    { time = 10, duration = 3, id = "ending.kid.help", speaker = "kid",
      en = "I'll carry the plates! No ball, I promise.", ar = "أنا هشيل الأطباق! من غير كورة، وعد." },
    { time = 14, duration = 4, id = "ending.chef.welcome", speaker = "chef",
      en = "Welcome, all of you. Dinner is on the house.", ar = "أهلاً بيكم كلكم. العشا على حسابنا." },
    { time = 19, duration = 4, id = "ending.regular.callback", speaker = "regular",
      en = "I told you the whole street would come by.", ar = "قلتلك الشارع كله هييجي." },
    { time = 24, duration = 3.5, id = "ending.chef.callback", speaker = "chef",
      en = "And the kettle is still warm.", ar = "والبراد لسه سخن." },
    { time = 29, duration = 4, id = "ending.crowd.laugh", speaker = "crowd",
      en = "(laughter)", ar = "(ضحك)" },
  },
}
