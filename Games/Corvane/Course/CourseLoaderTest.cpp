// Courses loaded from real script files: the shipped scripts with a small fixture level, each
// case breaking one field by appending a line to one script.
#include "Games/Corvane/Course/CourseConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Corvane;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::SourceDir;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Several entries hold values a reader has to convert or fill in: mat = 2.7, the unknown shape
// "dome", a tag that is a number, a zero normal, a rail 0.001 long. NamesEveryBrokenField reaches
// into the tables by Lua index, which starts at 1, while the first test uses C++ indexes from 0,
// so a new entry belongs at the end of its list and changes the expected sizes.
const char* kFixtureLevel = R"(
level = {
  title = "Fixture Yard",
  spawn = { 1, 2, 3 },
  spawn_yaw = 45,
  blocks = {
    { x = 0, y = 0, z = 0, sx = 4, sy = 4, sz = 3, mat = 1, color = "stucco" },
    { x = 5, y = 0, z = 1, sx = 1, sy = 1, sz = 1, mat = 2.7, color = { 0.1, 0.2, 0.3 }, shape = "dome",
      climb = false, tag = "crate_stack" },
    { x = 9, y = 0, z = 1, sx = 1, sy = 1, sz = 1, mat = 3, color = "trim", shape = "gable_y", tag = 7 },
  },
  shore = { 1, 2, 3, 4 },
  hull = { 0, 0, 40, 12 },
  paving = { texture = "paving.png", metres = 2 },
  delivery = { key = "fixture_run", travel = 1, period = 2, recovery_hint = 3, roof_pitch = 4,
    stops = { { action = "pickup", at = { 0, 0, 0 }, half = { 1, 1, 1 } },
              { action = "finish", at = { 5, 5, 0 }, half = { 2, 2, 1 }, yaw = 30, ground = true } } },
  scenery = {
    { kind = "palm", x = 0, y = 0, z = 0 },
    { kind = "palm", x = 0, y = 0, z = 0, scale = 2 },
    { kind = "palm", x = 0, y = 0, z = 0, scale = 2, sz = 5 },
    { model = "crane.glb", x = 0, y = 0, z = 0 },
  },
  beacons = { { x = 1, y = 1, z = 1 } },
  boost_rings = { { x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0 }, { x = 0, y = 0, z = 0 } },
  grind_rails = {
    { ax = 0, ay = 0, az = 0, bx = 0, by = 10, bz = 0 },
    { pts = { { 0, 0, 0 }, { 0.001, 0, 0 } } },
    { pts = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 0.01, 0 } }, loop = true },
    { pts = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 } }, loop = true },
  },
  turf = {},
  graffiti = {
    { pos = { 0, 0, 0 }, normal = { 0, 0, 0 }, size = "large" },
    { pos = { 0, 0, 0 }, normal = { 0, -2, 0 } },
    { pos = { 0, 0, 0 }, normal = { 1, 0, 0 }, size = "medium" },
    { pos = { 0, 0, 0 }, normal = { 1, 0, 0 }, size = "large" },
    { pos = { 0, 0, 0 }, normal = { 1, 0, 0 }, size = "medium", name = "Fifth", rep = 60 },
  },
  spray_cans = { { 1, 2, 3 } },
  checkpoints = { {x=0,y=0,z=0}, {x=0,y=0,z=0}, {x=0,y=0,z=0}, {x=0,y=0,z=0}, {x=0,y=0,z=0}, {x=0,y=0,z=0},
                  {x=0,y=0,z=0}, {x=0,y=0,z=0}, {x=0,y=0,z=0}, {x=0,y=0,z=0}, {x=0,y=0,z=0},
                  {x=0,y=0,z=0, r = 4} },
  boss = { bounds = { -10, 10, 0, 5 }, x = 0, y = 2, z = 0 },
}
)";

// A game folder holding the shipped tuning, style and dispatch scripts and the fixture level.
struct Fixture {
    TempDir dir{"corvane-course"};
    Vorn::Games::GameSpec spec;

