// The camp view on a real session: event feedback on a scripted simulation, the camera and its
// effect lists, objectives, and world frames read back under the display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// Builds a real Session in a temporary directory, overwrites its simulation, camera or effect
// lists through Probe, calls a session method and reads the same state back. CampSession makes the
// runs and fires single events, CampFrame adds drawing into an offscreen framebuffer with pixel
// reads, and CampPointers empties the camp so that labels can be counted by priority. Within a
// case the steps share one session and build on each other, so reordering them changes the
// expected numbers. World label hits, edge pins and the guide flag describe the last Draw, so a
// change to the simulation shows in them after the next one.
class CampSession : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
    // The save file lies in the fixture's directory. A case's locals are destroyed before the
    // fixture, so the session is gone by the time the directory is.
    std::unique_ptr<Session> Make() {
        Vorn::Games::GameSpec spec = TestSpec(dir);
        spec.gameArgs["nivo.seed"] = "5";
        return std::make_unique<Session>(false, spec, (dir / "save.ini").string());
    }
    // A played run, the sim's own events dropped so that each case adds its own.
    std::unique_ptr<Session> Run() {
        auto s = Make();
        RunConfig config;
        s->StartGame(7, false, config);
        Probe(*s).runActive = true;
        Probe(*s).sim.events.clear();
        // With vibration on, a haptic count of zero in an attract run comes from the mode and not
        // from the user's setting.
        Probe(*s).user.vibration = true;
        return s;
    }
    // The counts are what one event added. The banner is the state after the call, which works
    // because Fire hides it beforehand.
    struct Seen {
        size_t cues = 0;
        bool banner = false;
        int32_t haptics = 0;
        size_t particles = 0, floats = 0, bursts = 0;
    };
    // Takes the sizes before the event and subtracts them afterwards. The differences are
    // unsigned, so this holds as long as handling an event never shortens one of these lists below
    // its starting size; otherwise the result wraps to a huge number.
    static Seen Fire(Session& s, const SimEvent& e) {
        const size_t cues = Probe(s).cueLog.size(), particles = Probe(s).sights.particles.size(), floats = Probe(s).sights.floatTexts.size(),
                     bursts = Probe(s).bursts.size();
        const int32_t haptics = Probe(s).haptics.hapticCount;
        Probe(s).runBanner.shown = false;
        // The queue is replaced, not appended to, so the differences belong to this one event. The
        // session has to drain the queue itself, which is checked right after the call.
        Probe(s).sim.events = {e};
        s.HandleSimEvents();
        EXPECT_TRUE(Probe(s).sim.events.empty());
        return {Probe(s).cueLog.size() - cues, Probe(s).runBanner.shown, Probe(s).haptics.hapticCount - haptics, Probe(s).sights.particles.size() - particles,
                Probe(s).sights.floatTexts.size() - floats, Probe(s).bursts.size() - bursts};
    }
    // What n carries depends on the kind: a pad id for built, a build kind for fireOut and
    // fireLow.
    static SimEvent Event(int32_t kind, double x = 0, double y = 0, int32_t n = 0, bool flag = false) {
        SimEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.n = n;
        e.flag = flag;
        return e;
    }
    Vorn::Testing::TempDir dir{"nivo-camp"};
};

