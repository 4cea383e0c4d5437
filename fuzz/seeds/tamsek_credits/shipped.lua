-- The credits roll: sections of names, then the dedication, in English and Arabic.
return {
  sections = {
    { role = "Cooking", ar = "الطبخ", names = { "Pim", "Posy" },
      names_ar = { "پيم", "پوزي" } },
    { role = "Kitchen code", ar = "برمجة المطبخ", names = { "The Vorn engine team" },
      names_ar = { "فريق محرك ڤورن" } },
    { role = "Street and story", ar = "الشارع والحكاية",
      names = { "The neighbours of El Qa'da", "The football kid" },
      names_ar = { "جيران القعدة", "عيل الكورة" },
      note = "Every guest in this game is somebody's neighbour.", note_ar = "كل ضيف في اللعبة جار لحد." },
    { role = "Thanks", ar = "شكر", names = { "Everyone who stopped by for tea" },
      names_ar = { "كل اللي عدى يشرب شاي" } },
  },
  dedication = {
    en = "For the small kitchens that feed a whole street.",
    ar = "إلى المطابخ الصغيرة اللي بتأكل شارع بحاله.",
  },
}
