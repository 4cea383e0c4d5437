// The dispatch side of a course: travel numbers, ride pose, texts, pop-ups, points, menus and
// ticket colours, read after dispatch.check() has passed.
#include <stdexcept>

#include "Games/Corvane/Course/CourseConfig.h"

namespace Corvane::Dispatch {

namespace {

// Copies the Lua globals dispatch, travel and ride into a CourseConfig. The key lists here drive
// the loops in Read, so adding a key to a required list makes it compulsory for every course. Read
// fills the config as it goes and throws std::runtime_error at the first bad value, so after a
// throw the config may be partly filled.
constexpr const char* kRideBones[] = {"Hips",       "Spine",   "Spine1",    "Spine2",   "Head",
                                      "LeftUpLeg",  "LeftLeg", "LeftFoot",  "RightUpLeg", "RightLeg",
                                      "RightFoot",  "LeftArm", "LeftForeArm", "RightArm", "RightForeArm"};
constexpr const char* kTextKeys[] = {"pause", "resume", "restart", "switch", "raid",    "pass",
                                     "raid_result", "pass_result", "boss", "flank", "opening", "pulse",
                                     "spread", "dash", "reload", "reset", "save_error"};
constexpr const char* kPopKeys[] = {"boss", "armor", "dive", "relay", "kick", "pad", "ring", "rail", "gate"};
constexpr const char* kPointKeys[] = {"vault", "kick", "grind", "rebound", "vent", "ring", "flank"};
// Points the play code also looks up when a course gives them.
constexpr const char* kExtraPointKeys[] = {"rail", "gate"};

// A global that is nil or holds anything but a table throws, so the result can be indexed without
// another check.
sol::table Global(sol::state_view lua, const char* name) {
    sol::object v = lua[name];
    if (v.get_type() != sol::type::table)
        throw std::runtime_error(std::string("dispatch.lua: missing global '") + name + "' table");
    return sol::table(v);
}

sol::table Section(const sol::table& dispatch, const char* name) {
    sol::table t = OptionalTable(dispatch, name);
    if (!t.valid()) throw std::runtime_error(std::string("dispatch.lua: missing 'dispatch.") + name + "' table");
    return t;
}

}  // namespace

void Read(sol::state_view lua, CourseConfig& config) {
    sol::table dispatch = Global(lua, "dispatch");
    sol::table travel = Global(lua, "travel");
    sol::table ride = Global(lua, "ride");

// The macro argument is both the struct member and, as a string, the Lua key. Renaming a member
// therefore renames the key that course scripts must supply.
#define CORVANE_FIELD(name) config.travel.name = TravelNumber(travel, #name);
    CORVANE_TRAVEL_FIELDS(CORVANE_FIELD)
#undef CORVANE_FIELD

    for (const char* bone : kRideBones) config.ride[std::string("mixamorig:") + bone] = RequireVec3(ride, bone, "ride");
    // Exactly 1.0 is refused, 0.99 passes.
    if (!(config.travel.contact < 1.0f)) throw std::runtime_error("travel.contact must precede the end of the strike");

    for (const char* key : kTextKeys) config.texts[key] = RequireText(dispatch, key);
    sol::table pops = Section(dispatch, "pops");
    // The prefix keeps the two sets apart in one map: "boss" is in both key lists, and without it
    // the pop-up text would overwrite the dispatch text.
    for (const char* key : kPopKeys) config.texts[std::string("pop.") + key] = RequireText(pops, key);
    sol::table points = Section(dispatch, "points");
    // Points are stored whole, with the fraction dropped: 150.9 becomes 150.
    for (const char* key : kPointKeys) config.points[key] = TruncateToInt(RequireNumber(points, key, "dispatch.points"));
    for (const char* key : kExtraPointKeys) {
        std::optional<double> v = points.get<std::optional<double>>(key);
        // A missing or non-numeric extra point is no error; this loop then adds no entry for it.
        if (v) config.points[key] = TruncateToInt(*v);
    }

    RequireList(dispatch, "help", config.help);
    RequireList(dispatch, "courses", config.courses);

    sol::table ticket = Section(dispatch, "ticket");
    // The last argument only labels errors, as in "ticket: missing vec3 table 'paper'". Component
    // ranges are not checked.
    config.ticket.paper = RequireVec3(ticket, "paper", "ticket");
    config.ticket.ink = RequireVec3(ticket, "ink", "ticket");
    config.ticket.stamp = RequireVec3(ticket, "stamp", "ticket");
    config.ticket.accent = RequireVec3(ticket, "accent", "ticket");
}

}  // namespace Corvane::Dispatch
