// The menu frame: card layout, chrome and motion, navigation, the notice queue, and the painted
// card read back from the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Screens/PicturesFixture.h"

namespace Nivo {
namespace {

using Menus::Button;
using Menus::Frame;
using Menus::UiBtn;

UiBtn Btn(const std::string& id, bool half = false, bool hidden = false, bool primary = false) {
    UiBtn b;
    b.b.id = id;
    b.b.label = id;
    b.half = half;
    b.b.hidden = hidden;
    b.b.primary = primary;
    return b;
}

class MenuFrameTest : public Testing::PicturesFixture {
protected:
    void SetUp() override {
        PicturesFixture::SetUp();
        f.canvas = canvas.get();
        f.W = 1280;
        f.H = 720;
        f.dt = 1.0 / 60;
        f.screen = "test";
        f.hooks.card = [this](const std::string&, const Menus::CardContext& ctx, double, bool, std::vector<CardItem>& items,
                              std::vector<UiBtn>& bs, UiCardFlags& flags) {
            levels.push_back(ctx.level);
            items.clear();
            for (double h : heights(ctx.level)) {
                CardItem it;
                it.kind = 6;
                it.height = h;
                items.push_back(it);
            }
            bs = cardButtons;
            flags = cardFlags;
            return true;
        };
    }
    Frame f;
    std::vector<int> levels;
    std::function<std::vector<double>(int)> heights = [](int) { return std::vector<double>{100}; };
    std::vector<UiBtn> cardButtons{Btn("go", false, false, true)};
    UiCardFlags cardFlags;
};

TEST_F(MenuFrameTest, TighterLevelsStopAtTheFirstFit) {
    // 720 high: the area is 688; pad and borders take 50, the gaps 16 and the button row 52.
    heights = [](int level) { return std::vector<double>{1000.0 - 100 * level}; };
    cardFlags.tighter = true;
    f.LayoutMenus();
    EXPECT_EQ(f.card.level, 5);
    EXPECT_LE(f.card.h, f.card.areaH);
    EXPECT_EQ(levels.back(), 5);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 5);
    EXPECT_NEAR(f.card.y, 16 + (f.card.areaH - f.card.h) / 2, 1e-9);

    // Without tighter it stays at level 0 and overflows from the top inset.
    levels.clear();
    cardFlags.tighter = false;
    f.insets[0] = 20;
    f.LayoutMenus();
    EXPECT_EQ(f.card.level, 0);
    EXPECT_EQ(levels, std::vector<int>{0});
    EXPECT_EQ(f.card.y, 20);

