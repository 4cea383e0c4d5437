// Scene scripts read, staged in their kitchens and sampled: the reader's messages on a table of
// sources, the shipped scenes' walks, routes around scenery and the motion rules.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Data/KitchenGeometry.h"
#include "Games/Tamsek/Story/CinematicScene.h"

using Tamsek::CinematicScene;
using Tamsek::Point;
using Tamsek::StudioPreview;

namespace {

// The message of reading a chunk's result as a scene, or "" when it reads.
std::string ReadMessage(const std::string& chunk) {
    // Each call gets its own sandboxed state, so globals set by one chunk cannot reach the next
    // source.
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    sol::protected_function_result r = lua.safe_script(chunk, sol::script_pass_on_error);
    // A chunk that fails to run gives a text no case expects, so a typo in a test source shows as
    // a mismatch instead of passing for a reader message.
    if (!r.valid()) return "script failed";
    try {
        // The result goes over as a plain object, not a table, because Parse itself has to answer
        // for results such as nil.
        CinematicScene::Parse(r.get<sol::object>());
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A scene table around the given fields (camera and actors default to the least that reads).
std::string Scene(const std::string& fields, const std::string& camera = "{{time=0}}",
                  const std::string& actors = "{}") {
    // `fields` comes last, after a comma. When it is empty the table ends in ", }", which Lua
    // accepts as a trailing separator.
    return "return {kind='cinematic', level='shifts/tutorial.lua', camera=" + camera + ", actors=" + actors + ", " +
           fields + "}";
}

// Ids run a0, a1 and so on, so they stay unique and only the number of actors is under test.
// ManyActors(2) gives a0 and a1, which is why a dialogue case can name 'a1' as its speaker.
std::string ManyActors(int n) {
    std::string out = "{";
    for (int i = 0; i < n; ++i) out += "{id='a" + std::to_string(i) + "', kind='chef', keys={{time=0}}},";
    return out + "}";
}

// Stages scenes against the game's real source tree. SetUp and StageText change process-wide
// settings, the asset root and the script overrides, and TearDown puts both back so that later
// tests start without them.
class StagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        spec.id = "tamsek";
        spec.dir = Vorn::Testing::SourceDir() / "Games" / "Tamsek";
        Vorn::Games::ReadGameConfig(spec);
    }
    void TearDown() override {
        // The override setting was given the address of a fixture member. TearDown runs before the
        // fixture is destroyed, so clearing it here keeps the pointer from outliving the map.
        Vorn::Scripts::SetScriptOverrides(nullptr);
        Vorn::Package::AssetRoot.clear();
    }
    // Stages `text` as cinematics/test.lua through the override map; the message, or "".
    std::string StageText(StudioPreview& staged, const std::string& text) {
        // The key is the canonical path of the file that Stage is asked for below. Staging again
        // in the same test replaces the text under that key, so one test can try several scenes in
        // turn.
        overrides[Vorn::Games::CanonicalPath(spec.dir / "Scripts" / "cinematics" / "test.lua")] = text;
        Vorn::Scripts::SetScriptOverrides(&overrides);
        try {
            CinematicScene::Stage(staged, spec, "cinematics/test.lua", Tamsek::Chef{});
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    Vorn::Games::GameSpec spec;
    Vorn::Scripts::ScriptOverrides overrides;
};

}  // namespace

TEST(CinematicReader, MessagesOnMalformedAndEdgeSources) {
    const std::string keys = "{{time=0}}";
    // Source to expected message, where "" means the scene reads. Sources with several faults also
    // fix the order of the checks: duration=0 is reported although the level is missing too, and
    // the missing level is reported before camera=false. Limits are tried from both sides: 32
    // actors read and 33 do not. A line at 24 lasting 1.01 ends at 25.01 and fails against the
    // default duration of 25, while 24.5 + 0.5005 = 25.0005 still reads, so the end has a small
    // tolerance.
    const std::map<std::string, std::string> cases = {
        // the self-test's five sources
        {"return nil", "Cinematic script must return a table"},
        {"return {kind=123}", "Select a cinematic Lua file"},
        {"return {kind='cinematic',camera=false}", "Cinematic level must be a shifts/*.lua file"},
        {"return {kind='cinematic',duration=0}", "Cinematic field out of range: duration"},
        {"return {kind='cinematic',level='../bad.lua'}", "Cinematic level must be a shifts/*.lua file"},
        // fields and their ranges
        {"return {kind='cinematic', level='shifts/../x.lua', camera={{time=0}}, actors={}}",
         "Cinematic level must be a shifts/*.lua file"},
        {"return {kind='cinematic', level='cinematics/a.lua', camera={{time=0}}, actors={}}",
         "Cinematic level must be a shifts/*.lua file"},
        {Scene("duration=0.5"), "Cinematic field out of range: duration"},
        {Scene("name=3"), "Cinematic field must be text: name"},
        {Scene("night='dark'"), "Cinematic field must be a number: night"},
        {Scene("", "{{time=0.01}}"), "Cinematic tracks need a first key at time 0"},
        {Scene("", "{}"), "Cinematic tracks need a first key at time 0"},
        {Scene("", "{{time=0},{time=25},{time=25}}"), "Cinematic key times must strictly increase"},
        {Scene("", "{{time=0, facing=400}}"), "Cinematic field out of range: facing"},
        {Scene("", "{{time=0, pose='tray'}}"), "Unknown cinematic pose: tray"},
        {Scene("", "{{time=0, prop='cake'}}"), "Unknown cinematic prop: cake"},
        {Scene("", "{{time=0}, 5}"), "Cinematic array entry must be a table"},
        {Scene("", "{{time=0}}", ManyActors(33)), "Cinematic array is too large"},
        {Scene("", "{{time=0}}", "{{id='x', keys={{time=0}}}, {id='x', keys={{time=0}}}}"),
         "Cinematic actor ids must be unique"},
        {"return {kind='cinematic', level='shifts/tutorial.lua', camera={{time=0}}}",
         "Cinematic field must be an array: actors"},
        // dialogue
        {Scene("dialogue={{time=0,duration=3,id='a',speaker='crowd',en='x',ar='y'},"
               "{time=2.9,duration=1,id='b',speaker='crowd',en='x',ar='y'}}"),
         "Dialogue must have unique ids, fit the scene and not overlap"},
        {Scene("dialogue={{time=24,duration=1.01,id='a',speaker='crowd',en='x',ar='y'}}"),
         "Dialogue must have unique ids, fit the scene and not overlap"},
        {Scene("dialogue={{time=0,duration=3,id='a',speaker='nobody',en='x',ar='y'}}"),
         "Dialogue speaker is not a scene actor"},
        {Scene("dialogue={{time=0,duration=3,id='a',speaker='offscreen',en='x'}}"),
         "Dialogue needs English and Arabic subtitles"},
        // what reads
        {Scene("", "{{time=0},{time=25}}", ManyActors(32)), ""},
        {Scene("dialogue={{time=0,duration=3,id='a',speaker='crowd',en='x',ar='y'},"
               "{time=3,duration=2,id='b',speaker='offscreen',en='x',ar='y'},"
               "{time=24.5,duration=0.5005,id='c',speaker='a1',en='x',ar='y'}}",
               "{{time=0}}", ManyActors(2)),
         ""},
    };
    // The map hands out its sources in sorted order, not as written. That is harmless because no
    // case depends on another, and the source is printed to identify a failing one.
    for (const auto& [source, message] : cases) EXPECT_EQ(ReadMessage(source), message) << source;
}

TEST(CinematicReader, DefaultsDegreesAndLineBoundaries) {
    // Declared before `table`, so it is destroyed after it: a sol object refers into its Lua state
    // and must not outlive it.
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    const sol::object table = lua.safe_script(Scene(
        "dialogue={{time=0,duration=3,id='a',speaker='crowd',en='x',ar='y'},"
        "{time=3,duration=2,id='b',speaker='crowd',en='x',ar='y'}}",
        "{{time=0, facing=90, pose='sit', prop='tea'}}"));
    const CinematicScene s = CinematicScene::Parse(table);
    EXPECT_EQ(s.name, "Untitled scene");
    EXPECT_FLOAT_EQ(s.duration, 25);
    EXPECT_FLOAT_EQ(s.night, 0.1f);
    // Scripts give facing in degrees and keys hold radians: 90 becomes 1.5708.
    EXPECT_NEAR(s.camera[0].facing, 1.5708f, 1e-4f);
    EXPECT_FLOAT_EQ(s.camera[0].height, 5);
    EXPECT_EQ(s.camera[0].anchor, "origin");
    EXPECT_EQ(CinematicScene::LineAt(s, 2.999f)->id, "a");
    EXPECT_EQ(CinematicScene::LineAt(s, 3)->id, "b") << "a line is over at its end";
    // The second line starts at 3 and lasts 2, so it is already over at 5. With no later line the
    // result is null, which callers have to expect.
    EXPECT_EQ(CinematicScene::LineAt(s, 5), nullptr);
}

TEST(CinematicReader, PointAlongPath) {
    using V = std::vector<Point>;
    // A comparison with NaN is false, so a division by a zero length would fail these checks too.
    auto eq = [](Point a, Point b) { return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f; };
    EXPECT_TRUE(eq(CinematicScene::PointAlongPath(V{}, 0.5f), {0, 0}));
    EXPECT_TRUE(eq(CinematicScene::PointAlongPath(V{{2, 3}}, 0.5f), {2, 3}));
    const V path{{0, 0}, {0, 0}, {3, 0}, {3, 1}};
    // The fraction is of the length walked, not of the number of points. The segments measure 0, 3
    // and 1, in total 4, so 0.5 means 2 units along, which is {2, 0}. The doubled first point adds
    // nothing and must not upset the result.
    EXPECT_TRUE(eq(CinematicScene::PointAlongPath(path, 0.5f), {2, 0}));
    // Fractions past 1 stop at the last point instead of running on beyond it.
    EXPECT_TRUE(eq(CinematicScene::PointAlongPath(path, 1.2f), {3, 1}));
    // The whole path has length zero here, so there is nothing to divide by and the shared point
    // is the answer.
    EXPECT_TRUE(eq(CinematicScene::PointAlongPath(V{{1, 1}, {1, 1}}, 0.5f), {1, 1}));
}

TEST_F(StagingTest, ShippedScenesWalkClearOfScenery) {
    for (const char* file : {"cinematics/opening.lua", "cinematics/ending.lua"}) {
        StudioPreview st;
        ASSERT_NO_THROW(CinematicScene::Stage(st, spec, file, Tamsek::Chef{})) << file;
        EXPECT_EQ(st.sim->tick, 0);
        EXPECT_TRUE(st.sim->customers.empty() && st.sim->walkers.empty());
        // An assertion that stops the test, because the loop below indexes `routes` by actor.
        ASSERT_EQ(st.routes.size(), st.scene.actors.size());
        for (size_t a = 0; a < st.scene.actors.size(); ++a) {
            // Taken before the sweep and compared exactly afterwards: a pose must depend on the
            // time alone, not on which times were sampled earlier.
            const Point at5 = CinematicScene::ActorAt(st, a, 5).position;
            Point last = CinematicScene::ActorAt(st, a, 0).position;
            // Counting whole steps and multiplying keeps rounding errors from piling up in the
            // sample time.
            for (int n = 0; n * 0.05f <= st.scene.duration; ++n) {
                const Point p = CinematicScene::ActorAt(st, a, n * 0.05f).position;
                ASSERT_TRUE(CinematicScene::SpotFree(st, p, 0.24f)) << file << " " << st.scene.actors[a].id << " " << n;
                // At 0.05 seconds a step, 0.3 allows just under 6 units a second. A jump between
                // two paths or at a key would show up here.
                ASSERT_LT(std::hypot(p.x - last.x, p.y - last.y), 0.3f) << file << " " << st.scene.actors[a].id;
                last = p;
            }
            // Samples a much later time first, so that the next call has to go backwards.
            CinematicScene::ActorAt(st, a, 23);
            const Point again = CinematicScene::ActorAt(st, a, 5).position;
            EXPECT_EQ(at5.x, again.x);
            EXPECT_EQ(at5.y, again.y);
            // Every key is reached exactly at its time.
            for (size_t k = 0; k < st.scene.actors[a].keys.size(); ++k) {
                // Relies on one non-empty path per key, the last key included. At its own time an
                // actor stands at the front of the path that leaves that key.
                const Point p = CinematicScene::ActorAt(st, a, st.scene.actors[a].keys[k].time).position;
                EXPECT_NEAR(p.x, st.routes[a].paths[k].front().x, 1e-4f);
                EXPECT_NEAR(p.y, st.routes[a].paths[k].front().y, 1e-4f);
            }
        }
        EXPECT_EQ(st.sim->tick, 0) << "sampling never ticks the staged kitchen";
    }
}

TEST_F(StagingTest, KeysInsideScenery) {
    // A scene without actors, staged only to get at the kitchen. Test spots are then searched for
    // around its real stations, so no coordinates are fixed here.
    StudioPreview probe;
    ASSERT_EQ(StageText(probe, Scene("", "{{time=0}}", "{}")), "");
    ASSERT_FALSE(probe.sim->stations.empty());
    // A key just inside a counter's edge, reached from open floor beside it.
    Point inside{}, outside{};
    bool found = false;
    for (const Tamsek::Station& station : probe.sim->stations) {
        for (const Point d : {Point{1, 0}, Point{-1, 0}, Point{0, 1}, Point{0, -1}}) {
            const Point c = station.position;
            // For a station at (5, 5) and direction (1, 0) this gives inside (5.62, 5) and outside
            // (6.4, 5).
            inside = {c.x + d.x * 0.62f, c.y + d.y * 0.62f};
            outside = {c.x + d.x * 1.4f, c.y + d.y * 1.4f};
            // The spot at 0.8 must be free as well, so the blocked one lies within 0.18 of open
            // floor and the case stays close to the edge.
            if (!CinematicScene::SpotFree(probe, inside, 0.24f) && CinematicScene::SpotFree(probe, outside, 0.24f) &&
                CinematicScene::SpotFree(probe, {c.x + d.x * 0.8f, c.y + d.y * 0.8f}, 0.24f)) {
                found = true;
                break;
            }
        }
        // The inner break leaves just the four directions. Without this one the next station would
        // overwrite the pair that was found.
        if (found) break;
    }
    ASSERT_TRUE(found);
    // Writes a point as Lua key fields. The keys name no anchor, so the default "origin" applies,
    // and the tests count on x and y then being floor positions.
    auto pt = [](Point p) { return "x=" + std::to_string(p.x) + ", y=" + std::to_string(p.y); };
    const std::string at = pt(inside);

    StudioPreview st;
    // The first key stands on free floor and the second in the counter, so the message must carry
    // the time of the second, written with six decimals.
    EXPECT_EQ(StageText(st, Scene("", "{{time=0}}",
                                  "{{id='cook', kind='chef', keys={{time=0, " + pt(outside) + "}, {time=2, " + at +
                                      "}}}}")),
              "Cinematic actor overlaps scenery: cook at 2.000000");
    EXPECT_EQ(StageText(st, Scene("", "{{time=0}}", "{{id='cook', kind='dragon', keys={{time=0, " + at + "}}}}")),
              "Unknown cinematic actor kind: dragon")
        << "the kind is checked before any key";
    // There are no actors, so the message can only come from the camera track: its anchors are
    // checked as well.
    EXPECT_EQ(StageText(st, Scene("", "{{time=0, anchor='moon'}}")), "Unknown cinematic anchor: moon");
}

TEST_F(StagingTest, BlockedWalksGoAroundAndMotionRules) {
    StudioPreview probe;
    ASSERT_EQ(StageText(probe, Scene("")), "");
    // A walk straight across a station, from one side to the other, that the floor grid can go round.
    const Tamsek::Kitchen& k = probe.sim->Layout();
    Point from{}, to{};
    bool found = false;
    for (const Tamsek::Station& station : probe.sim->stations) {
        const Point c = station.position;
        // Tries station centres with the ends at 0.9, 1.0 and so on to either side, below 1.6. The
        // break below leaves the direction loop only; `!found` then ends this one before `from`
        // and `to` change.
        for (float d = 0.9f; d < 1.6f && !found; d += 0.1f)
            for (const Point dir : {Point{1, 0}, Point{0, 1}}) {
                from = {c.x - dir.x * d, c.y - dir.y * d};
                to = {c.x + dir.x * d, c.y + dir.y * d};
                // Both ends must be free, the straight line blocked and a grid route present.
                // Without the last condition the pair might have no way round at all, and the
                // staging below could not be relied on.
                if (CinematicScene::SpotFree(probe, from, 0.24f) && CinematicScene::SpotFree(probe, to, 0.24f) &&
                    !CinematicScene::LineClear(probe, from, to) &&
                    !CinematicScene::GridRoute({k.x0 - 4, k.y0 - 4}, {k.x1 + 4, k.y1 + 4}, from, to, 0.125f, probe)
                         .empty()) {
                    found = true;
                    break;
                }
            }
        if (found) break;
    }
    ASSERT_TRUE(found);
    auto pt = [](Point p) { return "x=" + std::to_string(p.x) + ", y=" + std::to_string(p.y); };
    StudioPreview st;
    // The cook walks from 0 to 10 and then turns on the spot until 12. The kid has a single key.
    // Actors keep this order, so they are index 0 and 1 below.
    ASSERT_EQ(StageText(st, Scene("", "{{time=0}}",
                                  "{{id='cook', kind='chef', keys={{time=0, " + pt(from) + "}, {time=10, " +
                                      pt(to) + ", facing=350}, {time=12, " + pt(to) + ", facing=10}}},"
                                  " {id='kid', kind='kid', keys={{time=0, " + pt(from) + ", facing=90}}}}")),
              "");
    // A direct walk needs no more than its two ends, so further points mean a detour.
    const std::vector<Point>& path = st.routes[0].paths[0];
    EXPECT_GT(path.size(), 2u) << "the blocked walk goes around";
    for (float t = 0; t <= 10; t += 0.05f)
        ASSERT_TRUE(CinematicScene::SpotFree(st, CinematicScene::ActorAt(st, 0, t).position, 0.24f)) << t;
    const CinematicScene::Pose arrived = CinematicScene::ActorAt(st, 0, 10);
    EXPECT_NEAR(arrived.position.x, to.x, 1e-4f);
    EXPECT_NEAR(arrived.position.y, to.y, 1e-4f);
    const CinematicScene::Pose walking = CinematicScene::ActorAt(st, 0, 5);
    EXPECT_TRUE(walking.moving);
    // Turning in place between two keys at one spot: the long way round, 350 towards -340 degrees.
    const CinematicScene::Pose turning = CinematicScene::ActorAt(st, 0, 11);
    EXPECT_FALSE(turning.moving);
    // Time 11 is halfway from 350 to 10 degrees, so the facing is 350 - 340 / 2 = 180. Turning the
    // short way would pass through 360 instead, so facings are blended as plain numbers without
    // wrapping.
    EXPECT_NEAR(turning.facing, (350 - 170) * 0.017453292f, 1e-3f);
    // One key: standing still facing it for the whole scene.
    const CinematicScene::Pose still = CinematicScene::ActorAt(st, 1, 20);
    EXPECT_FALSE(still.moving);
    EXPECT_NEAR(still.facing, 1.5707963f, 1e-5f);
    EXPECT_EQ(st.routes[1].kind, -1);
}

TEST_F(StagingTest, GridRouteRules) {
    StudioPreview st;
    ASSERT_EQ(StageText(st, Scene("")), "");
    const Tamsek::Kitchen& k = st.sim->Layout();
    // 400 / 0.125 is 3200 steps a side, millions of cells. The two ends are close together, so it
    // is the size of the grid that rules the route out.
    EXPECT_TRUE(CinematicScene::GridRoute({0, 0}, {400, 400}, {1, 1}, {2, 2}, 0.125f, st).empty())
        << "a grid over 80 000 cells gives no route";
    EXPECT_TRUE(CinematicScene::GridRoute({k.x0 - 4, k.y0 - 4}, {k.x1 + 4, k.y1 + 4}, {k.x0 - 3, k.y0 - 3},
                                          {k.x0 + 200, k.y0}, 0.125f, st)
                    .empty())
        << "a goal far from every cell gives no route";
    // Both points lie in the margin of 4 around the kitchen and fall on grid points, 8 and 16 rows
    // from the minimum. They are 1 / 0.125 = 8 cells apart, which gives the count checked at the
    // end.
    const Point a{k.x0 - 3, k.y0 - 3}, b{k.x0 - 3, k.y0 - 2};
    const std::vector<Point> r = CinematicScene::GridRoute({k.x0 - 4, k.y0 - 4}, {k.x1 + 4, k.y1 + 4}, a, b, 0.125f, st);
    // Has to stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_FALSE(r.empty());
    EXPECT_FLOAT_EQ(r.back().x, b.x);
    EXPECT_FLOAT_EQ(r.back().y, b.y);
    EXPECT_EQ(r.size(), 9u) << "eight cells up, then the goal itself";
}