TEST_F(CampSession, EventFeedbackTable) {
    // An attract run shows the effects and nothing else.
    {
        auto s = Run();
        Probe(*s).mode = 0;
        for (const SimEvent& e : {Event(Ev::chop, 50, 50), Event(Ev::built, 182, 56, PadId::hut1), Event(Ev::nivoed, 10, 10),
                                  Event(Ev::freeze, 0, 0, 2), Event(Ev::lava, 5, 5, 3)}) {
            const Seen seen = Fire(*s, e);
            EXPECT_EQ(seen.cues, 0u) << e.kind;
            EXPECT_FALSE(seen.banner) << e.kind;
            EXPECT_EQ(seen.haptics, 0) << e.kind;
            // The sum is tested because a kind may answer with particles, with float texts or with
            // both.
            EXPECT_GT(seen.particles + seen.floats, 0u) << e.kind;
        }
        // Counting goes on in attract mode too, even where the cue and the banner are held back.
        EXPECT_EQ(Probe(*s).eventCounts["chop"], 1);
        EXPECT_EQ(Probe(*s).eventCounts["lava"], 1);
        EXPECT_FALSE(Probe(*s).sights.thanksNotes.empty());
    }
    auto s = Run();
    // A hut built in a run: cue, burst, a float text and 26 puffs.
    const Seen built = Fire(*s, Event(Ev::built, 182, 56, PadId::hut1));
    EXPECT_EQ(built.cues, 1u);
    EXPECT_EQ(Probe(*s).cueLog.back(), "build_wood");
    EXPECT_EQ(built.bursts, 1u);
    EXPECT_EQ(Probe(*s).bursts.back().r1, 190);
    EXPECT_EQ(built.floats, 1u);
    EXPECT_GE(Probe(*s).shake, 0.5);
    // The first hearth out banners once; its sound plays every time.
    for (int i = 0; i < 2; ++i) {
        // Fire hides the banner before each round, so a false in the second round means the
        // session remembered the first hearth and did not show it again.
        const Seen seen = Fire(*s, Event(Ev::fireOut, 300, 300, BuildKind::hearth));
        EXPECT_EQ(seen.cues, 1u);
        EXPECT_EQ(seen.banner, i == 0) << i;
    }
    // A torch low by day without lanterns is silent; at night it speaks.
    Probe(*s).sim.phase = 0;
    Seen low = Fire(*s, Event(Ev::fireLow, 300, 300, BuildKind::torch));
    EXPECT_EQ(low.cues, 0u);
    EXPECT_FALSE(low.banner);
    // The event is the same as by day; the phase alone turns silence into a cue and a banner.
    Probe(*s).sim.phase = 1;
    low = Fire(*s, Event(Ev::fireLow, 300, 300, BuildKind::torch));
    EXPECT_EQ(low.cues, 1u);
    EXPECT_TRUE(low.banner);
    // A stone on a wall far away shakes nothing; a near one does.
    Probe(*s).shake = 0;
    Probe(*s).sim.player.x = 0;
    Probe(*s).sim.player.y = 0;
    Fire(*s, Event(Ev::stone, 600, 0, 0, true));
    EXPECT_EQ(Probe(*s).shake, 0);
    Fire(*s, Event(Ev::stone, 100, 0, 0, false));
    // The far stone left the shake at exactly 0, so 0.45 is the near stone's own contribution.
    EXPECT_DOUBLE_EQ(Probe(*s).shake, 0.45);
    // Events without a row are only counted.
    const Seen none = Fire(*s, Event(Ev::padNew));
    EXPECT_EQ(none.cues + none.particles + none.floats, 0u);
    EXPECT_EQ(Probe(*s).eventCounts["padNew"], 1);
}

// The session compares the number of cold hearths with the number from its previous call. A rise
// from 1 to 2 gives one cue and a banner naming the count; a fall stores the new number silently.
TEST_F(CampSession, ColdDistrictHearthsAndTheRunsEnd) {
    auto s = Run();
    Probe(*s).sim.params.infinite = true;
    Probe(*s).sim.phase = 1;
    Building hearth;
    hearth.kind = BuildKind::hearth;
    hearth.fuel = 0;
    hearth.residents = 2;
    // No fuel, two residents and a very long time in the cold together make the hearth count, well
    // past any short grace time.
    hearth.cold = 1e6;
    Probe(*s).sim.buildings.push_back(hearth);
    s->HandleSimEvents();
    EXPECT_EQ(Probe(*s).coldHearths, 1);
    // push_back copied the first hearth, so this changes the second one alone; the first stays at
    // 1e6.
    hearth.cold = 2e6;
    Probe(*s).sim.buildings.push_back(hearth);
    const size_t cues = Probe(*s).cueLog.size();
    Probe(*s).runBanner.shown = false;
    s->HandleSimEvents();
    EXPECT_EQ(Probe(*s).coldHearths, 2);
    EXPECT_EQ(Probe(*s).cueLog.size(), cues + 1);
    EXPECT_TRUE(Probe(*s).runBanner.shown);
    EXPECT_NE(Probe(*s).runBanner.title.find('2'), std::string::npos) << Probe(*s).runBanner.title;
    Probe(*s).sim.buildings.pop_back();
    Probe(*s).runBanner.shown = false;
    s->HandleSimEvents();
    EXPECT_EQ(Probe(*s).coldHearths, 1) << "a falling count only updates";
    EXPECT_EQ(Probe(*s).cueLog.size(), cues + 1);
    EXPECT_FALSE(Probe(*s).runBanner.shown);

    // The embers die: the out card, unless the fire was relit once already.
    Probe(*s).sim.result = 2;
    s->HandleSimEvents();
    EXPECT_EQ(Probe(*s).mode, 3);
    EXPECT_EQ(Probe(*s).screen, "out");
    // A new session is needed because the first has already left play for mode 3. The relit flag
    // is the one thing that sends the same result to mode 6 instead.
    auto r = Run();
    Probe(*r).fireRelit = true;
    Probe(*r).sim.result = 2;
    r->HandleSimEvents();
    EXPECT_EQ(Probe(*r).mode, 6) << "the run's end";
}

