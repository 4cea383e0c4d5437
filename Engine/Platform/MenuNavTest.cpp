// Keys and pads over an ImGui menu: a menu opens on its default button with the focus shown,
// Enter and the keypad's Enter press it, and the pad's A (in GLFW's gamepad mapping, whatever the
// raw button order) presses it through ImGui's own navigation.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/MenuNav.h"

namespace Vorn::MenuNav {
namespace {

// One mapped pad whose state the test sets; its raw buttons are never asked for.
class OnePad : public Pads::JoystickSource {
public:
    bool present = true;
    GLFWgamepadstate state{};
    bool Present(int id) override { return present && id == 0; }
    const char* Name(int id) override { return Present(id) ? "Test Pad" : nullptr; }
    const char* GamepadName(int id) override { return Name(id); }
    const char* Guid(int id) override { return Present(id) ? "03000000000000000000000000000000" : nullptr; }
    bool IsGamepad(int id) override { return Present(id); }
    bool GamepadState(int id, GLFWgamepadstate* out) override {
        if (!Present(id) || !out) return false;
        *out = state;
        return true;
    }
};

class MenuNavTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pads::SetSources(&pad, nullptr);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(640, 480);
        io.DeltaTime = 1.0f / 60.0f;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = -1;
        io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
        io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
        io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
        io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        Input::State().Reset();
    }
    void TearDown() override {
        ImGui::DestroyContext();
        Pads::SetSources(nullptr, nullptr);
        Input::State().Reset();
    }
    // One frame of a menu of two buttons, "Resume" the one it opens on; without `shown` the menu
    // is not drawn that frame. Which button was pressed, or "".
    std::string Frame(bool shown = true) {
        FeedPadNav();
        ImGui::NewFrame();
        std::string hit;
        if (shown) {
            ImGui::SetNextWindowPos(ImVec2(100, 100));
            ImGui::Begin("Paused", nullptr, ImGuiWindowFlags_NoSavedSettings);
            if (ImGui::Button("Resume") | EnterPressed()) hit = "Resume";
            resume = ImGui::GetItemID();
            FocusOnOpen();
            if (ImGui::Button("Quit") | EnterPressed()) hit = "Quit";
            quit = ImGui::GetItemID();
            ImGui::End();
        }
        ImGui::EndFrame();
        return hit;
    }
    void Key(int key, bool down) {
        ImGui::GetIO().KeysDown[key] = down;
        Input::State().keyPressed[key] = down;
    }
    OnePad pad;
    ImGuiID resume = 0, quit = 0;
};

TEST_F(MenuNavTest, TheMenuOpensFocusedAndShown) {
    pad.present = false;
    EXPECT_EQ(Frame(false), "");
    EXPECT_EQ(Frame(), "");
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_NE(resume, 0u);
    EXPECT_EQ(g.NavId, resume);
    EXPECT_FALSE(g.NavDisableHighlight);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(g.NavId, resume);
    EXPECT_FALSE(g.NavDisableHighlight);
    // Opened again after a frame away, the focus comes back to the default and is shown again.
    Key(GLFW_KEY_DOWN, true);
    Frame();
    Key(GLFW_KEY_DOWN, false);
    Frame();
    EXPECT_NE(g.NavId, resume);
    Frame(false);
    ImGui::GetCurrentContext()->NavDisableHighlight = true;  // as a mouse click leaves it
    Frame();
    EXPECT_EQ(g.NavId, resume);
    EXPECT_FALSE(g.NavDisableHighlight);
}

TEST_F(MenuNavTest, EnterKeypadEnterSpaceAndThePadsAPress) {
    struct Case {
        const char* name;
        int key;     // a key held for one frame, or -1
        int button;  // a mapped pad button held for one frame, or -1
    };
    for (const Case& c : {Case{"Enter", GLFW_KEY_ENTER, -1}, Case{"keypad Enter", GLFW_KEY_KP_ENTER, -1},
                          Case{"Space", GLFW_KEY_SPACE, -1}, Case{"pad A", -1, GLFW_GAMEPAD_BUTTON_A}}) {
        TearDown();
        SetUp();
        Frame(false);
        Frame();
        Frame();
        if (c.key >= 0) Key(c.key, true);
        if (c.button >= 0) pad.state.buttons[c.button] = GLFW_PRESS;
        std::string hit = Frame();
        for (int i = 0; i < 3 && hit.empty(); ++i) hit = Frame();  // ImGui may act on the release
        EXPECT_EQ(hit, "Resume") << c.name;
        if (c.key == GLFW_KEY_ENTER) EXPECT_FALSE(Input::State().keyPressed[GLFW_KEY_ENTER]) << "the press was taken";
        if (c.key >= 0) Key(c.key, false);
        pad.state = GLFWgamepadstate{};
        EXPECT_EQ(Frame(), "") << c.name;
    }
}