    Fixture() {
        spec.id = "corvane";
        spec.dir = dir / "Corvane";
        Reset();
    }
    fs::path Script(const std::string& name) const { return spec.dir / "Scripts" / name; }
    // Writes the five files anew, which drops what Append added. Other files a test wrote into the
    // folder stay.
    void Reset() {
        for (const char* name : {"tuning.lua", "style.lua", "dispatch.lua", "dressing.lua"})
            WriteBytes(Script(name), ReadBytes(SourceDir() / "Games/Corvane/Scripts" / name));
        WriteBytes(Script("levels/fixture.lua"), kFixtureLevel);
    }
    // Adds the code after the script's own text, so it runs last and overrides what the script
    // set. The leading newline keeps it apart from a last line that has no line end or is a
    // comment. Calls add up until Reset.
    void Append(const std::string& name, const std::string& code) {
        const fs::path p = Script(name);
        WriteBytes(p, ReadBytes(p) + "\n" + code + "\n");
    }
    // Loads the course and gives back the error text, or "(loaded)" when nothing was thrown. An
    // exception that is no std::runtime_error passes through and fails the test. Each call loads
    // the course anew.
    std::string Failure(const std::string& course = "fixture.lua") {
        try {
            LoadCourse(spec, course);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(loaded)";
    }
};

TEST(CourseLoader, ReadsEveryPartOfAFixtureCourse) {
    Fixture f;
    // 149.9 shows the cut towards zero (149 below), and 0.99 lies just under the limit, as a
    // contact of 1 is refused in the next test.
    f.Append("dispatch.lua", "dispatch.points.vault = 149.9; travel.recoil = 0.5; travel.contact = 0.99");
    f.Append("style.lua", "style.sun_dir = { 0, 0, 2 }");
    CourseConfig c = LoadCourse(f.spec, "fixture.lua");
    ASSERT_TRUE(c.lua);

    // run_speed and beacon_hp are the first and last names of the field list, so both ends of the
    // macro's reads are covered. Their values, like the counts of ride entries and courses below,
    // come from the shipped scripts and change with them.
    EXPECT_FLOAT_EQ(c.tuning.run_speed, 6.4f);
    EXPECT_FLOAT_EQ(c.tuning.beacon_hp, 6.0f);
    EXPECT_EQ(c.style.sky_painting, "sky_dusk.png");
    EXPECT_EQ(c.style.palette.size(), 16u);
    EXPECT_EQ(c.style.sun_dir, Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(c.travel.rear_depth, 1.5f);
    EXPECT_EQ(c.ride.size(), 15u);
    EXPECT_TRUE(c.ride.count("mixamorig:Hips"));
    EXPECT_EQ(c.points.at("vault"), 149);
    EXPECT_FLOAT_EQ(c.travel.recoil, 0.5f);
    EXPECT_FLOAT_EQ(c.travel.contact, 0.99f);
    EXPECT_EQ(c.Text("pop.gate"), "GATE");
    EXPECT_THROW(c.Text("no_such_text"), std::out_of_range);
    EXPECT_EQ(c.courses.size(), 5u);

    const Level& L = c.level;
    EXPECT_EQ(L.title, "Fixture Yard");
    ASSERT_EQ(L.blocks.size(), 3u);
    const Block& b = L.blocks[0];
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(b.shape, kShapeBox);
    // The fixture gives this block none of the four flags, so these are their defaults.
    EXPECT_TRUE(b.solid && b.climb && !b.hidden && !b.moving);
    EXPECT_EQ(b.color, c.style.palette.at("stucco"));
    EXPECT_EQ(b.size, Vec3(4, 4, 3));
    EXPECT_EQ(L.blocks[1].shape, kShapeBox);  // "dome" is no shape of ours
    EXPECT_EQ(L.blocks[1].mat, 2);
    EXPECT_FALSE(L.blocks[1].climb);
    EXPECT_EQ(L.blocks[1].tag, "crate_stack");
    EXPECT_EQ(L.blocks[2].shape, kShapeGableY);
    // tag = 7 is a number, and a tag that is not text reads as empty.
    EXPECT_EQ(L.blocks[2].tag, "");

    EXPECT_EQ(L.delivery.key, "fixture_run");
    ASSERT_EQ(L.delivery.stops.size(), 2u);
    // The first stop has no yaw and gets 90; yawGiven tells this filled-in value from a 90 written
    // in the script. The second stop gives 30.
    EXPECT_FLOAT_EQ(L.delivery.stops[0].yaw, 90.0f);
    EXPECT_FALSE(L.delivery.stops[0].yawGiven);
    EXPECT_TRUE(L.delivery.stops[1].yawGiven && L.delivery.stops[1].ground);

    ASSERT_EQ(L.scenery.size(), 4u);
    // With no scale the size is 1 on all axes, scale = 2 sets all three, and sz = 5 then replaces
    // the z part alone.
    EXPECT_EQ(L.scenery[0].scale, Vec3(1, 1, 1));
    EXPECT_EQ(L.scenery[1].scale, Vec3(2, 2, 2));
    EXPECT_EQ(L.scenery[2].scale, Vec3(2, 2, 5));
    // Neither the beacon nor the boss gives hp, so both take it from the tuning; LoadCourse must
    // read the tuning before the level for this to hold.
    EXPECT_FLOAT_EQ(L.beacons[0].hp, c.tuning.beacon_hp);
    EXPECT_FLOAT_EQ(L.boss.hp, c.tuning.boss_max_hp);
    EXPECT_FLOAT_EQ(L.boss.yaw, -90.0f);

    EXPECT_EQ(L.boost_rings[0].dir, Vec3(0, 1, 0));
    // With no direction at all the ring points along (0, 1, 0.15). Its squared length is 1 +
    // 0.0225 = 1.0225, hence the root in both expected values.
    EXPECT_NEAR(L.boost_rings[1].dir.y, 1.0f / std::sqrt(1.0225f), 1e-6f);
    EXPECT_NEAR(L.boost_rings[1].dir.z, 0.15f / std::sqrt(1.0225f), 1e-6f);

    ASSERT_EQ(L.grind_rails.size(), 4u);
    EXPECT_EQ(L.grind_rails[0].points.size(), 2u);
    EXPECT_FLOAT_EQ(L.grind_rails[0].total, 10.0f);
    EXPECT_FLOAT_EQ(L.grind_rails[1].total, 0.5f);        // segments of at least 0.01, a total of at least 0.5
    // The last point lies 0.01 from the first, so no point is added. The next rail ends about 14.1
    // away from its start and grows from three points to four.
    EXPECT_EQ(L.grind_rails[2].points.size(), 4u);        // already closed within 0.05
    EXPECT_EQ(L.grind_rails[3].points.size(), 4u);        // closed by a copy of the first point
    EXPECT_EQ(L.grind_rails[3].b, L.grind_rails[3].a);

    // An empty turf table is enough to count as present; the district falls back to the level's
    // title and the heat steps to fixed numbers.
    EXPECT_TRUE(L.turf.present);
    EXPECT_EQ(L.turf.district, "Fixture Yard");
    EXPECT_EQ(L.turf.heat1, 35);
    EXPECT_EQ(L.turf.heat3, 125);

    ASSERT_EQ(L.tag_spots.size(), 5u);
    EXPECT_EQ(L.tag_spots[0].normal, Vec3(0, -1, 0));
    EXPECT_EQ(L.tag_spots[0].mural, "mural_veder_bay_xl.png");
    // The expected patterns have six steps for large, four for medium and none where no size is
    // given. The spot's number, counted from 1, picks among the patterns: spot 1 gives (1 - 1) mod
    // 3 = 0 and spot 4 gives (4 - 1) mod 3 = 0, so the two large spots share one.
    EXPECT_EQ(L.tag_spots[0].pattern, (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(L.tag_spots[1].name, "Tag Spot 2");
    EXPECT_TRUE(L.tag_spots[1].pattern.empty());
    EXPECT_FLOAT_EQ(L.tag_spots[1].w, 2.6f);
    EXPECT_EQ(L.tag_spots[2].pattern, (std::vector<int32_t>{0, 3, 2, 1}));   // (3 - 1) mod 4
    EXPECT_EQ(L.tag_spots[3].pattern, (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));  // (4 - 1) mod 3
    EXPECT_EQ(L.tag_spots[4].pattern, (std::vector<int32_t>{0, 1, 2, 3}));   // (5 - 1) mod 4
    EXPECT_EQ(L.tag_spots[4].rep, 60);
    EXPECT_EQ(L.spray_cans.at(0), Vec3(1, 2, 3));
    ASSERT_EQ(L.checkpoints.size(), 12u);
    EXPECT_EQ(L.checkpoints[11].name, "Gate 12");
    EXPECT_FLOAT_EQ(L.checkpoints[11].r, 4.0f);
}

// The whole message is compared, so a new wording in a reader has to be repeated here. LoadCourse
// stops at the first failure and reads dispatch, tuning, style and level in that order, so a row
// with two faults would show just the earlier one. Rows also mark limits: the text '6.4' is not
// taken for a number, and a travel.contact of 1 is refused.
TEST(CourseLoader, NamesEveryBrokenField) {
    struct Case {
        const char* script;  // the script the line is appended to
        const char* line;
        const char* message;
    } cases[] = {
        {"tuning.lua", "tuning.run_speed = '6.4'", "tuning.lua: missing numeric field 'run_speed'"},
        {"tuning.lua", "tuning = nil", "tuning.lua: missing global 'tuning' table"},
        {"style.lua", "style = nil", "style.lua: missing global 'style' table"},
        {"style.lua", "style.kite = nil", "style.lua: missing 'style.kite' palette"},
        {"style.lua", "style.kite.scarf = nil", "style.kite: missing vec3 table 'scarf'"},
        {"style.lua", "style.sky_painting = nil", "dispatch.lua needs text for sky_painting"},
        {"style.lua", "style.road = nil", "style.lua: missing vec3 table 'road'"},
        {"style.lua", "style.sun_color = { 1, 'x', 0 }", "style.lua: 'sun_color' element 2 is not a numeric type"},
        {"dispatch.lua", "travel.recoil = 0", "Invalid travel.recoil"},
        {"dispatch.lua", "travel.recoil = -0.2", "Invalid travel.recoil"},
        {"dispatch.lua", "travel.jump_peak = 0/0", "Invalid travel.jump_peak"},
        {"dispatch.lua", "travel.contact = 1", "travel.contact must precede the end of the strike"},
        {"dispatch.lua", "travel.carry_cap = nil", "dispatch.lua travel: missing numeric field 'carry_cap'"},
        {"dispatch.lua", "ride.Head = nil", "ride: missing vec3 table 'Head'"},
        {"dispatch.lua", "travel = nil", "dispatch.lua: missing global 'travel' table"},
        {"dispatch.lua", "dispatch.resume = nil", "dispatch.lua needs text for resume"},
        {"dispatch.lua", "dispatch.pops.gate = nil", "dispatch.lua needs text for gate"},
        {"dispatch.lua", "dispatch.help = {}", "dispatch needs help"},
        {"dispatch.lua", "dispatch.courses = nil", "dispatch needs courses"},
        {"dispatch.lua", "dispatch.ticket.ink = nil", "ticket: missing vec3 table 'ink'"},
        {"dispatch.lua", "dispatch.ticket = nil", "dispatch.lua: missing 'dispatch.ticket' table"},
        {"dispatch.lua", "function dispatch.check() error('the tables disagree', 0) end", "the tables disagree"},
        {"levels/fixture.lua", "level = nil", "level script: missing global 'level' table"},
        {"levels/fixture.lua", "level.spawn = nil", "level: missing vec3 table 'spawn'"},
        {"levels/fixture.lua", "level.spawn_yaw = true", "level: missing numeric field 'spawn_yaw'"},
        {"levels/fixture.lua", "level.blocks = nil", "level script: missing 'level.blocks'"},
        {"levels/fixture.lua", "level.blocks[1].color = 'sand'", "level block unknown style color: sand"},
        {"levels/fixture.lua", "level.blocks[1].color = nil", "level block missing 'color'"},
        {"levels/fixture.lua", "level.blocks[2].mat = nil", "block: missing numeric field 'mat'"},
        {"levels/fixture.lua", "level.blocks[3].sz = nil", "block: missing numeric field 'sz'"},
        {"levels/fixture.lua", "level.hull = { 0, 0, 40, 0 }", "level.hull needs positive waterline radii"},
        {"levels/fixture.lua", "level.shore = { 1, 2, 3 }", "level requires four numbers for shore"},
        {"levels/fixture.lua", "level.paving.metres = 0", "level.paving requires a texture and positive metres"},
        {"levels/fixture.lua", "level.paving.texture = nil", "dispatch.lua needs text for texture"},
        {"levels/fixture.lua", "level.delivery.period = nil", "delivery: missing numeric field 'period'"},
        {"levels/fixture.lua", "level.delivery.stops[2].half = nil", "delivery.stop: missing vec3 table 'half'"},
        {"levels/fixture.lua", "level.scenery[1].sx = 0", "scenery dimensions must be positive for palm"},
        {"levels/fixture.lua", "level.scenery[4].sy = -1", "scenery dimensions must be positive for crane.glb"},
        {"levels/fixture.lua", "level.scenery[1].kind = nil", "scenery needs kind or model"},
        {"levels/fixture.lua", "level.props = { { x = 0, y = 0, z = 0, r = 1 } }", "prop: missing vec3 table 'color'"},
        {"levels/fixture.lua", "level.enemies = { { x = 0, y = 0, z = 0 } }", "enemy: missing numeric field 'hp'"},
        {"levels/fixture.lua", "level.boss.bounds = { 10, -10, 0, 5 }", "boss.bounds must be ordered xmin, xmax, ymin, ymax"},
        {"levels/fixture.lua", "level.boss.bounds = nil", "level requires four numbers for bounds"},
        {"levels/fixture.lua", "level.grind_rails[2].pts = { { 1, 2, 3 } }", "grind_rail.pts needs at least 2 points"},
        {"levels/fixture.lua", "level.grind_rails[1].by = nil", "grind_rail: missing numeric field 'by'"},
        {"levels/fixture.lua", "level.graffiti[2].normal = nil", "graffiti: missing vec3 table 'normal'"},
        {"levels/fixture.lua", "level.checkpoints[3].x = nil", "checkpoint: missing numeric field 'x'"},
        // Names that become file names or asset paths stay where they belong.
        {"levels/fixture.lua", "level.delivery.key = '../../x'",
         "delivery.key must be one word of letters, digits, _ or -: ../../x"},
        {"levels/fixture.lua", "level.delivery.key = 'two words'",
         "delivery.key must be one word of letters, digits, _ or -: two words"},
        {"levels/fixture.lua", "level.delivery.key = string.rep('k', 65)",
         "delivery.key must be one word of letters, digits, _ or -: "
         "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
        {"style.lua", "style.sky_painting = '../../../etc/passwd'",
         "style.lua: asset name leaves its folder: ../../../etc/passwd"},
        {"style.lua", "style.booster_art = '/tmp/booster.png'", "style.lua: asset name leaves its folder: /tmp/booster.png"},
        {"levels/fixture.lua", "level.paving.texture = 'C:/paving.png'",
         "level.paving: asset name leaves its folder: C:/paving.png"},
        {"levels/fixture.lua", "level.scenery[4].model = '..\\\\crane.glb'",
         "scenery: asset name leaves its folder: ..\\crane.glb"},
        {"levels/fixture.lua", "level.graffiti[1].mural = 'walls/../../x.png'",
         "graffiti: asset name leaves its folder: walls/../../x.png"},
    };
    Fixture f;
    // The row with the backslashes passes two languages: C++ turns the four into two and Lua turns
    // those into one, so the loader sees ..\crane.glb and has to treat the backslash as a
    // separator too.
    for (const Case& c : cases) {
        // Undoes the last row's line; without it the breaks would pile up and an early one would
        // hide the later ones.
        f.Reset();
        f.Append(c.script, c.line);
        EXPECT_EQ(f.Failure(), c.message) << c.script << ": " << c.line;
    }
    // Names that merely look odd are fine.
    f.Reset();
    // The part ..crane.glb begins with two dots but is not "..", so it stays in its folder. The
    // key mixes both letter cases, a digit, a hyphen and an underscore.
    f.Append("levels/fixture.lua", "level.scenery[4].model = 'docks/..crane.glb'; level.delivery.key = 'Run-2_b'");
    EXPECT_EQ(f.Failure(), "(loaded)");
}

TEST(CourseLoader, ScriptFailuresNameTheScript) {
    Fixture f;
    const std::string level = f.Script("levels/fixture.lua").generic_string();

    // A syntax error stops the load before the data check runs.
    f.Append("dispatch.lua", "function dispatch.check() error('check ran', 0) end");
    // The open table makes the level fail to compile. RunScriptFile throws there, before
    // LoadCourse calls dispatch.check, so the message names the level and not 'check ran'.
    f.Append("levels/fixture.lua", "level = {");
    EXPECT_THAT(f.Failure(), StartsWith("Corvane Lua error (" + level + "): "));
    EXPECT_THAT(f.Failure(), HasSubstr("expected"));

    f.Reset();
    // Called without a level argument, error puts the chunk name and line in front of its text, so
    // the test looks at the start and for the words instead of the whole message.
    f.Append("levels/fixture.lua", "error('no course today')");
    EXPECT_THAT(f.Failure(), StartsWith("Corvane Lua error (" + level + "): "));
    EXPECT_THAT(f.Failure(), HasSubstr("no course today"));

    f.Reset();
    // This error comes from reading the file and has no Lua prefix. The bare name shows up under
    // levels/, as LoadCourse puts it there.
    EXPECT_EQ(f.Failure("missing.lua"),
              "Cannot read script: " + (f.spec.dir / "Scripts" / "levels/missing.lua").string());

    // A runaway loop in a mod's level is stopped by the budget (well within a second on a quiet
    // machine; the bound leaves room for a busy one).
    f.Reset();
    f.Append("levels/fixture.lua", "while true do end");
    const auto start = std::chrono::steady_clock::now();
    const std::string message = f.Failure();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_THAT(message, StartsWith("Corvane Lua error (" + level + "): "));
    EXPECT_THAT(message, HasSubstr(Vorn::Scripts::kBudgetMessage));
    EXPECT_LT(took, std::chrono::seconds(10));

    f.Reset();
    // The loop now sits in the check, which has a budget of its own in LoadCourse; its error
    // carries no script prefix, so just the budget text is looked for.
    f.Append("dispatch.lua", "function dispatch.check() while true do end end");
    EXPECT_THAT(f.Failure(), HasSubstr(Vorn::Scripts::kBudgetMessage));
}

TEST(CourseLoader, ScriptsRunInASandboxAsText) {
    Fixture f;
    // The level script itself looks for the names and raises an error for the first one it finds;
    // the 0 leaves out the position. A load that goes through means none of them is set.
    f.Append("levels/fixture.lua", R"(
for _, name in ipairs({ "io", "os", "require", "package", "dofile", "loadfile", "load", "debug", "ffi" }) do
  if _G[name] ~= nil then error(name .. " is reachable", 0) end
end)");
    EXPECT_EQ(f.Failure(), "(loaded)");

    // Compiled chunks are refused outside a verified package.
    sol::state lua;
    lua.open_libraries(sol::lib::base, sol::lib::string);
    // The function would set level to nil if it ran, and the load would then fail with "level
    // script: missing global 'level' table". The prefix expected below comes from RunScriptFile,
    // so it shows that the chunk itself was refused.
    std::string bytecode = lua.safe_script("return string.dump(function() level = nil end)").get<std::string>();
    WriteBytes(f.Script("levels/fixture.lua"), bytecode);
    EXPECT_THAT(f.Failure(), StartsWith("Corvane Lua error (" + f.Script("levels/fixture.lua").generic_string() + "): "));
}

TEST(CourseLoader, CourseNamesWithoutAFolderLieInLevels) {
    Fixture f;
    // kFixtureLevel ends with a line end, so the added statement stands on its own line and
    // replaces the title. The titles show which file was run.
    WriteBytes(f.Script("levels/harbor.lua"), std::string(kFixtureLevel) + "level.title = 'from levels'");
    WriteBytes(f.Script("tours/alley.lua"), std::string(kFixtureLevel) + "level.title = 'from tours'");
    EXPECT_EQ(LoadCourse(f.spec, "harbor.lua").level.title, "from levels");
    EXPECT_EQ(LoadCourse(f.spec, "tours/alley.lua").level.title, "from tours");
    // A mod's copy of a script lies over the game's.
    f.spec.mod = "night";
    // The game's harbor.lua is still in place, so the title 'mod' proves that the copy under
    // Mods/night was chosen over it. The copy keeps the same path below Scripts.
    WriteBytes(f.spec.dir / "Mods/night/Scripts/levels/harbor.lua", std::string(kFixtureLevel) + "level.title = 'mod'");
    EXPECT_EQ(LoadCourse(f.spec, "harbor.lua").level.title, "mod");
}

TEST(CourseLoader, MovingHandsOverTheStateAndNextCourseWraps) {
    Fixture f;
    CourseConfig a = LoadCourse(f.spec, "fixture.lua");
    // A weak pointer does not keep the state alive, so expired() tells when the last owner has let
    // go.
    std::weak_ptr<sol::state> state = a.lua;
    CourseConfig b = std::move(a);
    EXPECT_FALSE(a.lua);
    EXPECT_TRUE(a.texts.empty() && a.courses.empty() && a.level.blocks.empty());
    EXPECT_FALSE(state.expired());
    b = CourseConfig();
    EXPECT_TRUE(state.expired());

    CourseConfig c;
    c.courses = {"a.lua", "b.lua", "c.lua"};
    EXPECT_EQ(c.NextCourse("a.lua"), "b.lua");
    EXPECT_EQ(c.NextCourse("c.lua"), "a.lua");
    EXPECT_EQ(c.NextCourse("x.lua"), "a.lua");
}

TEST(CourseLoader, EveryShippedCourseLoads) {
    Vorn::Games::GameSpec spec;
    spec.id = "corvane";
    spec.dir = SourceDir() / "Games/Corvane";
    CourseConfig first = LoadCourse(spec, "courtyard.lua");
    ASSERT_EQ(first.courses.size(), 5u);
    for (const std::string& course : first.courses) {
        SCOPED_TRACE(course);
        CourseConfig c = LoadCourse(spec, course);
        EXPECT_FALSE(c.level.blocks.empty());
        EXPECT_EQ(c.style.palette.size(), 16u);
        EXPECT_LT(c.travel.contact, 1.0f);
        // Every course the menu lists has a label and a tag for it.
        Vorn::Scripts::InstructionBudget budget(*c.lua, kCallBudget);
        // The load's guard ended with LoadCourse, so this call runs under the smaller kCallBudget
        // set above. A course that course_meta does not list leaves m nil, and indexing it raises
        // the error that makes meta invalid.
        auto meta = c.lua->safe_script("local m = dispatch.course_meta['" + course + "']; return m.label, m.tag");
        ASSERT_TRUE(meta.valid()) << meta.error_text();
    }
    // From here on the expected facts belong to single shipped levels, so a change to those
    // scripts has to be followed here.
    EXPECT_EQ(first.level.beacons.size(), 3u);
    EXPECT_TRUE(first.level.boss.present);
    EXPECT_TRUE(first.level.checkpoints.empty() && !first.level.turf.present && !first.level.HasRoute());
    CourseConfig turf = LoadCourse(spec, "veder_funk.lua");
    EXPECT_TRUE(turf.level.turf.present);
    EXPECT_EQ(turf.level.turf.district, "Veder Funk Plaza");
    CourseConfig run = LoadCourse(spec, "harbor_run.lua");
    EXPECT_EQ(run.level.delivery.key, "harbor_run");
    ASSERT_GE(run.level.delivery.stops.size(), 2u);
    EXPECT_EQ(run.level.delivery.stops.back().action, "finish");
    EXPECT_FALSE(LoadCourse(spec, "parkour_course.lua").level.checkpoints.empty());
}

}  // namespace