    // Past level 11 it gives up.
    levels.clear();
    heights = [](int) { return std::vector<double>{5000}; };
    cardFlags.tighter = true;
    f.LayoutMenus();
    EXPECT_EQ(f.card.level, 11);
}

TEST_F(MenuFrameTest, SideColumnsOnlyOnWideScreens) {
    cardFlags.side = true;
    f.LayoutMenus();
    EXPECT_TRUE(f.card.twoColumns);
    EXPECT_EQ(f.card.w, 480);
    f.W = 700;  // not wider than 1.15 x 720
    f.LayoutMenus();
    EXPECT_FALSE(f.card.twoColumns);
    EXPECT_EQ(f.card.w, 360);
    f.W = 828.1;  // just over 1.15 x 720
    f.LayoutMenus();
    EXPECT_TRUE(f.card.twoColumns);
}

TEST_F(MenuFrameTest, HalfButtonsShareARow) {
    cardButtons = {Btn("a", true), Btn("b", true), Btn("c", true), Btn("d", true, true), Btn("e")};
    f.LayoutMenus();
    ASSERT_EQ(f.buttons.size(), 4u);  // the hidden one is not laid out
    EXPECT_EQ(f.buttons[0].y, f.buttons[1].y);
    EXPECT_NEAR(f.buttons[0].w, (f.card.inner - 10) / 2, 1e-9);
    EXPECT_NEAR(f.buttons[1].x, f.buttons[0].x + f.buttons[0].w + 10, 1e-9);
    // "c" is followed by a hidden half: it stands alone at full width.
    EXPECT_EQ(f.buttons[2].id, "c");
    EXPECT_NEAR(f.buttons[2].w, f.card.inner, 1e-9);
    EXPECT_NEAR(f.buttons[2].y, f.buttons[0].y + 46 + 10, 1e-9);
    EXPECT_EQ(f.GroupButtons(2), 1);
    // A row key gathers every following button of that key.
    cardButtons = {Btn("x"), Btn("y"), Btn("z")};
    for (auto& b : cardButtons) b.row = "r";
    f.LayoutMenus();
    EXPECT_EQ(f.GroupButtons(0), 3);
    EXPECT_EQ(f.buttons[0].y, f.buttons[2].y);
}

TEST_F(MenuFrameTest, ANoticePushesTheCardDownSmoothlyAndItStays) {
    // 608 high: at y 56, below a banner that needs 72.
    heights = [](int) { return std::vector<double>{490}; };
    f.LayoutMenus();
    const double rest = f.card.y;
    f.LayoutMenus();
    EXPECT_EQ(f.card.y, rest);
    f.PushBanner("EYE", "A banner", "", false);
    std::vector<double> ys;
    for (int i = 0; i < 40; ++i) {
        f.LayoutMenus();
        f.DrawNotices(f.dt);
        ys.push_back(f.card.y);
    }
    EXPECT_GT(ys[0], rest);
    EXPECT_LT(ys[0], ys.back());  // eased, not jumped
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i] + 1e-9, ys[i - 1]);
    EXPECT_EQ(f.placement.mode, 1);
    f.notices.clear();
    f.LayoutMenus();
    EXPECT_EQ(f.card.y, ys.back());
    // Another card starts again at its place.
    f.screen = "other";
    f.LayoutMenus();
    EXPECT_EQ(f.card.y, rest);
}

TEST_F(MenuFrameTest, TheErrorCardStandsInForAFailingScript) {
    f.hooks.card = [](auto&&...) { return false; };
    f.hooks.lastError = [] { return std::string("ui/cards.lua: x(): expected a table, got nil"); };
    f.LayoutMenus();
    ASSERT_EQ(f.buttons.size(), 1u);
    EXPECT_EQ(f.buttons[0].id, "scriptError");
    EXPECT_EQ(f.buttons[0].label, "Back to the title");
    EXPECT_EQ(f.buttons[0].icon, Ui::IconHome);
    ASSERT_EQ(f.card.items.size(), 2u);
    EXPECT_EQ(f.card.items[0].lines[0], "Script error");
    // "rulesError" never asks the script.
    bool asked = false;
    f.hooks.card = [&](auto&&...) { return asked = true; };
    f.screen = "rulesError";
    f.LayoutMenus();
    EXPECT_FALSE(asked);
    EXPECT_EQ(f.buttons[0].id, "scriptError");
}

TEST_F(MenuFrameTest, ChromeAndMotion) {
    f.screen = "hearth";
    // A title that cannot fit squares the back button; a short one keeps the label.
    double bottom = f.LayoutBackButton("back", "Hearth", true);
    EXPECT_EQ(bottom, 14 + 48);
    EXPECT_GT(f.bar.backW, f.bar.h);
    EXPECT_EQ(f.bar.backIndex, 0);
    f.buttons.clear();
    f.LayoutBackButton("back", std::string(200, 'W'), true);
    EXPECT_EQ(f.bar.backW, f.bar.h);
    EXPECT_EQ(f.buttons[0].w, f.bar.h);

    // Glides keep their key; another key jumps.
    EXPECT_EQ(f.Glide("a:", 100, 50).first, 100);
    const auto [x1, w1] = f.Glide("a:", 200, 60);
    EXPECT_GT(x1, 100);
    EXPECT_LT(x1, 200);
    EXPECT_EQ(f.Glide("b:", 300, 70).first, 300);

    // Motion off: everything at its end value from the first frame.
    f.reducedMotion = true;
    f.screenClock = f.itemClock = 0;
    EXPECT_EQ(f.EntryProgress(), 1);
    EXPECT_EQ(f.EntryFade(), 1);
    EXPECT_EQ(f.EntryRise(3), 0);
    EXPECT_EQ(f.Glide("b:", 10, 10).first, 10);
    f.reducedMotion = false;
    EXPECT_EQ(f.EntryProgress(), 0);
    EXPECT_EQ(f.EntryRise(0), 12);
    f.itemClock = 0.028 * 12 + 0.24;
    EXPECT_NEAR(f.EntryRise(20), 0, 1e-9);  // later items start with the twelfth

    // Tabs are buttons prefix + index.
    f.buttons.clear();
    f.LayoutTabs("htab:", {{"One", 1, ""}, {"Two", 2, ""}}, 100, 20, 400);
    ASSERT_EQ(f.buttons.size(), 2u);
    EXPECT_EQ(f.buttons[1].id, "htab:1");
    EXPECT_EQ(f.buttons[0].x, 24);
}

