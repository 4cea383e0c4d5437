-- The harbour loop: three doors along the quay streets.
-- 20 x 11 tiles of 16 pixels: '.' street, '#' building, '~' water, '=' pier, 'N' the Newsstand.
return {
  title = "Harbour loop",
  time = 60,
  map = {
    "~~~~~~~~~~~~~~~~~~~~",
    "~~==~~~~~~~~~~~==~~~",
    "....N...............",
    ".##.###.####.###.##.",
    ".##.###.####.###.##.",
    "....................",
    ".###.##.####.##.###.",
    ".###.##.####.##.###.",
    "....................",
    ".####.#####.#####.#.",
    "....................",
  },
  start = { 4, 2 },
  drops = { { 9, 5, "Baker" }, { 14, 8, "Harbour office" }, { 2, 10, "Ropewalk" } },
}