TEST_F(CampSession, CameraAndEffects) {
    auto s = Run();
    s->SetViewport(800, 600);
    // dt 0 moves and removes nothing.
    Particle p;
    p.kind = 0;
    p.z = 1;
    p.vz = -100;
    p.vx = 10;
    p.vy = 5;
    p.life = 1;
    Probe(*s).sights.particles = {p};
    Probe(*s).sights.floatTexts = {{0, 0, "x", {}, 1.6}};
    const double cx = Probe(*s).cameraX, cy = Probe(*s).cameraY;
    // The player is moved away so that a camera which followed at dt 0 would be noticed.
    Probe(*s).sim.player.x = 500;
    s->UpdateCamera(0);
    ASSERT_FALSE(Probe(*s).sights.particles.empty());
    EXPECT_EQ(Probe(*s).sights.particles[0].age, 0);
    EXPECT_EQ(Probe(*s).sights.particles[0].z, 1);
    EXPECT_EQ(Probe(*s).sights.floatTexts.size(), 1u) << "ages stay, so nothing goes";
    EXPECT_EQ(Probe(*s).cameraX, cx);
    EXPECT_EQ(Probe(*s).cameraY, cy);
    // A falling particle lands and bounces at a quarter of its speed.
    Probe(*s).sights.particles.resize(1);
    s->UpdateCamera(0.01);
    const Particle& q = Probe(*s).sights.particles[0];
    EXPECT_EQ(q.z, 0);
    // In 0.01 s the fall gains 5.2 of speed and carries z from 1 to below the ground, where it is
    // set to 0. The 105.2 downward becomes 26.3 upward, while the sideways speeds keep 0.6: 10
    // becomes 6 and 5 becomes 3.
    EXPECT_NEAR(q.vz, 0.25 * (100 + 5.2), 1e-9);
    EXPECT_NEAR(q.vx, 6, 1e-9);
    EXPECT_NEAR(q.vy, 3, 1e-9);
    // Footprints: the first on side -1, at most 260.
    Probe(*s).sights.footprints.clear();
    Probe(*s).sights.playerStride = 0;
    Probe(*s).sights.playerSide = 0;
    Probe(*s).sim.player = Player{};
    Probe(*s).sim.player.x = 3000;
    Probe(*s).sim.player.vx = 100;
    Probe(*s).sim.player.running = true;
    // At a speed of 100 for 0.25 s the player covers 25 units, enough for one print and too little
    // for a second.
    s->UpdateCamera(0.25);
    ASSERT_EQ(Probe(*s).sights.footprints.size(), 1u);
    EXPECT_EQ(Probe(*s).sights.playerSide, -1);
    EXPECT_NEAR(Probe(*s).sights.footprints[0].y, -5, 1e-9);
    Probe(*s).sights.footprints.assign(260, Footprint{});
    // Marks the oldest print. If the mark is gone while the size is still 260, the new print was
    // added and the front one dropped, not the new one refused.
    Probe(*s).sights.footprints[0].x = 12345;
    s->UpdateCamera(0.25);
    EXPECT_EQ(Probe(*s).sights.footprints.size(), 260u);
    EXPECT_NE(Probe(*s).sights.footprints[0].x, 12345);
    // Snow: a blizzard gives 260 flakes, 104 with reduced effects; spring drops 3 a frame.
    Probe(*s).sim.gust_left = 5;
    s->UpdateCamera(0.01);
    // The full number is there after a single step of 0.01 s, so the count is set at once and does
    // not grow with time. Reduced effects keep 0.4 of it: 0.4 * 260 = 104.
    EXPECT_EQ(Probe(*s).sights.snowflakes.size(), 260u);
    Probe(*s).user.reducedEffects = true;
    s->UpdateCamera(0.01);
    EXPECT_EQ(Probe(*s).sights.snowflakes.size(), 104u);
    Probe(*s).user.reducedEffects = false;
    // One frame with full effects refills the list to 260 before spring starts. Without it the
    // count would fall from 104 and not to 260 - 3 = 257.
    s->UpdateCamera(0.01);
    Probe(*s).sim.spring = true;
    s->UpdateCamera(0.01);
    EXPECT_EQ(Probe(*s).sights.snowflakes.size(), 257u);
    // The reduced-effects switch lets about 40 % of the particles through.
    Probe(*s).user.reducedEffects = true;
    Probe(*s).sights.particles.clear();
    s->SpawnParticles(1, 0, 0, 2000, ParticleParams{});
    // 0.4 of 2000 is 800; the 100 to either side leave room for chance.
    EXPECT_GT(Probe(*s).sights.particles.size(), 700u);
    EXPECT_LT(Probe(*s).sights.particles.size(), 900u);
    // A count of zero has to be accepted; there is nothing to read back, the call just has to
    // return.
    s->SpawnParticles(1, 0, 0, 0, ParticleParams{});
}