TEST_F(MenuFrameTest, TheTitleSitsCentredBetweenBackAndTheEmberPill) {
    f.W = W;
    f.H = H;
    f.embers = 1234;
    f.reducedMotion = true;
    Render([&](Vorn::Canvas2D::Context& c) {
        c.SetFillStyle(Vorn::Canvas2D::Paint::Solid(Vorn::Canvas2D::Rgba::FromHex("#000000", 1)));
        c.FillRect(0, 0, W, H);
        f.ReadyCanvas();
        f.LayoutBackButton("back", "Hearth", true);
        f.DrawTopBar();
    });
    // Paper letters in the middle of the bar, none between the title and the pill.
    const int y0 = int(f.bar.y), y1 = int(f.bar.y + f.bar.h);
    int middle = 0, between = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = W / 2 - 50; x < W / 2 + 50; ++x) middle += Device(x, y).b > 200;
        for (int x = W / 2 + 80; x < W / 2 + 150; ++x) between += Device(x, y).b > 200;
    }
    EXPECT_GT(middle, 30);
    EXPECT_EQ(between, 0);
}

TEST(MenuFrame, NeighbourPrefersStraightAhead) {
    Frame f;
    const auto at = [](double x, double y, double w = 40, double h = 40) {
        Button b;
        b.x = x;
        b.y = y;
        b.w = w;
        b.h = h;
        return b;
    };
    // From 0, moving right: 1 lies straight ahead farther, 2 diagonally closer.
    f.buttons = {at(0, 0), at(300, 10), at(60, 90)};
    EXPECT_EQ(f.NeighbourButton(0, 1, 0), 1);
    EXPECT_EQ(f.NeighbourButton(0, 0, 1), 2);
    EXPECT_EQ(f.NeighbourButton(0, -1, 0), 0);  // nothing to the left
    EXPECT_EQ(f.NeighbourButton(7, 1, 0), 0);   // outside the list
    f.buttons[1].hidden = true;
    EXPECT_EQ(f.NeighbourButton(0, 1, 0), 2);  // only the diagonal is left
    f.buttons.clear();
    EXPECT_EQ(f.NeighbourButton(0, 1, 0), -1);

    // ScrollToSelected moves the view only for a button inside it.
    f.buttons = {at(0, 500), at(0, 500)};
    f.buttons[1].scrolls = true;
    f.view.top = 100;
    f.view.h = 300;
    f.view.maxScroll = 1000;
    f.focused = 0;
    f.ScrollToSelected();
    EXPECT_EQ(f.view.scroll, 0);
    f.focused = 1;
    f.ScrollToSelected();
    EXPECT_EQ(f.view.scroll, 500 + 40 - (100 + 300 - 6));
}

