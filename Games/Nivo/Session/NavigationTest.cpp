// Keys, pad and pointer on a real session: the back keys by screen, focus moves on press edges,
// scrolling, the hearth's tabs and the pointer's press, drag and release.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

// One pad in slot 0 whose state the test sets.
struct FakePads : Vorn::Pads::JoystickSource {
    // Stays as the test leaves it from one call to the next, so a button set to GLFW_PRESS counts
    // as held until the test sets GLFW_RELEASE.
    GLFWgamepadstate state{};
    bool Present(int id) override { return id == 0; }
    const char* Name(int id) override { return id == 0 ? "Test Pad" : nullptr; }
    // Differs from Name on purpose of the check in AHeldDirectionMovesOnce, which expects this one
    // in navMemory.padName.
    const char* GamepadName(int id) override { return id == 0 ? "Xbox Controller" : nullptr; }
    const char* Guid(int id) override { return id == 0 ? "0" : nullptr; }
    bool IsGamepad(int id) override { return id == 0; }
    // For an id other than 0 it reports failure and leaves the caller's buffer untouched.
    bool GamepadState(int id, GLFWgamepadstate* out) override {
        if (id != 0) return false;
        *out = state;
        return true;
    }
};

// Each test gets a fresh session over global input and pad state, so SetUp and TearDown both put
// those globals back. Tests write session fields through Probe and then call single steps such as
// PadNav or PointerStep, so no window or frame loop is involved.
class NavigationTest : public ::testing::Test {
protected:
    // The order matters: the scripts folder is set before the scripts are ensured, and the input
    // state and pad source are in place before the session is built.
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
        Vorn::Input::State().Reset();
        Vorn::Pads::SetSources(&pads, nullptr);
        Vorn::Games::GameSpec spec = TestSpec(dir);
        s = std::make_unique<Session>(false, spec, (dir / "save.ini").string());
        Probe(*s).save.intro_seen = 0xFFFF;
        Probe(*s).rescueCount = 1;
    }
    // The session goes first, while its pad source is still set. The source is then cleared
    // because it is a raw pointer to this fixture's pads member, which would dangle once the
    // fixture is destroyed.
    void TearDown() override {
        s.reset();
        Vorn::Pads::SetSources(nullptr, nullptr);
        Vorn::Input::State().Reset();
    }
    // Plays one frame's key press through both handlers, HandleKeys before PadNav. It sets the
    // press flag but does not clear it itself; held keys such as Shift go through keyDown instead
    // and need resetting by the test.
    void Press(int key) {
        Vorn::Input::State().keyPressed[key] = true;
        s->HandleKeys(nullptr);
        s->PadNav(nullptr);
    }
    // Three buttons in a column.
    void Column(const std::string& card) {
        s->ShowCard(card);
        // Replaces the layout after the card is shown, so positions are known whatever the card
        // is. The buttons cover x 10 to 110 and are 10 units apart: (50, 20) is on a and (50, 60)
        // is on b.
        Probe(*s).layout = {{"a", 10, 10, 100, 30}, {"b", 10, 50, 100, 30}, {"c", 10, 90, 100, 30}};
    }
    // Declared before the session, so it is destroyed after it and the folder with save.ini
    // outlives its user.
    Vorn::Testing::TempDir dir{"nivo-nav"};
    FakePads pads;
    std::unique_ptr<Session> s;
};

TEST_F(NavigationTest, BackKeysByOpenScreen) {
    struct Case {
        const char* screen;
        int key;
        const char* activated;  // "" none
        const char* after;      // screen afterwards
    };
    const Case cases[] = {
        {"title", GLFW_KEY_ESCAPE, "", "title"},        {"setKeep", GLFW_KEY_P, "", "setKeep"},
        {"setKeep", GLFW_KEY_ESCAPE, "", "setKeep"},  // no trial runs: nothing to revert
        {"kept", GLFW_KEY_ESCAPE, "keptBack", "title"},  {"intro", GLFW_KEY_P, "introGo", ""},
        {"remind", GLFW_KEY_ESCAPE, "remindNo", "end"},  {"rulesError", GLFW_KEY_P, "scriptError", "title"},
        {"kitPick", GLFW_KEY_ESCAPE, "kitBack", "chapters"}, {"chapters", GLFW_KEY_P, "", "title"},
    };
    for (const Case& c : cases) {
        // All rows share one session, so what the previous row activated and the screen it would
        // return to are cleared, or they could decide this row's result.
        Probe(*s).activated.clear();
        Probe(*s).returnScreen.clear();
        s->ShowCard(c.screen);
        Press(c.key);
        // An empty list is compared as "", which lets a row state that the key activated nothing.
        EXPECT_EQ(Probe(*s).activated.empty() ? "" : Probe(*s).activated.front(), std::string(c.activated)) << c.screen << " " << c.key;
        EXPECT_EQ(Probe(*s).screen, c.after) << c.screen << " " << c.key;
    }
    // Left by the last row: P on the chapters goes back to the title and asks for the focus on its
    // play button.
    EXPECT_EQ(Probe(*s).pendingFocus, "play");
}