// Goes through the order of precedence: warming up beats the tutorial, and once the tutorial is
// done a dead fire asks to be relit. Each blocking state has to be cleared before the next one can
// show.
TEST_F(CampSession, Objectives) {
    auto s = Run();
    Probe(*s).sim.tut_done = false;
    Probe(*s).sim.tut = 0;
    Objective o = s->CurrentObjective();
    EXPECT_EQ(o.text, "Chop a tree: walk into it");
    EXPECT_TRUE(o.hasTarget);
    Probe(*s).sim.player.respawn = 2;
    o = s->CurrentObjective();
    EXPECT_EQ(o.text, "Warm up by the fire") << "a frozen player sees warming, even in the tutorial";
    Probe(*s).sim.player.respawn = 0;
    Probe(*s).sim.tut_done = true;
    Probe(*s).sim.fuel = 0;
    o = s->CurrentObjective();
    EXPECT_EQ(o.text, "Relight the fire");
    EXPECT_TRUE(o.urgent);
    // World y grows downward, so the target hangs above the fire and climbs 16 units per furnace
    // level: at level 1 it is -150.
    EXPECT_DOUBLE_EQ(o.y, -(16.0 * Probe(*s).sim.furnace_level + 134));
    // UpdateCamera is also what copies the current objective into the HUD's text, and it does so
    // even at dt 0.
    s->UpdateCamera(0);
    EXPECT_EQ(Probe(*s).objectiveText, "Relight the fire") << "the HUD's line";
}

class CampFrame : public CampSession {
protected:
    static constexpr int W = 400, H = 300;
    // The canvas starts at scale 1 on the offscreen framebuffer, so canvas positions are pixel
    // positions in At. Clearing to zero makes anything left undrawn read as black. The framebuffer
    // is bound again before reading because DrawWorld may have drawn through layers of its own.
    std::vector<uint8_t> Draw(Session& s, Vorn::Testing::GLTestContext& gl) {
        gl.BindOffscreen();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        s.SetViewport(W, H);
        Probe(s).canvas.Begin(W, H, static_cast<int>(gl.OffscreenFramebuffer()), 1);
        s.DrawWorld();
        Probe(s).canvas.End();
        gl.BindOffscreen();
        return gl.ReadPixels();
    }
    // OpenGL returns the bottom row first, so y is flipped: the top left pixel (0, 0) is in row
    // 299, at byte 299 * 400 * 4 = 478400. Clamping makes a point outside the frame read the
    // nearest edge pixel instead of running past the buffer.
    static uint32_t At(const std::vector<uint8_t>& px, int x, int y) {
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        const size_t i = (size_t(H - 1 - y) * W + size_t(x)) * 4;
        return (uint32_t(px[i]) << 16) | (uint32_t(px[i + 1]) << 8) | px[i + 2];
    }
    static double Luma(uint32_t c) { return ((c >> 16) & 255) * 0.3 + ((c >> 8) & 255) * 0.59 + (c & 255) * 0.11; }
};