TEST(MenuFrame, Navigation) {
    Frame f;
    std::vector<HItem> items = {{0, 0, ""}, {7, 0, ""}, {0, 1, ""}, {1, 2, ""}};
    f.hooks.hearthItems = [&](int) { return items; };
    int taps = 0;
    f.hooks.cue = [&](const std::string& cue, double, double) { taps += cue == "ui_tap"; };

    f.CloseMenu();
    EXPECT_EQ(f.screen, "title");
    f.screen = "end";
    f.lastActivated = "hearth";
    f.OpenHearth();
    EXPECT_EQ(f.screen, "hearth");
    EXPECT_EQ(f.returnScreen, "end");
    f.focusShown = true;
    f.CloseMenu();
    EXPECT_EQ(f.screen, "end");
    EXPECT_EQ(f.pendingFocus, "hearth");
    f.screen.clear();
    f.mode = 2;
    f.OpenHearth();
    EXPECT_EQ(f.returnScreen, "pause");

    // Browsing skips the full-width strip and wraps both ways, whatever the step.
    f.sheet.open = true;
    f.sheet.item = {1, 2, ""};
    f.HearthBrowse(1);
    EXPECT_EQ(f.sheet.item.i, 0);
    EXPECT_EQ(f.sheet.item.kind, 0);
    f.HearthBrowse(-1);
    EXPECT_EQ(f.sheet.item.kind, 1);
    f.HearthBrowse(-7);  // 2 - 7 wraps to 1 in three items
    EXPECT_EQ(f.sheet.item.i, 1);
    EXPECT_EQ(f.sheet.item.kind, 0);
    f.sheet.item = {5, 5, ""};  // not in the list: browses from the first
    f.HearthBrowse(1);
    EXPECT_EQ(f.sheet.item.i, 1);
    EXPECT_EQ(taps, 4);

    // Leaving the sheet puts the pad's focus on its card, i + 6.
    f.sheet.item = {1, 2, ""};
    f.LeaveSheet();
    EXPECT_FALSE(f.sheet.open);
    EXPECT_EQ(f.cardToFocus, 3 + 6);
    f.sheet.open = true;
    f.focusShown = false;
    f.focused = 4;
    f.LeaveSheet();
    EXPECT_EQ(f.cardToFocus, -1);
    EXPECT_EQ(f.focused, -1);
}

// A card or the title opens on its first button that can be pressed, once per opening: a focus
// asked for by id wins, a focus moved or cleared later stays, and a full menu keeps its own.
TEST(MenuFrame, CardsOpenOnTheirFirstButton) {
    const auto buttons = [](std::vector<std::pair<std::string, int>> list) {
        std::vector<Button> out;
        for (const auto& [id, flags] : list) {
            Button b;
            b.id = id;
            b.hidden = flags == 1;
            b.disabled = flags == 2;
            out.push_back(b);
        }
        return out;
    };
    struct Case {
        std::string screen;
        std::vector<Button> list;
        std::string pending;
        int focused;
    };
    const std::vector<Case> cases = {
        {"title", buttons({{"play", 0}, {"hearth", 0}}), "", 0},
        {"pause", buttons({{"resume", 0}, {"quit", 0}}), "", 0},
        {"bonusEnd", buttons({{"beMain", 1}, {"beRetry", 2}, {"beCamp", 0}}), "", 2},
        {"end", buttons({{"again", 0}, {"hearth", 0}}), "hearth", 1},
        {"pause", buttons({{"resume", 1}}), "", -1},
        {"hearth", buttons({{"back", 0}}), "", -1},
        {"settings", buttons({{"done", 0}}), "", -1},
        {"", buttons({{"pause", 0}}), "", -1},
    };
    for (const Case& c : cases) {
        Frame f;
        f.screen = c.screen;
        f.ScreenSwitch();
        f.buttons = c.list;
        f.pendingFocus = c.pending;
        f.ApplyPendingFocus();
        EXPECT_EQ(f.focused, c.focused) << c.screen;
    }
    Frame f;
    f.screen = "pause";
    f.ScreenSwitch();
    f.ApplyPendingFocus();  // no buttons yet: the opening focus waits for them
    EXPECT_EQ(f.focused, -1);
    f.buttons = buttons({{"resume", 0}, {"quit", 0}});
    f.ApplyPendingFocus();
    EXPECT_EQ(f.focused, 0);
    f.focused = -1;  // cleared on purpose later in the same opening
    f.ApplyPendingFocus();
    EXPECT_EQ(f.focused, -1);
    f.ScreenSwitch();  // opened again
    f.ApplyPendingFocus();
    EXPECT_EQ(f.focused, 0);
}