TEST_F(NavigationTest, EscapeAndPPauseAndResumeButNotDuringTheRescueDelay) {
    s->PlayChapter(0);
    ASSERT_EQ(Probe(*s).mode, 1);
    Probe(*s).rescuePending = true;
    Probe(*s).rescueDelay = 0.85;
    Press(GLFW_KEY_ESCAPE);
    // Mode 1 is the run and mode 2 the pause, so the key must have been ignored while the rescue
    // was pending.
    EXPECT_EQ(Probe(*s).mode, 1);
    // Only the flag is cleared; rescueDelay keeps its 0.85. The next Escape still pauses, so it is
    // the flag that holds the pause back.
    Probe(*s).rescuePending = false;
    Press(GLFW_KEY_ESCAPE);
    EXPECT_EQ(Probe(*s).mode, 2);
    EXPECT_EQ(Probe(*s).screen, "pause");
    Press(GLFW_KEY_P);
    EXPECT_EQ(Probe(*s).mode, 1);
    EXPECT_EQ(Probe(*s).screen, "");
    // The pad's back button pauses on its press edge only.
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_BACK] = GLFW_PRESS;
    s->HandleKeys(nullptr);
    EXPECT_EQ(Probe(*s).mode, 2);
    // The button is still down here. Reading it as a level instead of an edge could act again on
    // this second call and undo the pause.
    s->HandleKeys(nullptr);
    EXPECT_EQ(Probe(*s).mode, 2);
}

TEST_F(NavigationTest, AHeldDirectionMovesOnce) {
    Column("pause");
    Probe(*s).focusIndex = 0;
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = GLFW_PRESS;
    // Five frames with the d-pad held move the focus one step, from 0 to 1.
    for (int i = 0; i < 5; ++i) s->PadNav(nullptr);
    EXPECT_EQ(Probe(*s).focusIndex, 1);
    EXPECT_EQ(Probe(*s).navMemory.padName, "Xbox Controller");
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = GLFW_RELEASE;
    s->PadNav(nullptr);
    // 0.9 is past the 0.6 threshold, so the stick counts as a press down: the first call moves the
    // focus from 1 to 2 and the second, with the stick unmoved, does nothing.
    pads.state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 0.9f;
    s->PadNav(nullptr);
    s->PadNav(nullptr);
    EXPECT_EQ(Probe(*s).focusIndex, 2);
    // The stick need not return to zero: 0.5 already counts as released, so the following 0.9 is a
    // new edge.
    pads.state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 0.5f;  // back within 0.6
    s->PadNav(nullptr);
    pads.state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 0.9f;
    s->PadNav(nullptr);
    EXPECT_EQ(Probe(*s).focusIndex, 0);  // wrapped
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    s->PadNav(nullptr);
    EXPECT_EQ(Probe(*s).activated, std::vector<std::string>{"a"});
}