TEST_F(MenuNavTest, ThePadIsReadInTheGamepadMapping) {
    GLFWgamepadstate s{};
    s.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
    s.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = GLFW_PRESS;
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = -0.6f;
    s.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 1.0f;
    float nav[ImGuiNavInput_COUNT] = {};
    PadToNavInputs(s, nav);
    EXPECT_EQ(nav[ImGuiNavInput_Activate], 1.0f);
    EXPECT_EQ(nav[ImGuiNavInput_Cancel], 0.0f);
    EXPECT_EQ(nav[ImGuiNavInput_DpadDown], 1.0f);
    EXPECT_EQ(nav[ImGuiNavInput_DpadUp], 0.0f);
    EXPECT_NEAR(nav[ImGuiNavInput_LStickLeft], 0.5f, 1e-5);
    EXPECT_EQ(nav[ImGuiNavInput_LStickRight], 0.0f);
    EXPECT_EQ(nav[ImGuiNavInput_LStickDown], 1.0f);
    // A frame after the menu opens, the pad's down moves the focus from Resume to Quit.
    Frame(false);
    Frame();
    Frame();
    pad.state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = GLFW_PRESS;
    Frame();
    pad.state = GLFWgamepadstate{};
    Frame();
    Frame();
    EXPECT_EQ(ImGui::GetCurrentContext()->NavId, quit) << "resume " << resume;
    // No pad: nothing is fed, and ImGui is told there is none.
    pad.present = false;
    Frame();
    EXPECT_EQ(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_HasGamepad, 0);
}

// The first d-pad press on a menu moves the focus once, whenever it comes: in the frame the menu
// appears (and is held on), in the first frame after, or later; on the first opening and on a
// later one.
TEST_F(MenuNavTest, TheFirstDpadPressOnAFreshMenuMovesTheFocus) {
    struct Case {
        const char* name;
        int after;  // frames the menu is shown before the press (0: the press comes as it appears)
        int held;   // frames the d-pad stays down
    };
    const Case cases[] = {
        {"as it appears", 0, 3}, {"first frame after", 1, 1}, {"first frame after, held", 1, 3},
        {"later", 4, 1},
    };
    for (const bool reopened : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reopened ? ", reopened" : ", first opening"));
            TearDown();
            SetUp();
            ImGuiID ids[3] = {};
            // A menu of three buttons, opening on the first.
            auto menu = [&](bool shown) {
                FeedPadNav();
                ImGui::NewFrame();
                if (shown) {
                    ImGui::SetNextWindowPos(ImVec2(100, 100));
                    ImGui::Begin("Menu", nullptr, ImGuiWindowFlags_NoSavedSettings);
                    const char* labels[] = {"One", "Two", "Three"};
                    for (int i = 0; i < 3; ++i) {
                        ImGui::Button(labels[i]);
                        ids[i] = ImGui::GetItemID();
                        if (i == 0) FocusOnOpen();
                    }
                    ImGui::End();
                }
                ImGui::EndFrame();
            };
            menu(false);
            if (reopened) {
                menu(true);
                menu(true);
                menu(false);
            }
            for (int i = 0; i < c.after; ++i) menu(true);
            pad.state.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = GLFW_PRESS;
            for (int i = 0; i < c.held; ++i) menu(true);
            pad.state = GLFWgamepadstate{};
            menu(true);
            menu(true);
            const ImGuiContext& g = *ImGui::GetCurrentContext();
            EXPECT_EQ(g.NavId, ids[1]) << "one, two, three: " << ids[0] << " " << ids[1] << " " << ids[2];
            EXPECT_FALSE(g.NavDisableHighlight);
        }
    }
}

}  // namespace
}  // namespace Vorn::MenuNav