TEST_F(MenuFrameTest, NoticeQueue) {
    int trophies = 0;
    f.hooks.cue = [&](const std::string& cue, double, double) { trophies += cue == "trophy"; };
    f.screen.clear();
    // Two banners in one frame: only the second is ever shown.
    f.PushBanner("A", "first", "", false);
    f.PushBanner("B", "second", "", false);
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices.front().title, "second");
    // A banner pushed while one shows waits behind it.
    f.DrawNotices(0.1);
    f.PushBanner("C", "third", "", false);
    EXPECT_EQ(f.notices.size(), 2u);
    f.notices.clear();

    // A toast plays "trophy" once, however long it stays.
    f.PushTrophyToast("Feat", "words", -1, 3);
    for (int i = 0; i < 100; ++i) f.DrawNotices(0.02);
    EXPECT_EQ(trophies, 1);
    // A hidden notice does not age; hiding one shown over 1.32 s drops it, a younger one starts over.
    const double age = f.notices.front().age;
    f.placement.mode = -1;
    f.DrawNotices(0.5);
    EXPECT_EQ(f.notices.front().age, age);
    f.PushToast("LOOK", "new coat", "", 20);
    f.HideNotices();  // the trophy toast had shown for 2 s
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices.front().title, "new coat");
    f.placement.mode = 0;
    f.DrawNotices(1.0);
    f.HideNotices();
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices.front().age, 0);

    // In a rescue game only an urgent banner stays queued.
    f.mode = 4;
    f.LayoutMenus();
    EXPECT_EQ(f.placement.mode, -1);
    f.notices.clear();
    f.PushBanner("!", "urgent", "", true);
    f.DrawNotices(2.0);
    f.LayoutMenus();
    EXPECT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.placement.mode, 0);

    // Timings: 0.32 s in, the hold, 0.3 s out.
    Menus::Notice toast, banner, urgent;
    toast.kind = -1;
    urgent.urgent = true;
    EXPECT_EQ(Frame::HoldTime(toast), 3.4);
    EXPECT_EQ(Frame::HoldTime(banner), 3.0);
    EXPECT_EQ(Frame::HoldTime(urgent), 8.0);
    EXPECT_NEAR(Frame::ShowAmount(0, 3), 0, 1e-9);
    EXPECT_NEAR(Frame::ShowAmount(0.32, 3), 1, 1e-9);
    EXPECT_EQ(Frame::ShowAmount(2, 3), 1);
    EXPECT_NEAR(Frame::ShowAmount(3.32 + 0.15, 3), 0.5, 1e-9);
    EXPECT_NEAR(Frame::ShowAmount(3.62, 3), 0, 1e-9);
    f.notices.clear();
    f.PushBanner("", "b", "", false);
    f.DrawNotices(3.0 + 0.32 + 0.29);
    EXPECT_EQ(f.notices.size(), 1u);
    f.DrawNotices(0.02);
    EXPECT_TRUE(f.notices.empty());
    // Capture mode keeps every notice out.
    f.capture = true;
    f.PushBanner("", "b", "", false);
    f.PushToast("", "t", "", 1);
    EXPECT_TRUE(f.notices.empty());
}

TEST_F(MenuFrameTest, TheCardIsPaintedOverTheCardVeil) {
    f.W = W;
    f.H = H;
    f.reducedMotion = true;
    cardButtons = {Btn("go", false, false, true)};
    heights = [](int) { return std::vector<double>{40}; };
    Render([&](Vorn::Canvas2D::Context& c) {
        c.SetFillStyle(Vorn::Canvas2D::Paint::Solid(Vorn::Canvas2D::Rgba::FromHex("#FFFFFF", 1)));
        c.FillRect(0, 0, W, H);
        f.LayoutMenus();
        f.DrawMenuScreens();
    });
    // Motion off: the veil is at full strength at once and the card opaque and unshifted.
    EXPECT_EQ(f.veil, 1);
    const Testing::Px veil = Device(4, 4);
    // White under (25, 44, 39) at one half.
    EXPECT_NEAR(veil.r, (255 + 25) / 2, 3);
    EXPECT_NEAR(veil.g, (255 + 44) / 2, 3);
    EXPECT_NEAR(veil.b, (255 + 39) / 2, 3);
    const Testing::Px paper = Device(static_cast<int>(f.card.x + 12), static_cast<int>(f.card.y + 12));
    EXPECT_NEAR(paper.r, 0xFF, 2);
    EXPECT_NEAR(paper.g, 0xFC, 2);
    EXPECT_NEAR(paper.b, 0xF0, 2);
}

