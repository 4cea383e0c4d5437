// The art sheet: every painter in a grid of cells, written as a PPM for a person to look at
// (the path is printed; NIVO_ART_SHEET chooses it). A probe per cell proves that cell painted.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Testing/GLTestContext.h"
#include "Games/Nivo/Art/ArtFixture.h"
#include "Games/Nivo/Art/NivoAura.h"
#include "Games/Nivo/Art/NivoDraw.h"
#include "Games/Nivo/Data/Tuning.h"

using namespace Nivo::Draw;
using Vorn::Canvas2D::Context;
using Vorn::Canvas2D::Paint;
using Vorn::Canvas2D::Rgba;

namespace {

// Collects the cells as named draw closures, paints them all in one frame on one offscreen target,
// then judges and saves the picture from a single read-back. Cells only records what to draw; the
// test places each entry by its index, so the order of the add calls decides where a painter lands
// in the grid. The closures share the global Palette, and those that switch coal or the banner put
// it back before they end, because later cells draw with the same object. Times and poses are
// fixed numbers. Read-back rows come bottom first, so both the pixel count and the file writer
// flip y.
constexpr int kColumns = 12, kCell = 128, kCellH = 144;

// The closure runs after Cells has returned, so whatever it captures must be held by value. The
// name serves only to label a failed check.
struct Cell {
    std::string name;
    // Applied about the foot point. Nothing clips a cell, so the drawing has to fit in kCell /
    // scale units across: about 98 units at 1.3, and 64 at 2.
    double scale;
    std::function<void(Context&)> draw;  // at the cell's foot point, y up is negative
};

// A negative survivor number starts from the base style, any other from that survivor's. The pose
// runs last, so whatever it sets wins over the style and the fixed time.
PersonStyle Figure(const std::function<void(PersonStyle&)>& pose, int survivor = -1) {
    PersonStyle s;
    if (survivor >= 0)
        SurvivorStyle(s, survivor);
    else
        BaseStyle(s);
    s.time = 1.3;
    pose(s);
    return s;
}

// A layer of each kind with the values the looks reader gives it by default.
Nivo::AuraLayer SheetLayer(int kind) {
    using K = Nivo::AuraLayerKind;
    // Fields that a case below does not set keep the defaults of AuraLayer itself.
    Nivo::AuraLayer l;
    l.kind = kind;
    l.color = {1.0f, 0.78f, 0.35f, 1};
    l.color2 = {0.45f, 0.7f, 1.0f, 1};
    // Without this flag AuraLayer returns at once in the light pass, and the light cells would
    // stay empty.
    l.light = true;
    switch (static_cast<K>(kind)) {
        case K::glow: l.radius = 40, l.y = 40, l.alpha = 0.5, l.squash = 1, l.speed = 0.3; break;
        case K::rays: l.count = 12, l.radius = 60, l.y = 42, l.width = 0.09, l.speed = 0.12, l.alpha = 0.3; break;
        case K::ground: l.count = 10, l.radius = 30, l.width = 1.6, l.alpha = 0.8, l.speed = 0.3, l.size = 3, l.style = 3; break;
        case K::rise: l.count = 8, l.radius = 20, l.height = 70, l.speed = 0.35, l.size = 2.4, l.sway = 3, l.shape = 1; break;
        case K::fall: l.count = 12, l.shape = 3, l.radius = 34, l.height = 90, l.speed = 0.25, l.size = 2.4, l.sway = 4; break;
        case K::orbit: l.count = 6, l.radius = 30, l.y = 40, l.speed = 0.6, l.size = 3, l.shape = 4, l.trail = 4; break;
        case K::ribbon: l.count = 3, l.radius = 40, l.y = 80, l.height = 9, l.width = 12, l.speed = 0.5, l.sway = 6, l.alpha = 0.6; break;
        case K::whirl: l.count = 10, l.radius = 38, l.inner = 22, l.height = 80, l.speed = 1.6, l.width = 1.4, l.alpha = 0.7, l.size = 1.6, l.flash = 1; break;
        case K::burst: l.count = 5, l.shape = 2, l.radius = 16, l.speed = 1.4, l.size = 2; break;
        case K::wisps: l.count = 2, l.radius = 32, l.y = 44, l.squash = 0.4, l.speed = 1.1, l.size = 4, l.trail = 8, l.bob = 8; break;
        case K::prints: l.count = 10, l.shape = 15, l.radius = 34, l.speed = 1.2, l.size = 3.4, l.alpha = 0.8; break;
        case K::halo: l.radius = 18, l.y = 62, l.width = 2, l.alpha = 0.8, l.size = 4; break;
        case K::spiral: l.count = 10, l.radius = 24, l.height = 80, l.speed = 0.3, l.size = 2.4, l.width = 1.5, l.squash = 0.4, l.shape = 5; break;
    }
    return l;
}

// Person styles are built here and now, while tuning values and furnace capacities are read only
// when a closure runs.
std::vector<Cell> Cells() {
    std::vector<Cell> cells;
    auto add = [&](std::string name, double scale, std::function<void(Context&)> draw) {
        cells.push_back({std::move(name), scale, std::move(draw)});
    };
    // The style is copied into the closure, since the argument is gone by the time the cell is
    // drawn.
    auto person = [&](std::string name, PersonStyle s) {
        add(std::move(name), 1.3, [s](Context& c) { Person(c, 0, 0, s); });
    };
    auto fill = [](Context& c, uint32_t rgb) {
        c.SetFillStyle(Paint::Solid(Rgba((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 1)));
    };

    add("primitives", 1, [fill](Context& c) {
        fill(c, 0x2874AE), FillCircle(c, -30, -60, 18);
        fill(c, 0xE2722A), FillEllipse(c, 20, -60, 24, 12);
        fill(c, 0xDEA74B), FillStar(c, -25, -20, 20, 0);
        fill(c, 0x5B3626), FillRoundRect(c, 5, -35, 40, 25, 8);
    });
    person("base", Figure([](PersonStyle&) {}));
    // PlayerStyle is laid over the base style, and the time is set again after it so that the
    // figure keeps the same moment as the others.
    person("player", Figure([](PersonStyle& s) { PlayerStyle(s), s.time = 1.3; }));
    for (int n = 0; n < 4; ++n) person("survivor " + std::to_string(n), Figure([](PersonStyle&) {}, n));
    person("walking", Figure([](PersonStyle& s) { s.walking = true, s.walkPhase = 1.1, s.facing = 1; }));
    person("behind, logs", Figure([](PersonStyle& s) { s.fromBehind = true, s.logs = 5, s.logSway = 0.8; }));
    person("carrying", Figure([](PersonStyle& s) { s.logs = 6, s.logSway = -0.6; }));
    person("chopping", Figure([](PersonStyle& s) { s.chopping = true, s.facing = 1, s.actionPhase = 0.3; }));
    person("frozen", Figure([](PersonStyle& s) { s.frozen = true, s.hatKind = 4; }));
    person("eyes closed", Figure([](PersonStyle& s) { s.eyesClosed = true, s.facing = -1; }));
    for (int hat = 0; hat <= 5; ++hat)
        person("hat " + std::to_string(hat), Figure([hat](PersonStyle& s) { s.hatKind = hat, s.hat = Rgba::FromHex("C9D9D7", 1); }));
    for (int pattern : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
        person("pattern " + std::to_string(pattern), Figure([pattern](PersonStyle& s) {
                   s.pattern = pattern, s.patternColor = Rgba::FromHex("FAF5E6", 1), s.coat = Rgba::FromHex("2E4660", 1);
                   // Replaces the 1.3 that Figure set, which works because the pose runs after it.
                   s.time = 0.4;
               }));
    add("frost shell", 1.2, [](Context& c) {
        PersonStyle s = Figure([](PersonStyle& p) { p.frozen = true; }, 2);
        // The person goes first, so that the shell is painted over the figure.
        Person(c, 0, 0, s);
        FrostShell(c, 0, 0, 0.3, 0.5);
    });
    add("warming pile", 2, [](Context& c) { WarmingPile(c, -14, -4, 3, 3, 0.2), WarmingPile(c, 16, -4, 1, 3, 0.2); });
    add("coal load", 1.3, [](Context& c) {
        // Palette is global and outlives this cell; left on, the flag would carry over into later
        // cells.
        Palette.coal = true;
        CarriedLogs(c, 4, 0.5, -10);
        Palette.coal = false;
    });
    for (int look = 0; look <= 7; ++look) add("tree look " + std::to_string(look), 0.9, [look](Context& c) {
            TreeShape(c, look, 0, 0, 1, false, 1, 0, 0.8);
        });
    add("tree growing", 0.9, [](Context& c) { Tree(c, 0, 0, 1, false, 0.5, 0, 0); });
    add("stumps", 1.6, [](Context& c) {
        TreeShape(c, 0, -24, 0, 1, true, 1, 0, 0), TreeShape(c, 2, 0, -14, 1, true, 1, 0, 0);
        TreeShape(c, 4, 24, 0, 1, true, 1, 0, 0);
    });
    for (int level : {0, 3}) add("furnace " + std::to_string(level), 0.55, [level](Context& c) {
            // Moves the furnace up 16 units, which is about 9 pixels at this cell's scale of 0.55.
            c.Transform(1, 0, 0, 1, 0, -16);
            // The third value is 80 percent of the level's capacity; the "furnace out" cell passes
            // 0 there instead.
            CampFire(c, FurnaceLook{level, 1, FurnaceCapacity(level) * 0.8}, 0.3);
        });
    add("furnace out", 0.6, [](Context& c) { c.Transform(1, 0, 0, 1, 0, -16), CampFire(c, FurnaceLook{1, 1, 0}, 0.3); });
    for (int index : {1, 3, 4}) add("banner " + std::to_string(index), 0.9, [index](Context& c) {
            Palette.bannerIndex = index;
            Banner(c, -20, 0, 0.7);
            // Back to 0 so that the next cells do not inherit this banner.
            Palette.bannerIndex = 0;
        });
    add("hut lit", 0.8, [](Context& c) { CabinAt(c, 0, 0, 1, 1, true); });
    add("hut", 0.8, [](Context& c) { CabinAt(c, 0, 0, 1, 0, false); });
    add("tower lit", 0.6, [](Context& c) { TowerAt(c, 0, 0, 1, true, 0.4); });
    add("tower", 0.6, [](Context& c) { TowerAt(c, 0, 0, 1, false, 0.4); });
    add("shed", 0.8, [](Context& c) { ShedAt(c, -14, 0, 1); });
    add("torch night", 1.2, [](Context& c) { TorchAt(c, 0, 0, 1, 3, 6, 0.4, true); });
    add("torch out", 1.2, [](Context& c) { TorchAt(c, 0, 0, 1, 0, 6, 0.4, false); });
    add("cook house", 0.75, [](Context& c) { CookfireAt(c, -10, 0, 1, true, 0.6); });
    add("road", 1, [](Context& c) { Road(c, -50, -20, 50, -40, 22); });
    add("road short", 3, [](Context& c) { Road(c, -3, -10, 4, -10, 20); });
    add("beacon", 1.4, [](Context& c) { BeaconAt(c, 0, 0, 1, 4, 6, 0.3); });
    add("beacon cold", 1.4, [](Context& c) { BeaconAt(c, 0, 0, 1, 0, 6, 0.3); });
    add("hearth", 0.9, [](Context& c) { HearthAt(c, 0, 0, 1, 5, 6, 0.3); });
    add("hearth cold", 0.9, [](Context& c) { HearthAt(c, 0, 0, 1, 0, 6, 0.3); });
    add("lantern", 1.2, [](Context& c) { LanternAt(c, -10, 0, 1, 2, 0.3); });
    add("lantern dark", 1.2, [](Context& c) { LanternAt(c, -10, 0, 1, 0, 0.3); });
    add("fence", 0.75, [](Context& c) { FenceAt(c, 0, -10, 1); });
    add("stone wall", 0.75, [](Context& c) { StoneWallAt(c, 0, -10, 1); });
    add("lighthouse day", 0.6, [](Context& c) { LighthouseAt(c, 0, 0, 1, 3, 1, false); });
    add("lighthouse night", 0.6, [](Context& c) { LighthouseAt(c, 0, 0, 1, 3, 1, true); });
    add("lighthouse out", 0.6, [](Context& c) { LighthouseAt(c, 0, 0, 1, 0, 1, true); });
    add("pyre", 0.55, [](Context& c) { PyreAt(c, 0, 0, 1, 0.3); });
    add("lake", 1, [](Context& c) {
        const auto& t = Nivo::LiveTuning();
        // Makes the shore radius plus a margin of 16 come to 60 units, so the lake fits the cell
        // whatever the tuning says. A shore radius of 104 would give 60 / 120 = 0.5.
        const double k = 60 / (t.lake_shore_r + 16);
        c.Transform(k, 0, 0, k, 0, -64);
        LakeSurface(c);
    });
    add("ice cells", 1, [](Context& c) {
        LakeCell(c, -32, -60, 0.3, 1, 3), LakeCell(c, 30, -60, 0.9, 1, 5), LakeCell(c, 0, -24, 1.2, 1, 7);
    });
    add("harbour", 0.5, [](Context& c) {
        const auto& t = Nivo::LiveTuning();
        // The tuning holds positions in the camp's own coordinates, so the offset brings the point
        // at the pier's x and the sea's y to the foot of the cell.
        c.Transform(1, 0, 0, 1, -t.harbour_pier_x, -t.harbour_sea_y);
        Harbour(c, t.harbour_pier_x - 128, t.harbour_pier_x + 128, t.harbour_sea_y - 240, 12);
    });
    add("pier", 0.7, [](Context& c) {
        const auto& t = Nivo::LiveTuning();
        c.Transform(1, 0, 0, 1, -t.harbour_pier_x, -t.harbour_pier_y - 10);
        Pier(c, 13);
    });
    add("boat", 0.8, [](Context& c) {
        const auto& t = Nivo::LiveTuning();
        // The two offsets add up so that the point 90 right of the pier's x and 110 above its y
        // lands on the foot of the cell.
        c.Transform(1, 0, 0, 1, -t.harbour_pier_x - 90, -t.harbour_pier_y + 130 - 20);
        Boat(c, 1, 0.4);
    });
    add("lane open, warned", 0.5, [](Context& c) {
        Lane(c, Nivo::AvalancheLane{-100, 100, -230, -20, 0}, false, 1, 0.1);
    });
    add("lane closed", 0.5, [](Context& c) { Lane(c, Nivo::AvalancheLane{-100, 100, -230, -20, 0}, true, 0, 0.1); });
    add("avalanche", 0.5, [](Context& c) { Avalanche(c, Nivo::AvalancheLane{-100, 100, -230, -20, 0}, -60, 0.2); });
    // At 0.07 the cell spans about 1830 units, so the y of -400 puts the volcano only 28 pixels
    // above the foot.
    add("volcano", 0.07, [](Context& c) { Volcano(c, 0, -400, 1, 0.5); });
    add("vent", 1, [](Context& c) { Scorch(c, 0, -20, 45, 0.4); });
    add("stone hot", 2, [](Context& c) { FallingStone(c, 0, -8, 6, 10, 0.2); });
    add("stone cooled", 2, [](Context& c) { FallingStone(c, 0, -8, 0, 10, 0.2); });
    add("smoulder", 0.8, [](Context& c) { Smoulder(c, 0, -4, 0.4); });
    add("marker", 1, [](Context& c) { DangerMeter(c, -25, -40, 22, 0.6, false, 0.1), DangerMeter(c, 30, -40, 22, 0.6, true, 0.1); });
    add("stone in flight", 0.8, [](Context& c) { Eruption(c, -300, -300, 30, -10, 0.6, 0.1, 120, 0.8); });
    add("wolf", 1.3, [](Context& c) { Wolf(c, -8, 0, WolfPose(1, 0.4, 0)); });
    add("wolf left", 1.3, [](Context& c) { Wolf(c, 8, 0, WolfPose(-1, 0.4, 0)); });
    add("wolf lying", 1.3, [](Context& c) { Wolf(c, 8, 0, WolfLyingPose(0.4, 0)); });
    add("wolf snarling", 1.3, [](Context& c) {
        WolfPoseData p = WolfPose(1, 0.4, 0);
        // These fields overwrite what WolfPose worked out, so they must be set after the call and
        // before Wolf reads the pose.
        p.jaw = 0.8, p.alert = 0.3, p.ear = 0.6, p.pitch = 0.15, p.squat = 1, p.tailLift = -0.2;
        Wolf(c, -8, 0, p);
    });
    add("wolf with log", 1.3, [](Context& c) {
        WolfPoseData p = WolfPose(0.6, 0.4, 0);
        p.carry = 1, p.headReach = 2, p.lean = 0.6;
        Wolf(c, -8, 0, p);
    });
    // Indexed by the same number that SheetLayer casts to AuraLayerKind, so the names have to stay
    // in the order of the enumerators.
    static const char* kKindNames[13] = {"glow", "rays", "ground", "rise", "fall", "orbit", "ribbon",
                                         "whirl", "burst", "wisps", "prints", "halo", "spiral"};
    for (int kind = 0; kind < 13; ++kind) {
        add(std::string("aura ") + kKindNames[kind], 1, [kind](Context& c) {
            Nivo::AuraLook aura;
            aura.layers = {SheetLayer(kind)};
            AuraState state;
            state.time = 1.05;
            // A part-night value makes Split paint both ways: normally at (1 - 0.4) * 0.6 = 0.36
            // and additively at 0.4.
            state.night = 0.4;
            // Behind, then the person, then front: this order is what lets particles pass round
            // the figure.
            Aura(c, &aura, 0, 0, AuraPass::behind, state);
            PersonStyle s;
            BaseStyle(s);
            s.time = 1.3;
            Person(c, 0, 0, s);
            Aura(c, &aura, 0, 0, AuraPass::front, state);
        });
        // AuraLayer leaves early for these three in the light pass, so a light cell of theirs
        // would fail the painted-pixel check.
        const bool lights = kind != 0 && kind != 1 && kind != 11;  // glows, rays and halos light the night view instead
        if (lights) add(std::string("aura ") + kKindNames[kind] + " light", 1, [kind](Context& c) {
                Nivo::AuraLook aura;
                aura.layers = {SheetLayer(kind)};
                AuraState state;
                state.time = 1.05;
                // AuraLayer turns this into 0.85 * 0.8 = 0.68 of the layer's own alpha.
                state.lightPass = 0.8;
                Aura(c, &aura, 0, 0, AuraPass::light, state);
            });
    }
    add("pile 0", 1.4, [](Context& c) { LogPile(c, 0, 0, 0); });
    add("pile 8", 1.4, [](Context& c) { LogPile(c, 0, 0, 8); });
    add("pile 21", 1.4, [](Context& c) { LogPile(c, 0, 0, 30); });
    add("coal tray", 1.4, [](Context& c) {
        Palette.coal = true;
        LogPile(c, 0, 0, 12);
        Palette.coal = false;
    });
    add("log icons", 3, [](Context& c) {
        LogIcon(c, -10, -12, 1);
        Palette.coal = true;
        LogIcon(c, 10, -12, 1);
        Palette.coal = false;
    });
    for (int kind = 0; kind <= 12; ++kind) add("item " + std::to_string(kind), 2.4, [kind, fill](Context& c) {
            fill(c, 0x3F4A48);
            ItemIcon(c, kind, 0, -20, 1);
        });
    add("outline", 0.8, [](Context& c) { OutlinePadAt(c, OutlineLook{0, -60, 110, 90, 10, 4, 0}, 0, 0); });
    add("outline next", 0.8, [](Context& c) { OutlinePadAt(c, OutlineLook{0, -60, 110, 90, 10, 0, 3}, 0, 1); });
    add("panels", 1, [](Context& c) {
        Panel(c, 0, -70, 100, 30, Rgba::FromHex("FFFCF0", 1), Rgba::FromHex("2874AE", 1), 1);
        Panel(c, 0, -25, 100, 30, Rgba::FromHex("DEA74B", 1), std::nullopt, 2);
    });
    add("bubble", 1.5, [](Context& c) {
        c.SetTextAlign(Vorn::Canvas2D::kAlignCenter);
        c.SetTextBaseline(Vorn::Canvas2D::kBaselineMiddle);
        Bubble(c, 0, -40, "Warm!", Rgba::FromHex("BB5336", 1), 1);
    });
    add("sparkles", 2, [](Context& c) {
        Glow(c, -12, -30, 8, Rgba::FromHex("2874AE", 1)), Glow(c, 14, -20, 5, Rgba::FromHex("DEA74B", 1));
    });
    return cells;
}

TEST(ArtSheet, EveryPainterPaintsItsCell) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Nivo::Testing::UseShippedScripts();
    InitPalette();
    // Comes after the scripts and the palette are set up, because building the list already fills
    // in person styles.
    const std::vector<Cell> cells = Cells();
    // Rounds up so that a part-filled last row still gets its height: 96 cells make 8 rows, 97
    // make 9.
    const int rows = (static_cast<int>(cells.size()) + kColumns - 1) / kColumns;
    const int width = kColumns * kCell, height = rows * kCellH;
    Vorn::Testing::GLTestContext gl(width, height);
    gl.BindOffscreen();
    // Zero alpha marks bare ground. The count below and the blend into the file both rely on it.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Declared after gl, so it is destroyed first, while the GL context still exists.
    auto canvas = std::make_unique<Context>();
    const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Without the font file the sheet is drawn all the same, with UiFont left as it was.
    if (std::filesystem::exists(bold)) UiFont = canvas->LoadFont(bold);
    canvas->Begin(width, height, static_cast<int>(gl.OffscreenFramebuffer()), 1);
    for (size_t i = 0; i < cells.size(); ++i) {
        // The foot sits 14 pixels above the cell's bottom edge. Cell 13 is in column 1 of row 1,
        // so cx is 1.5 * 128 = 192 and foot is 2 * 144 - 14 = 274.
        const double cx = (i % kColumns + 0.5) * kCell, foot = (i / kColumns + 1) * kCellH - 14.0;
        canvas->Save();
        // Sets the matrix outright instead of adding to it, so a cell's place does not depend on
        // the ones before.
        canvas->SetTransform(cells[i].scale, 0, 0, cells[i].scale, cx, foot);
        cells[i].draw(*canvas);
        canvas->Restore();
        // A painter that leaves a Save open makes the cells after it fail too, so the first name
        // reported is the one to look into.
        EXPECT_TRUE(canvas->stateStack.empty()) << cells[i].name;  // every painter restores what it saved
    }
    canvas->End();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The font id came from this canvas, so the global must not keep it once the canvas is gone.
    UiFont = -1;
    const std::vector<uint8_t> pixels = gl.ReadPixels();

    for (size_t i = 0; i < cells.size(); ++i) {
        const int x0 = static_cast<int>(i % kColumns) * kCell, y0 = static_cast<int>(i / kColumns) * kCellH;
        int painted = 0;
        // Counts pixels with any alpha at all, reading row height - 1 - y because the read-back
        // starts at the bottom.
        for (int y = y0; y < y0 + kCellH; ++y)
            for (int x = x0; x < x0 + kCell; ++x) painted += pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + 3] != 0;
        // 150 is under one percent of a cell's 18432 pixels, so this catches blank cells, not poor
        // ones. EXPECT lets the loop go on and report every cell that fails.
        EXPECT_GT(painted, 150) << cells[i].name;
    }

    // Over a snowy ground, top row first.
    const char* chosen = std::getenv("NIVO_ART_SHEET");
    // A variable that is set but empty counts as not set.
    const std::filesystem::path path =
        chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path() / "nivo-art-sheet.ppm";
    // Header of a binary PPM: the size, then the top value 255, followed by three bytes for each
    // pixel.
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    out.reserve(out.size() + static_cast<size_t>(width) * height * 3);
    const int ground[3] = {0xDD, 0xE7, 0xEA};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            // The colour bytes are already multiplied by alpha, so only the ground is weighted. An
            // empty pixel gives the ground itself; red 100 at alpha 128 gives 100 + 127 * 221 /
            // 255 = 210.
            for (int k = 0; k < 3; ++k) out.push_back(static_cast<char>(p[k] + (255 - p[3]) * ground[k] / 255));
        }
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    std::printf("art sheet: %s (%zu cells)\n", path.string().c_str(), cells.size());
}

}  // namespace
