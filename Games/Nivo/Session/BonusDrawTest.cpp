// The rescue screens drawn for real under Xvfb and read back: the header card and its shadow,
// the clock pill's colours, the pins board's fit, the soil picture's partial repaint and the
// body plates drawn again over the survivor.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

using BonusRounds::Plan;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb HexRgb(uint32_t v) { return {int(v >> 16), int((v >> 8) & 255), int(v & 255)}; }
bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
Rgb Blend(const Rgb& under, const Rgb& over, double alpha) {
    return {int(std::lround(under.r * (1 - alpha) + over.r * alpha)), int(std::lround(under.g * (1 - alpha) + over.g * alpha)),
            int(std::lround(under.b * (1 - alpha) + over.b * alpha))};
}

class RescueDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
    std::unique_ptr<Session> Make(bool run) {
        Vorn::Games::GameSpec spec = TestSpec(dir);
        spec.gameArgs["nivo.today"] = "20000";
        auto s = std::make_unique<Session>(false, spec, save.string());
        Probe(*s).save.intro_seen = 0xFFFF;
        Probe(*s).save.coached = true;
        Probe(*s).rescueCount = 1;
        if (run) s->NewRun();
        return s;
    }
    // Draws a frame of the session and keeps it, rows from the top.
    void Frame(Session& s) {
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        s.RenderWorld(gl->Width(), gl->Height());
        pixels = gl->ReadPixels();
    }
    Rgb At(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(gl->Height() - 1 - y) * gl->Width() + x) * 4];
        return {p[0], p[1], p[2]};
    }
    int CountRow(int y, int x0, int x1, uint32_t colour, int tolerance) const {
        int n = 0;
        for (int x = std::max(0, x0); x < std::min(gl->Width(), x1); ++x) n += Near(At(x, y), HexRgb(colour), tolerance);
        return n;
    }
    void Open(int w, int h) { gl = std::make_unique<Vorn::Testing::GLTestContext>(w, h); }

    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::vector<uint8_t> pixels;
    Vorn::Testing::TempDir dir{"nivo-rescue-draw"};
    fs::path save = dir / "data" / "save.ini";
};

TEST_F(RescueDrawTest, HeaderCardWithItsShadow) {
    Open(400, 600);
    auto s = Make(false);
    ASSERT_TRUE(Probe(*s).graphicsReady);
    Plan plan(BonusRounds::kPins, 0, 0, 0);
    plan.survivor = -1;
    s->rescue.StartBonus(plan);
    Frame(*s);
    const double u = s->UiScale();
    ASSERT_DOUBLE_EQ(u, 1.0);
    EXPECT_TRUE(Near(At(200, static_cast<int>(18 * u)), HexRgb(0xFFFCF0), 1));
    // The card alone over white: under its bottom edge (12 + 58) lies the shadow, 4 deep,
    // 182B27 at 46/255; below that the white again.
    gl->BindOffscreen();
    Probe(*s).canvas.Begin(400, 600, -1, 1.0);
    Probe(*s).canvas.SetFillStyle(Vorn::Canvas2D::Paint::Solid(Vorn::Canvas2D::Rgba(255, 255, 255, 1)));
    Probe(*s).canvas.FillRect(0, 0, 400, 600);
    EXPECT_DOUBLE_EQ(s->rescue.DrawRescueHeader("Rescue", "A title", {}), 70);
    Probe(*s).canvas.End();
    pixels = gl->ReadPixels();
    EXPECT_TRUE(Near(At(200, 18), HexRgb(0xFFFCF0), 1));
    const Rgb shadow = At(200, 72);
    EXPECT_TRUE(Near(shadow, Blend({255, 255, 255}, HexRgb(0x182B27), 46.0 / 255), 3)) << shadow.r << "," << shadow.g << "," << shadow.b;
    EXPECT_TRUE(Near(At(200, 78), {255, 255, 255}, 1));
}