// A card laid out through the menu frame opens on its first button that can be pressed, so the
// pad's A, Enter, the keypad's Enter and Space press it with no direction first; a pointer press
// hides the ring but the card still opens focused.
TEST_F(NavigationTest, ACardOpensOnItsFirstButtonAndConfirmPressesIt) {
    // Stands in for a frame of the menus: state goes out with ToFrame, two buttons are laid out at
    // y 0 and 50, the pending focus is resolved against them, and the result comes back with
    // FromFrame. ApplyPendingFocus has to run after the buttons exist, since it picks among them.
    const auto open = [&](const std::string& card) {
        Probe(*s).activated.clear();
        s->ShowCard(card);
        s->ToFrame();
        Probe(*s).menus.buttons.clear();
        for (const char* id : {"first", "second"}) {
            Menus::Button b;
            b.id = id;
            b.w = b.h = 40;
            b.y = Probe(*s).menus.buttons.size() * 50.0;
            Probe(*s).menus.buttons.push_back(b);
        }
        // Disables the first button for bonusEnd alone, so the same helper covers both the plain
        // case and the one where the opening focus must skip a button.
        Probe(*s).menus.buttons[0].disabled = card == "bonusEnd";
        Probe(*s).menus.ApplyPendingFocus();
        s->FromFrame();
        s->LayoutFromButtons();
    };
    EXPECT_TRUE(Probe(*s).keysInUse) << "keys drive the menus until the pointer is used";
    open("pause");
    EXPECT_EQ(Probe(*s).focusIndex, 0);
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    s->PadNav(nullptr);
    // A frame with A released ends the press, so that a later press would be a new edge.
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_RELEASE;
    s->PadNav(nullptr);
    EXPECT_EQ(Probe(*s).activated, std::vector<std::string>{"first"});
    for (const int key : {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER, GLFW_KEY_SPACE}) {
        open("bonusEnd");  // its first button disabled: the second is the opening focus
        EXPECT_EQ(Probe(*s).focusIndex, 1);
        Vorn::Input::State().keyPressed[key] = true;
        // PadNav is called without HandleKeys, which shows that confirming with these keys is
        // PadNav's work.
        s->PadNav(nullptr);
        EXPECT_EQ(Probe(*s).activated, std::vector<std::string>{"second"}) << key;
    }
    // With both flags off, the pointer is the device in use: the focus index is still set to 0,
    // but ToFrame tells the menus not to show it.
    Probe(*s).keysInUse = Probe(*s).padInUse = false;
    open("pause");
    EXPECT_EQ(Probe(*s).focusIndex, 0);
    s->ToFrame();
    EXPECT_FALSE(Probe(*s).menus.focusShown);
}

TEST_F(NavigationTest, TabWrapsBoardScrollsHearthShouldersPickTabs) {
    Column("title");
    Press(GLFW_KEY_TAB);
    // No button has the focus at first, so Tab lands on index 0. The next three presses go 1, 2
    // and back to 0, and Shift+Tab from 0 wraps to 2.
    EXPECT_EQ(Probe(*s).focusIndex, 0);
    Press(GLFW_KEY_TAB);
    Press(GLFW_KEY_TAB);
    Press(GLFW_KEY_TAB);
    EXPECT_EQ(Probe(*s).focusIndex, 0);
    Vorn::Input::State().keyDown[GLFW_KEY_LEFT_SHIFT] = true;
    Press(GLFW_KEY_TAB);
    EXPECT_EQ(Probe(*s).focusIndex, 2);
    Vorn::Input::State().keyDown[GLFW_KEY_LEFT_SHIFT] = false;

    Column("board");
    Probe(*s).scrollLimit = 200;
    Probe(*s).rowStep = 30;
    Press(GLFW_KEY_DOWN);
    // One press scrolls two rows: 2 * 30 = 60, well within the limit of 200.
    EXPECT_DOUBLE_EQ(Probe(*s).scroll, 60);
    Press(GLFW_KEY_UP);
    Press(GLFW_KEY_UP);
    // The first Up returns from 60 to 0 and the second is held at 0 instead of going negative.
    EXPECT_DOUBLE_EQ(Probe(*s).scroll, 0);
    // On the board, Up and Down are spent on scrolling, so no button has gained the focus.
    EXPECT_EQ(Probe(*s).focusIndex, -1);

    Column("hearth");
    Probe(*s).hearthTab = 0;
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER] = GLFW_PRESS;
    s->PadNav(nullptr);
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER] = GLFW_RELEASE;
    s->PadNav(nullptr);
    // Puts the tab back to the first, whatever the previous activation did, so the left shoulder
    // is tested at the edge: from 0 it wraps to tab 4.
    Probe(*s).hearthTab = 0;
    pads.state.buttons[GLFW_GAMEPAD_BUTTON_LEFT_BUMPER] = GLFW_PRESS;
    s->PadNav(nullptr);
    EXPECT_EQ(Probe(*s).activated, (std::vector<std::string>{"htab:1", "htab:4"}));
}