TEST_F(MenuFrameTest, ScrolledContentIsCutToTheViewFadedAndGivenItsBar) {
    f.W = W;
    f.H = H;
    f.view = {50, 100, 400, 150, 150, 300};
    const auto white = Vorn::Canvas2D::Rgba::FromHex("#FFFFFF", 1), red = Vorn::Canvas2D::Rgba::FromHex("#FF0000", 1);
    auto frame = [&] {
        Render([&](Vorn::Canvas2D::Context& c) {
            f.ReadyCanvas();
            c.SetFillStyle(Vorn::Canvas2D::Paint::Solid(white));
            c.FillRect(0, 0, W, H);
            f.BeginScroll();
            // Content runs past the view on both sides.
            c.SetFillStyle(Vorn::Canvas2D::Paint::Solid(red));
            c.FillRect(0, 0, W, H);
            f.MaskScrollEdges();
            f.entranceOffset = 0;
        });
    };
    f.reducedMotion = true;
    frame();
    EXPECT_FALSE(f.scrollLayered);
    for (int y : {10, 95, 255, 350}) EXPECT_EQ(Device(300, y).g, 255) << "nothing of the content at y " << y;
    for (int y : {105, 175, 245}) {
        const Testing::Px in = Device(300, y);
        EXPECT_EQ(in.r, 255);
        EXPECT_EQ(in.g, 0) << y;
    }
    // The thumb beside the view (over the content there): 50 long (150^2 / 450), halfway down the
    // track, paper at one half.
    const Testing::Px thumb = Device(456, 175);
    EXPECT_NEAR(thumb.g, 0xFC / 2, 3);
    EXPECT_NEAR(thumb.b, 0xF0 / 2, 3);
    for (int y : {147, 203}) EXPECT_EQ(Device(456, y).g, 0) << "no thumb at y " << y;
    EXPECT_GT(Device(456, 153).b, 100);
    EXPECT_GT(Device(456, 197).b, 100);

    // Scrolled to the end the thumb sits at the bottom of the track.
    f.view.scroll = 300;
    frame();
    EXPECT_GT(Device(456, 245).b, 100);
    EXPECT_EQ(Device(456, 195).g, 0);

    // Without anything to scroll there is no bar.
    f.view.maxScroll = 0;
    frame();
    EXPECT_EQ(Device(456, 175).g, 0);

    // Mid-entrance the layer goes down at the entrance progress.
    f.reducedMotion = false;
    f.screenClock = 0.05;
    const double p = f.EntryProgress();
    ASSERT_GT(p, 0.2);
    ASSERT_LT(p, 0.9);
    f.entranceOffset = (1 - p) * 14;
    frame();
    const Testing::Px faded = Device(300, 175);
    EXPECT_EQ(faded.r, 255);
    EXPECT_NEAR(faded.g, 255 * (1 - p), 3);
}

TEST_F(MenuFrameTest, TheFocusedButtonShowsThePadsConfirmGlyph) {
    f.W = W;
    f.H = H;
    f.reducedMotion = true;
    cardButtons = {Btn("a"), Btn("b", false, false, true)};
    struct Queued {
        int glyph;
        double x, y, size;
        uint32_t colour;
    };
    std::vector<Queued> queued;
    f.hooks.glyph = [&](int glyph, double x, double y, double size, uint32_t colour) {
        queued.push_back({glyph, x, y, size, colour});
    };
    struct Case {
        bool glyphs;
        int family, focused, glyph;  // glyph -1: none queued
    } cases[] = {{true, 2, 1, 24}, {true, 1, 0, 15}, {true, 0, 1, 33}, {true, 3, 1, 33}, {false, 2, 1, -1}, {true, 2, -1, -1}};
    for (const Case& k : cases) {
        queued.clear();
        f.padGlyphs = k.glyphs;
        f.padFamily = k.family;
        f.focused = k.focused;
        Render([&](Vorn::Canvas2D::Context&) {
            f.LayoutMenus();
            f.DrawMenuScreens();
        });
        if (k.glyph < 0) {
            EXPECT_TRUE(queued.empty()) << k.family << "/" << k.focused;
            continue;
        }
        ASSERT_EQ(queued.size(), 1u) << k.family;
        const Button& b = f.buttons[size_t(k.focused)];
        EXPECT_EQ(queued[0].glyph, k.glyph);
        EXPECT_EQ(queued[0].size, 18);
        // Its box ends 12 short of the button's right end, centred on the button's height.
        EXPECT_NEAR(queued[0].x, b.x + b.w - 12 - std::max(0.43 * 1 + 0.48, 1.18) * 18, 1e-3);
        EXPECT_NEAR(queued[0].y, b.y + (b.h - 1.16 * 18) / 2, 1e-3);
        EXPECT_EQ(queued[0].colour, 0xFF363927u) << "ink";
    }
}