TEST_F(CampFrame, WorldReadBack) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    // Declared before the session so that it is destroyed after it, while the session may still
    // hold OpenGL objects.
    Vorn::Testing::GLTestContext gl(W, H);
    auto s = Run();
    ASSERT_GE(Probe(*s).snowImage, 0);
    // Without a live simulation DrawWorld paints just the ground fill, so each sampled pixel must
    // match one colour exactly.
    Probe(*s).simLive = false;
    std::vector<uint8_t> px = Draw(*s, gl);
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 7) ASSERT_EQ(At(px, x, y), 0xE8F0EEu) << x << "," << y;

    Probe(*s).simLive = true;
    Probe(*s).sim.phase = 0;
    Probe(*s).sim.day = 1;
    Probe(*s).sim.phase_t = 1;
    Probe(*s).mode = 1;
    Probe(*s).cameraX = 4000;  // far from the camp: only snow and decor
    Probe(*s).cameraY = 4000;
    Probe(*s).sim.player.x = 4000;
    Probe(*s).sim.player.y = 4000;
    Probe(*s).sim.player.warmth = 100;
    Probe(*s).sights.snowflakes.clear();
    Probe(*s).user.guides = false;
    px = Draw(*s, gl);
    double day = 0;
    // Averages the top left 40 x 40 pixels, 1600 in all, a corner well away from the player in the
    // middle of the view.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) day += Luma(At(px, x, y)) / 1600;
    // 232, 240 and 238 are the channels of 0xE8F0EE, giving a luma of about 237.4; the 8 allows
    // for the snow's texture and decor.
    EXPECT_NEAR(day, 0.3 * 232 + 0.59 * 240 + 0.11 * 238, 8) << "the ground reads as snow";
    Probe(*s).sim.phase = 1;
    Probe(*s).sim.night = 6;
    px = Draw(*s, gl);
    double night = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) night += Luma(At(px, x, y)) / 1600;
    // A darkness of 0.8 leaves about 0.2 of the daylight; the bound of 0.35 leaves room for its
    // tint.
    EXPECT_LT(night, day * 0.35) << "a 0.8 darkness over the snow";
    // The player's own light cuts a hole in the night round them.
    double lit = 0;
    // World to screen: the offset from the camera times the zoom, plus half the view. The camera
    // sits on the player, so lx is 200.
    const double lx = (Probe(*s).sim.player.x - Probe(*s).cameraX) * Probe(*s).worldZoom + W / 2.0;
    const double ly = (Probe(*s).sim.player.y - 30 - Probe(*s).cameraY) * Probe(*s).worldZoom + H / 2.0;
    // Reads a column of 60 pixels set 22 to the right, so that the lit snow is measured and not
    // the player's figure.
    for (int dy = -30; dy < 30; ++dy) lit += Luma(At(px, int(lx) + 22, int(ly) + dy)) / 60;
    EXPECT_GT(lit, night * 1.6) << "beside the player: " << lit << " vs " << night;
}

TEST_F(CampFrame, TheFireGaugeRisesWithTheFire) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(W, H);
    auto s = Run();
    Probe(*s).sim.phase = 0;
    Probe(*s).sim.phase_t = 1;
    Probe(*s).cameraX = 0;
    Probe(*s).cameraY = -100;
    Probe(*s).sim.furnace_level = 1;
    // Pairs of flare and gauge height in world units. At furnace level 1 a full flare gives 150
    // and none gives 76, with the fuel full in both rounds.
    for (const auto& [growth, up] : std::vector<std::pair<double, double>>{{1, 150}, {0, 76}}) {
        Probe(*s).sim.flare = growth;
        Probe(*s).sim.fuel = Probe(*s).sim.FuelCap();
        Draw(*s, gl);
        const auto it = std::find_if(Probe(*s).worldLabelHits.begin(), Probe(*s).worldLabelHits.end(),
                                     [](const WorldLabelHit& h) { return h.priority == 90; });
        ASSERT_NE(it, Probe(*s).worldLabelHits.end()) << growth;
        const double centre = it->y + it->h / 2;
        // With the camera at -100, a height of 150 lands 50 zoomed units above the middle of the
        // view and 76 lands 24 below it.
        const double want = (-up - Probe(*s).cameraY) * Probe(*s).worldZoom + Probe(*s).viewH / 2;
        EXPECT_NEAR(centre, want, 1e-6) << growth;
    }
    // Out: taller by 32 s for the note.
    Probe(*s).sim.fuel = 0;
    Draw(*s, gl);
    const auto it = std::find_if(Probe(*s).worldLabelHits.begin(), Probe(*s).worldLabelHits.end(),
                                 [](const WorldLabelHit& h) { return h.priority == 90; });
    ASSERT_NE(it, Probe(*s).worldLabelHits.end());
    const double ls = Probe(*s).labelScale * Probe(*s).uiSize;
    // Dividing by the label scale gives the unscaled height, 26 for the gauge and 32 for the note.
    // The pulse applies to the 26 alone, at most 1.56, so the tolerance is just above that.
    EXPECT_NEAR(it->h / ls, 26 + 32, 26 * 0.061 + 1e-6) << "pulsing within 6 %";
}

}  // namespace
}  // namespace Nivo