TEST_F(NavigationTest, InRunPadIds) {
    // The released frame after the press is needed: without it a second tap of the same button
    // would look like one long hold.
    const auto tap = [&](int button) {
        pads.state.buttons[button] = GLFW_PRESS;
        s->PadNav(nullptr);
        pads.state.buttons[button] = GLFW_RELEASE;
        s->PadNav(nullptr);
    };
    s->ShowCard("");
    Probe(*s).mode = 1;
    tap(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
    tap(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER);
    EXPECT_EQ(Probe(*s).activated, (std::vector<std::string>{"hearthLess", "hearthMore"}));
    Probe(*s).activated.clear();
    for (int kind : {0, 2}) {
        // For kind 0, Y gives insta and the left shoulder gives nothing; for kind 2, Y gives insta
        // and the left shoulder bathRestart. In a bonus round the shoulder no longer means
        // hearthLess.
        s->rescue.StartBonus(BonusRounds::Plan(kind, 0, 0, 0));
        tap(GLFW_GAMEPAD_BUTTON_Y);
        tap(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
    }
    // The bath restart only in a bath.
    EXPECT_EQ(Probe(*s).activated, (std::vector<std::string>{"insta", "insta", "bathRestart"}));
}

TEST_F(NavigationTest, TouchStickInARun) {
    s->ShowCard("");
    // With no buttons in the layout, nothing else can claim the press and it is free to start the
    // stick.
    Probe(*s).layout.clear();
    Probe(*s).mode = 1;
    Probe(*s).viewW = 800;
    Probe(*s).viewH = 600;
    s->PointerStep(true, true, 100, 100, 0);
    ASSERT_TRUE(Probe(*s).stick.held);
    s->PointerStep(true, true, 105, 100, 0);
    EXPECT_DOUBLE_EQ(s->PlayerInput().x, 0) << "8 px or less counts as nothing";
    s->PointerStep(true, true, 129, 100, 0);
    // The offset is divided by the stick's radius of 58: 29 / 58 = 0.5. The 8 px dead zone is not
    // subtracted from it.
    EXPECT_NEAR(s->PlayerInput().x, 0.5, 1e-9);
    s->PointerStep(true, true, 400, 100, 0);
    // The finger is 300 from the anchor, beyond 1.6 * 58 = 92.8, so the anchor is pulled along to
    // 307.2. The input is capped at 1.
    EXPECT_NEAR(Probe(*s).stick.anchorX, 400 - 1.6 * 58, 1e-9) << "the anchor follows a finger that goes far";
    EXPECT_NEAR(s->PlayerInput().x, 1, 1e-9);
    s->PointerStep(false, true, 400, 100, 0);
    EXPECT_FALSE(Probe(*s).stick.held);
    EXPECT_DOUBLE_EQ(s->PlayerInput().x, 0);

    Probe(*s).touchStickMode = 1;  // fixed in the corner: centre (34 + 58, 600 - 34 - 58)
    s->PointerStep(true, true, 400, 300, 0);
    s->PointerStep(false, true, 400, 300, 0);
    EXPECT_FALSE(Probe(*s).stick.held) << "far from the fixed stick";
    s->PointerStep(true, true, 100, 500, 0);
    ASSERT_TRUE(Probe(*s).stick.held);
    // The anchor is the fixed centre and not the pressed point (100, 500), so a press off the
    // centre already has an offset.
    EXPECT_DOUBLE_EQ(Probe(*s).stick.anchorX, 92);
    EXPECT_DOUBLE_EQ(Probe(*s).stick.anchorY, 508);
    s->PointerStep(false, true, 100, 500, 0);
    Probe(*s).mode = 2;
    Probe(*s).touchStickMode = 0;
    s->PointerStep(true, true, 100, 100, 0);
    EXPECT_FALSE(Probe(*s).stick.held) << "only in a run";
}

TEST_F(NavigationTest, ChaptersSwipe) {
    s->chaptersScreen.ShowChapters();
    s->chaptersScreen.SelectChapter(0);
    Probe(*s).layout.clear();
    // The card covers x 300 to 640 and y 200 to 500; the presses below are chosen against these
    // edges.
    s->chaptersScreen.chapters.cardX = 300;
    s->chaptersScreen.chapters.cardY = 200;
    s->chaptersScreen.chapters.cardW = 340;
    s->chaptersScreen.chapters.cardH = 300;
    // A drag of dx released after t seconds; the pick's slot afterwards.
    const auto drag = [&](double dx, double t) {
        s->PointerStep(true, true, 500, 300, 0);
        EXPECT_TRUE(s->chaptersScreen.chapters.swiping);
        s->PointerStep(true, true, 500 + dx, 300, 0);
        EXPECT_DOUBLE_EQ(s->chaptersScreen.chapters.swipeDx, dx);
        // Sets the swipe's age by hand before the release, which is where time and distance decide
        // the outcome, so the test need not wait.
        s->chaptersScreen.chapters.swipeTime = t;
        s->PointerStep(false, true, 500 + dx, 300, 0);
        EXPECT_FALSE(s->chaptersScreen.chapters.swiping);
        return Probe(*s).pick.slot;
    };
    // Each drag starts from the slot the last one left: 0 to 1, stays at 1, back to 0, stays at 0.
    // Reordering these lines changes the expected slots.
    EXPECT_EQ(drag(-30, 0.2), 1) << "a quick short swipe to the left shows the next chapter";
    EXPECT_EQ(drag(30, 0.3), 1) << "the same swipe held longer stays";
    EXPECT_EQ(drag(45, 0.9), 0) << "a long swipe moves whenever it ends";
    EXPECT_EQ(drag(-12, 0.1), 0) << "12 px is neither a swipe nor a tap";
    EXPECT_TRUE(Probe(*s).activated.empty());
    s->PointerStep(true, true, 500, 100, 0);  // above the cards
    EXPECT_FALSE(s->chaptersScreen.chapters.swiping);
    s->PointerStep(false, true, 500, 100, 0);
    // Taps beside the card step; a tap on it plays.
    s->PointerStep(true, true, 700, 300, 0);
    s->PointerStep(false, true, 700, 300, 0);
    EXPECT_EQ(Probe(*s).pick.slot, 1);
    s->PointerStep(true, true, 200, 300, 0);
    s->PointerStep(false, true, 200, 300, 0);
    EXPECT_EQ(Probe(*s).pick.slot, 0);
    s->PointerStep(true, true, 500, 300, 0);
    s->PointerStep(false, true, 504, 300, 0);
    // Moving 4 px still counts as a tap. The list holds this one entry, so the taps beside the
    // card activated nothing.
    EXPECT_EQ(Probe(*s).activated, std::vector<std::string>{"chPlay"});
}

TEST_F(NavigationTest, PointerPressDragAndRelease) {
    Column("trophies");
    for (auto& b : Probe(*s).layout) b.scrolls = true;
    Probe(*s).scrollView = {0, 0, 200, 300};
    Probe(*s).scrollLimit = 500;
    // A short wobble activates.
    s->PointerStep(true, true, 50, 20, 0);
    // The pointer moves 4 across and 6 down, about 7.2 px, and stays on button a.
    s->PointerStep(true, true, 54, 26, 0);
    s->PointerStep(false, true, 54, 26, 0);
    EXPECT_EQ(Probe(*s).activated, std::vector<std::string>{"a"});
    // A longer drag scrolls and activates nothing.
    s->PointerStep(true, true, 50, 60, 0);
    s->PointerStep(true, true, 50, 40, 0);
    EXPECT_DOUBLE_EQ(Probe(*s).scroll, 20);  // the list follows the finger up
    s->PointerStep(true, true, 50, 80, 0);
    // The release ends 20 px from the press, yet what counts is that the press has become a drag:
    // the list of activations keeps its one entry.
    s->PointerStep(false, true, 50, 80, 0);
    EXPECT_EQ(Probe(*s).activated.size(), 1u);
    Probe(*s).scroll = 0;
    // Release over another button than the one pressed.
    Column("pause");
    s->PointerStep(true, true, 50, 20, 0);
    s->PointerStep(false, true, 50, 60, 0);
    // Still the single entry from the wobble, since neither a nor b is activated when press and
    // release disagree.
    EXPECT_EQ(Probe(*s).activated.size(), 1u);

    // The hearth's sheet: a press and release outside closes it, one let go inside keeps it.
    s->ShowCard("hearth");
    // Clears the buttons so that the points below are judged against the sheet's rectangle alone.
    Probe(*s).layout.clear();
    Probe(*s).sheetOpen = true;
    Probe(*s).sheetRect = {100, 100, 200, 200};
    s->PointerStep(true, true, 20, 20, 0);
    s->PointerStep(false, true, 150, 150, 0);
    EXPECT_TRUE(Probe(*s).sheetOpen);
    s->PointerStep(true, true, 20, 20, 0);
    s->PointerStep(false, true, 30, 20, 0);
    EXPECT_FALSE(Probe(*s).sheetOpen);
    // Closing by pointer goes through the sheetClose id, as a button press would.
    EXPECT_EQ(Probe(*s).activated.back(), "sheetClose");
}

}  // namespace
}  // namespace Nivo