TEST_F(MenuFrameTest, NewStarsGlowAndThrowSparklesOnTheEndCard) {
    f.W = W;
    f.H = H;
    f.screen = "end";
    cardButtons = {Btn("go", false, false, true)};
    heights = [](int) { return std::vector<double>{}; };
    // One stars item: all three earned, the middle one new on this card.
    f.hooks.card = [](const std::string&, const Menus::CardContext&, double, bool, std::vector<CardItem>& items,
                      std::vector<UiBtn>& bs, UiCardFlags& flags) {
        CardItem it;
        it.kind = 11;
        it.value = 7;
        it.extra = 2;
        it.height = 62;
        it.pairs.assign(3, {"", ""});
        items = {it};
        bs = {Btn("go", false, false, true)};
        flags = {};
        return true;
    };
    int cues = 0;
    f.hooks.cue = [&](const std::string&, double, double) { ++cues; };
    f.clock = 1;
    auto at = [&](double screenClock) {
        f.screenClock = f.itemClock = screenClock - f.dt;  // the painter adds a step
        Render([&](Vorn::Canvas2D::Context& c) {
            c.SetFillStyle(Vorn::Canvas2D::Paint::Solid(Vorn::Canvas2D::Rgba::FromHex("#000000", 1)));
            c.FillRect(0, 0, W, H);
            f.LayoutMenus();
            f.DrawMenuScreens();
        });
        return pixels;
    };
    // The new star starts at 0.55 s: at 0.75 its sparkles are out, by 1.5 s they are gone.
    const std::vector<uint8_t> throwing = at(0.75), settled = at(1.5);
    EXPECT_EQ(cues, 1) << "one cue for the one new star";
    const CardItem& stars = f.card.items.at(0);
    const double third = stars.colW / 3;
    const double cx = f.card.x + 2 + f.card.padX + stars.colX + third * 1.5, cy = f.card.y + 2 + f.card.padTop + stars.y + 16;
    const double cxOld = cx - third;
    // Sparkles fly in a ring round the new star, beyond its glow.
    int ring = 0;
    for (int y = int(cy) - 45; y < int(cy) + 45; ++y)
        for (int x = int(cx) - 45; x < int(cx) + 45; ++x) {
            if (std::hypot(x - cx, y - cy) < 18) continue;  // the star itself, still growing at 0.75 s
            const Testing::Px p = From(throwing, x, y), q = From(settled, x, y);
            ring += std::abs(p.b - q.b) > 20 || std::abs(p.g - q.g) > 20;
        }
    EXPECT_GT(ring, 20);
    EXPECT_EQ(Differ(throwing, int(cxOld - 25), int(cy - 25), settled, int(cxOld - 25), int(cy - 25), 50, 50, 20), 0)
        << "an old star throws nothing";
    // The glow warms the paper beside the new star and not beside an old one.
    const Testing::Px beside = From(settled, int(cx), int(cy + 19)), besideOld = From(settled, int(cxOld), int(cy + 19));
    EXPECT_NEAR(besideOld.b, 0xF0, 3) << "paper";
    EXPECT_LT(beside.b, besideOld.b - 20) << "gold over the paper";
}

}  // namespace
}  // namespace Nivo