namespace Nivo {
namespace {

// Priorities serve as label identities here: 110 is the guide arrow, 70 a torch's gauge, 80 a
// survivor's bubble and 85 the melt ring.
class CampPointers : public CampFrame {
protected:
    // Leaves one tree and the tutorial at its first step, so trees[0] is what the objective points
    // to and moving it moves the guide. Survivors are put inside and not erased, because the cases
    // bring single ones back by index.
    std::unique_ptr<Session> Quiet() {
        auto s = Run();
        Probe(*s).user.guides = true;
        Probe(*s).hud = true;
        Probe(*s).mode = 1;
        Probe(*s).sim.phase = 0;
        Probe(*s).sim.phase_t = 1;
        Probe(*s).sim.outlines.clear();
        Probe(*s).sim.buildings.clear();
        Probe(*s).sim.wolves.clear();
        for (Survivor& v : Probe(*s).sim.survivors) v.state = SurvivorState::inside;
        Probe(*s).sim.trees.resize(1);
        Probe(*s).sim.trees[0].logs = 3;
        Probe(*s).sim.trees[0].scale = 1;
        Probe(*s).sim.tut_done = false;
        Probe(*s).sim.tut = 0;
        Probe(*s).sim.player = Player{};
        Probe(*s).sim.player.warmth = 100;
        Probe(*s).cameraX = 0;
        Probe(*s).cameraY = 0;
        return s;
    }
    static int Count(const Session& s, int32_t priority) {
        return static_cast<int>(std::count_if(Probe(s).worldLabelHits.begin(), Probe(s).worldLabelHits.end(),
                                              [&](const WorldLabelHit& h) { return h.priority == priority; }));
    }
};

TEST_F(CampPointers, GuideMarkerOrArrowAndEdgePins) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(W, H);
    auto s = Quiet();
    Probe(*s).sim.trees[0].x = 40;
    Probe(*s).sim.trees[0].y = 60;
    Draw(*s, gl);
    EXPECT_TRUE(Probe(*s).guideShown);
    EXPECT_EQ(Count(*s, 110), 0) << "a target in view gets the marker";
    Probe(*s).sim.trees[0].x = 5000;
    Draw(*s, gl);
    EXPECT_TRUE(Probe(*s).guideShown);
    EXPECT_EQ(Count(*s, 110), 1) << "one outside gets the arrow";
    // Frozen survivors outside the view: at most edge_each (2) pins; one 100 units from the
    // objective's target gets none, one 130 units away can.
    for (size_t i = 0; i < 3; ++i) {
        Survivor& v = Probe(*s).sim.survivors[i];
        v.state = SurvivorState::frozen;
        v.found = true;
        // Far off the left edge and 400 apart, so the three are separate candidates and the limit
        // of two is what drops one.
        v.x = -3000;
        v.y = 400.0 * double(i);
    }
    Draw(*s, gl);
    EXPECT_EQ(Probe(*s).edgePinCount, 2);
    for (size_t i = 0; i < 3; ++i) Probe(*s).sim.survivors[i].state = SurvivorState::inside;
    Survivor& near = Probe(*s).sim.survivors[0];
    near.state = SurvivorState::frozen;
    near.x = 5000 + 100;
    // At y -122, about level with the objective's target above the tree, the offset in x is
    // practically the whole distance: 100 is too close for a pin, 131 just far enough.
    near.y = -122;
    Draw(*s, gl);
    EXPECT_EQ(Probe(*s).edgePinCount, 0);
    near.x = 5000 + 131;
    Draw(*s, gl);
    EXPECT_EQ(Probe(*s).edgePinCount, 1);
    // Put back inside so that the pins counted next can come from the hearth alone.
    near.state = SurvivorState::inside;
    // A hearth out 5 s by day with nobody inside gets no pin; lived in and cold long enough, one.
    Building hearth;
    hearth.kind = BuildKind::hearth;
    hearth.x = -4000;
    hearth.cold = 5;
    Probe(*s).sim.buildings = {hearth};
    Draw(*s, gl);
    EXPECT_EQ(Probe(*s).edgePinCount, 0);
    // The list holds a copy of the hearth, so changes go through buildings[0]. Residents, cold
    // time and the day's clock change together; the case does not tell which of them decides.
    Probe(*s).sim.buildings[0].residents = 2;
    Probe(*s).sim.buildings[0].cold = 1e6;
    Probe(*s).sim.phase_t = 1e6;
    Draw(*s, gl);
    EXPECT_EQ(Probe(*s).edgePinCount, 1);
    // Without guides, no pointers at all.
    Probe(*s).user.guides = false;
    Draw(*s, gl);
    EXPECT_FALSE(Probe(*s).guideShown);
    EXPECT_EQ(Probe(*s).edgePinCount, 0);
}

TEST_F(CampPointers, PlayerLabelsGaugesAndRings) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(W, H);
    auto s = Quiet();
    Probe(*s).user.guides = false;
    Probe(*s).sim.player.cap2 = 5;
    Probe(*s).sim.player.stack = 5;
    Draw(*s, gl);
    // Other player labels may share this priority and group, so the shape picks the right one: w *
    // 22 equals h * 46 for a 46 by 22 label at any scale. The iterator is used up before the next
    // Draw refills the list.
    const auto max = std::find_if(Probe(*s).worldLabelHits.begin(), Probe(*s).worldLabelHits.end(), [](const WorldLabelHit& h) {
        return h.priority == 100 && h.group == -2 && std::abs(h.w * 22 - h.h * 46) < 1e-6;
    });
    ASSERT_NE(max, Probe(*s).worldLabelHits.end());
    EXPECT_NEAR(max->y + max->h / 2, (-110 - Probe(*s).cameraY) * Probe(*s).worldZoom + Probe(*s).viewH / 2, 1e-6) << "MAX 110 units up";
    Probe(*s).sim.player.respawn = 1;
    Draw(*s, gl);
    for (const WorldLabelHit& h : Probe(*s).worldLabelHits) EXPECT_NE(h.group, -2) << "a frozen player has no labels";
    Probe(*s).sim.player.respawn = 0;
    // An empty stack keeps the MAX label out of the frames that follow.
    Probe(*s).sim.player.stack = 0;
    // A torch at 98 % 250 units away shows no gauge; at 50 % only while it burns.
    Building torch;
    torch.kind = BuildKind::torch;
    torch.x = 250;
    torch.y = 0;
    torch.cap = 10;
    torch.fuel = 9.8;
    Probe(*s).sim.buildings = {torch};
    Draw(*s, gl);
    EXPECT_EQ(Count(*s, 70), 0);
    Probe(*s).sim.buildings[0].fuel = 5;
    Draw(*s, gl);
    EXPECT_EQ(Count(*s, 70), 0) << "a torch by day with the day far from over";
    // The same half-full torch now gets its gauge; night is the one thing that changed.
    Probe(*s).sim.phase = 1;
    Draw(*s, gl);
    EXPECT_EQ(Count(*s, 70), 1);
    Probe(*s).sim.phase = 0;
    Probe(*s).sim.buildings.clear();
    // Next to a frozen survivor with all its logs: the melt ring instead of a bubble.
    Survivor& v = Probe(*s).sim.survivors[0];
    v.state = SurvivorState::frozen;
    v.found = true;
    v.x = 30;
    v.y = 0;
    v.cost = 3;
    // Paid equals cost, so nothing is left to bring and the ring takes the bubble's place.
    v.paid = 3;
    Draw(*s, gl);
    EXPECT_EQ(Count(*s, 85), 1);
    EXPECT_EQ(Count(*s, 80), 0);
    v.paid = 0;
    // The three logs carried cover the whole cost of 3 while the player stands 30 units away, so
    // neither label is wanted.
    Probe(*s).sim.player.stack = 3;
    Draw(*s, gl);
    EXPECT_EQ(Count(*s, 85) + Count(*s, 80), 0) << "carrying enough: no bubble at all";
    // The camera stays at the origin, so the survivor is still in view; the player's distance
    // alone brings the bubble back.
    Probe(*s).sim.player.x = 1000;
    Draw(*s, gl);
    EXPECT_EQ(Count(*s, 80), 1) << "from afar it calls for help";
}

}  // namespace
}  // namespace Nivo