TEST_F(RescueDrawTest, ClockPillTurnsRedAtSixSecondsAndBlueAfterAWin) {
    Open(400, 600);
    auto s = Make(true);
    Plan plan(BonusRounds::kPins, 0, 0, 0);
    plan.survivor = 0;
    plan.hardness = 0.5;
    s->rescue.StartBonus(plan);
    ASSERT_GT(s->rescue.round.clock, 7);
    // The status row: pills 26 high centred 21 below the card's bottom at 70; the row 11 below
    // the pills' centre shows only their fill.
    const int row = static_cast<int>(70 + 21 + 11);
    struct Case {
        const char* name;
        double left;
        bool won;
        bool red;
    } cases[] = {{"ten seconds", 10, false, false}, {"six seconds", 6, false, true}, {"the end", 0, false, true},
                 {"won with three left", 3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->rescue.round.ended = false;
        s->rescue.round.has_result = false;
        s->rescue.round.won = false;
        s->rescue.round.t = s->rescue.round.clock - c.left;
        if (c.won || c.left == 0) {
            s->rescue.round.ended = true;
            s->rescue.round.has_result = true;
            s->rescue.round.won = c.won;
            s->rescue.round.end_t = s->rescue.round.t;
        }
        Frame(*s);
        const int red = CountRow(row, 200, 400, 0xFBE3DA, 2), calm = CountRow(row, 200, 400, 0xFFFCF0, 2);
        if (c.red) {
            EXPECT_GT(red, 30);
            EXPECT_EQ(calm, 0);
        } else {
            EXPECT_GT(calm, 30);
            EXPECT_EQ(red, 0);
        }
    }
}

TEST_F(RescueDrawTest, AWideScreenFitsThePinsBoardByItsHeight) {
    Open(900, 400);
    auto s = Make(false);
    Plan plan(BonusRounds::kPins, 0, 0, 0);
    plan.survivor = -1;
    s->rescue.StartBonus(plan);
    Frame(*s);
    const double u = s->UiScale();
    ASSERT_TRUE(s->rescue.boardView.valid);
    const double header = 12 * u + 58 * u;
    const double avail = 400 - (12 * u + header) - 100 * u;
    EXPECT_NEAR(s->rescue.boardView.scale, avail / 610, 1e-9);
    EXPECT_LT(s->rescue.boardView.scale, (900 - 20) / 360.0);
    EXPECT_NEAR(s->rescue.boardView.x, (900 - 360 * s->rescue.boardView.scale) / 2, 1e-9);
    // The back panel's gradient stands inside the board, the backdrop beside it.
    const int cx = static_cast<int>(s->rescue.boardView.x + 180 * s->rescue.boardView.scale);
    const int side = static_cast<int>(s->rescue.boardView.x - 20);
    EXPECT_FALSE(Near(At(cx, static_cast<int>(s->rescue.boardView.y + 300 * s->rescue.boardView.scale)), At(side, 300), 2));
}

// At 16:9 the tall boards stand in a scene that fills the width: much of the outer columns (the
// left and right sixths) differs from the plain backdrop colour, which an empty field would
// show everywhere there but for a few snowflakes.
TEST_F(RescueDrawTest, TallBoardsAreFramedAcrossAWideScreen) {
    Open(1600, 900);
    for (const int32_t kind : {BonusRounds::kPins, BonusRounds::kBath, BonusRounds::kNails}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        auto s = Make(true);
        Plan plan(kind, 0, 0, 0);
        plan.survivor = -1;
        s->rescue.StartBonus(plan);
        Frame(*s);
        const Rescue::SkyLook sky = s->rescue.RescueSky(kind != BonusRounds::kPins && Probe(*s).sim.phase == 1);
        const Rgb back{int(std::lround(sky.backdrop.r * 255)), int(std::lround(sky.backdrop.g * 255)),
                       int(std::lround(sky.backdrop.b * 255))};
        int used = 0, total = 0;
        const int band = gl->Width() / 6;
        for (int y = 0; y < gl->Height(); y += 2)
            for (int x = 0; x < gl->Width(); x += 2) {
                if (x >= band && x < gl->Width() - band) continue;
                ++total;
                used += !Near(At(x, y), back, 6);
            }
        EXPECT_GT(double(used) / total, 0.4) << "outer columns used";
    }
}

TEST_F(RescueDrawTest, TheSoilIsRepaintedOnlyRoundChangedCells) {
    Open(400, 600);
    auto s = Make(false);
    Plan plan(BonusRounds::kBath, 0, 0, 0);
    plan.survivor = -1;
    s->rescue.StartBonus(plan);
    Frame(*s);
    ASSERT_GE(s->rescue.soil.image, 0);
    EXPECT_FALSE(s->rescue.soil.repaintAll);
    const std::vector<uint8_t> before = s->rescue.soil.pixels;
    ASSERT_EQ(before.size(), 600u * 1092 * 4);
    // The soil shows on screen: a snow cell's pixels are near the snow colour.
    ASSERT_TRUE(s->rescue.bathView.valid);
    s->rescue.round.bath.dug_cells.clear();
    ASSERT_GT(s->rescue.round.DigAt(180, 200), 0);
    const std::vector<int32_t> dug = s->rescue.round.bath.dug_cells;
    Frame(*s);
    EXPECT_TRUE(s->rescue.round.bath.dug_cells.empty());
    int changed = 0;
    for (int32_t y = 0; y < 1092; ++y)
        for (int32_t x = 0; x < 600; ++x) {
            const size_t i = (static_cast<size_t>(y) * 600 + x) * 4;
            if (std::equal(&before[i], &before[i] + 4, &s->rescue.soil.pixels[i])) continue;
            ++changed;
            const int32_t col = x / 12, row = y / 12;
            bool near = false;
            for (int32_t cell : dug) near = near || (std::abs(cell % 50 - col) <= 2 && std::abs(cell / 50 - row) <= 2);
            ASSERT_TRUE(near) << "pixel " << x << "," << y << " changed away from the dug cells";
        }
    EXPECT_GT(changed, 12 * 12);
    // A dug cell is air now: transparent in the picture.
    const int32_t cell = dug.front();
    const size_t centre = ((static_cast<size_t>(cell / 50) * 12 + 6) * 600 + (cell % 50) * 12 + 6) * 4;
    EXPECT_LT(s->rescue.soil.pixels[centre + 3], 255);
}

TEST_F(RescueDrawTest, BodyPlatesAreDrawnAgainOverTheSurvivor) {
    Open(400, 600);
    auto s = Make(false);
    Plan plan(BonusRounds::kNails, 0, 0, 0);
    plan.survivor = -1;
    s->rescue.StartBonus(plan);
    Frame(*s);
    const std::vector<uint8_t> standing = pixels;
    // The same frame with the body plates gone: what the survivor looks like bare.
    auto& plates = s->rescue.round.nails.plates;
    for (uint8_t& p : plates)
        if (p == 3) p = 0;
    Frame(*s);
    const std::vector<uint8_t> bare = pixels;
    const BonusRounds::NailLevel& level = *s->rescue.round.nail_level;
    const auto& v = s->rescue.bathView;
    const double cw = 284.0 / level.cols, rh = 428.0 / level.rows;
    const int x0 = static_cast<int>(v.x + v.scale * (38 + level.body[0] * cw)) + 2;
    const int x1 = static_cast<int>(v.x + v.scale * (38 + (level.body[2] + 1) * cw)) - 2;
    const int y0 = static_cast<int>(v.y + v.scale * (132 + level.body[1] * rh)) + 2;
    const int y1 = static_cast<int>(v.y + v.scale * (132 + (level.body[3] + 1) * rh)) - 2;
    int tinted = 0, samples = 0;
    const Rgb tints[2] = {{214, 240, 248}, {182, 221, 238}};
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            const size_t i = (static_cast<size_t>(gl->Height() - 1 - y) * gl->Width() + x) * 4;
            const Rgb a{standing[i], standing[i + 1], standing[i + 2]}, b{bare[i], bare[i + 1], bare[i + 2]};
            if (Near(a, b, 1)) continue;
            ++samples;
            for (const Rgb& t : tints) tinted += Near(a, Blend(b, t, 0.84 * 0.3), 10);
        }
    ASSERT_GT(samples, 100);
    // Over the survivor the plates are a light veil (30 % of their 84 %), not a cover.
    EXPECT_GT(tinted, 40) << samples;
}

