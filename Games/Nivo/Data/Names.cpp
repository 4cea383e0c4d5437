// Names of things fixed in the program that the meta game's data refers to.
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo {

// Holds fixed name tables and the Field readers that turn a name or colour in Lua data into a
// value for the program. For dangers, save counts and feats the number comes from the position in
// the table, so reordering a table changes what existing data means. A name that is not found ends
// in Fail, with the accepted names listed from the same tables.
const std::array<const char*, 5> DangerNames = {"wolves", "ice", "dark", "wind", "slides"};

// Must stay under 100 entries, because SaveCount gives the chapters the numbers from 100 on.
const std::array<const char*, 18> SaveCountNames = {
    "stars",    "frost",   "storms", "daily_best", "daily_wins", "endless_best", "chapters",     "rescued", "built",
    "chopped",  "nights",  "games_won", "runs",    "wins",       "embers_total", "coats",        "auras",   "trophies",
};

const std::array<const char*, 16> FeatIdNames = {
    "warm_hands",  "no_help",      "flawless",   "early_spring", "wolf_proof", "light_feet",     "never_buried",
    "winter_over", "ember_hunter", "bath_master", "crowd_surfer", "pin_pusher", "week_of_warmth", "dressed",
    "home_sweet",  "endless10",
};

// Numbers are written out because they are not positions: they jump from 5 to 10 after camo.
const std::array<CoatPatternEntry, 19> CoatPatternName = {{
    {"plain", 0},   {"stripes", 1},   {"plaid", 2},     {"dots", 3},     {"nordic", 4},
    {"camo", 5},    {"aurora", 10},   {"prism", 11},    {"galaxy", 12},  {"ember", 13},
    {"frost", 14},  {"snowfall", 15}, {"lanterns", 16}, {"hearth", 17},  {"starlit", 18},
    {"polar", 19},  {"comet", 20},    {"deepfrost", 21}, {"storm", 22},
}};

namespace Lua {

int32_t Field::Danger() const {
    const std::string name = String();
    for (size_t i = 0; i < DangerNames.size(); ++i)
        if (name == DangerNames[i]) return static_cast<int32_t>(i);
    Fail("expected a danger (" + JoinNames({DangerNames.begin(), DangerNames.end()}) + "), got " + Describe());
}

// One number covers three tables: save counts from 0, chapters from 100, feats from 200. So
// "frost" gives 1 and "no_help" gives 201. A name present in two tables would be taken from the
// earlier one.
int32_t Field::SaveCount() const {
    const std::string name = String();
    for (size_t i = 0; i < SaveCountNames.size(); ++i)
        if (name == SaveCountNames[i]) return static_cast<int32_t>(i);
    for (size_t i = 0; i < ChapterNames.size(); ++i)
        if (name == ChapterNames[i]) return 100 + static_cast<int32_t>(i);
    for (size_t i = 0; i < FeatIdNames.size(); ++i)
        if (name == FeatIdNames[i]) return 200 + static_cast<int32_t>(i);
    Fail("expected a count the save keeps (" + JoinNames({SaveCountNames.begin(), SaveCountNames.end()}) +
         "), a chapter's id (its wins: " + JoinNames({ChapterNames.begin(), ChapterNames.end()}) +
         ") or a feat's id (1 once earned: " + JoinNames({FeatIdNames.begin(), FeatIdNames.end()}) + ")");
}

Rgba Field::Colour() const {
    auto fail = [this] { Fail("expected a colour like \"#F6D27A\", got " + Describe()); };
    const std::string text = String();
    // Checked before any digit is read, since the pairs below index up to position 6.
    if (text.size() != 7 || text[0] != '#') fail();
    auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        fail();
        return 0;
    };
    // Two hex digits make one channel: "F6" is 15 * 16 + 6 = 246, and 246 / 255 is about 0.965.
    auto pair = [&](size_t at) { return static_cast<float>(digit(text[at]) * 16 + digit(text[at + 1])) / 255.0f; };
    Rgba out;
    out.r = pair(1);
    out.g = pair(3);
    out.b = pair(5);
    // The text has no place for alpha, so the colour is fully opaque.
    out.a = 1;
    return out;
}

}  // namespace Lua
}  // namespace Nivo