// A survivor's rescue shows its foot card ("Free them now", and the bath's start over) at the
// bottom: at both desktop sizes and in every kind of game, no text of the screen lies under a
// button, and the pins game's first hint is really drawn where its box says, above the card.
TEST_F(RescueDrawTest, TheFootCardCoversNoText) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
        Open(size.w, size.h);
        for (const int32_t kind : {BonusRounds::kPins, BonusRounds::kRun, BonusRounds::kBath, BonusRounds::kNails}) {
            for (const bool dug : {false, true}) {
                if (dug && kind != BonusRounds::kBath) continue;
                SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " kind " + std::to_string(kind) +
                             (dug ? " dug" : ""));
                auto s = Make(true);
                Plan plan(kind, 0, 0, 0);
                plan.survivor = 0;
                s->rescue.StartBonus(plan);
                s->rescue.round.bath.dug = dug;
                Frame(*s);
                Frame(*s);
                ASSERT_FALSE(Probe(*s).menus.buttons.empty());
                EXPECT_EQ(Probe(*s).menus.buttons[0].id, "insta");
                ASSERT_FALSE(Rescue::Said.empty());
                const double z = s->UiZoom() * Probe(*s).ratio;
                for (const Menus::Button& b : Probe(*s).menus.buttons)
                    for (const Rescue::SaidText& t : Rescue::Said) {
                        const bool apart = t.x1 <= b.x * z || t.x0 >= (b.x + b.w) * z || t.y1 <= b.y * z || t.y0 >= (b.y + b.h) * z;
                        EXPECT_TRUE(apart) << "\"" << t.text << "\" (" << t.x0 << ", " << t.y0 << ")-(" << t.x1 << ", " << t.y1
                                           << ") under " << b.id << " (" << b.x * z << ", " << b.y * z << ", " << b.w * z << " x "
                                           << b.h * z << ")";
                    }
                if (kind != BonusRounds::kPins) continue;
                const std::string hint = "Pull the pin to drop the embers.";
                const auto it = std::find_if(Rescue::Said.begin(), Rescue::Said.end(), [&](const Rescue::SaidText& t) { return t.text == hint; });
                ASSERT_NE(it, Rescue::Said.end());
                int lit = 0;
                for (int y = static_cast<int>(it->y0); y < static_cast<int>(it->y1); ++y)
                    for (int x = static_cast<int>(it->x0); x < static_cast<int>(it->x1); ++x) lit += At(x, y).r > 150;
                EXPECT_GT(lit, 100) << "the hint's letters in its box";
            }
        }
    }
}

}  // namespace
}  // namespace Nivo
