/*
 * Builds real game sessions inside GoogleTest cases, with a temporary campaign file and no pads
 * plugged in. SetUp points the global asset root, input state and pad source at test values and
 * fills the game spec, from which Make and Playing then construct sessions; TearDown clears the
 * pad source and the asset root. Tests drive a session by writing the shared key state through
 * Press and Release or by editing the fake pads. The GL context is static and outlives single
 * tests, and without it a test is skipped.
 */
#pragma once
// One hidden GL context for every session of a test program, sessions built from the checkout's
// game folder with a scratch campaign file, and a joystick layer that tests fill by hand.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Tamsek/Session/Session.h"

namespace TamsekTest {

struct FakePad {
    bool present = false;
    GLFWgamepadstate state{};
    std::string name = "Xbox Controller";
};

class FakeJoysticks : public Vorn::Pads::JoystickSource {
public:
    std::array<FakePad, 16> pads;
    FakeJoysticks() {
        for (FakePad& p : pads) Release(p);
    }
    // GLFW reports a trigger at rest as -1, not 0, so zeroing the state alone would leave both
    // triggers half pulled.
    static void Release(FakePad& p) {
        std::memset(&p.state, 0, sizeof p.state);
        p.state.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = -1;
        p.state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;
    }
    // Tests the range before indexing, and the other queries go through it, so ids such as -1 or
    // 16 can be asked about without reading past the array.
    bool Present(int id) override { return id >= 0 && id < 16 && pads[size_t(id)].present; }
    const char* Name(int id) override { return Present(id) ? pads[size_t(id)].name.c_str() : nullptr; }
    const char* GamepadName(int id) override { return Present(id) ? pads[size_t(id)].name.c_str() : nullptr; }
    const char* Guid(int id) override { return Present(id) ? "00000000000000000000000000000000" : nullptr; }
    bool IsGamepad(int id) override { return Present(id); }
    bool GamepadState(int id, GLFWgamepadstate* state) override {
        if (!Present(id) || !state) return false;
        *state = pads[size_t(id)].state;
        return true;
    }
};

class SessionTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (Vorn::Testing::HaveDisplay() && !context_) context_ = std::make_unique<Vorn::Testing::GLTestContext>(320, 180);
    }
    static void TearDownTestSuite() { context_.reset(); }

protected:
    void SetUp() override {
        if (!context_) GTEST_SKIP() << "no display";
        Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
        Vorn::Input::State().Reset();
        // The pad layer is handed a raw pointer to a member of this fixture, so TearDown must take
        // it away before the fixture is destroyed.
        Vorn::Pads::SetSources(&joysticks, nullptr);
        spec.id = "tamsek";
        spec.title = "Tamsek";
        spec.dir = Vorn::Testing::SourceDir() / "Games" / "Tamsek";
        Vorn::Games::ReadGameConfig(spec);
    }
    void TearDown() override {
        Vorn::Pads::SetSources(nullptr, nullptr);
        Vorn::Package::AssetRoot.clear();
    }
    // Sessions made within one test share the same campaign file, which lies in this fixture's own
    // temporary folder.
    std::unique_ptr<Tamsek::Session> Make(bool audio = false) {
        return std::make_unique<Tamsek::Session>(audio, spec, (dir / "campaign.ini").string());
    }
    // A shift under way on the play screen, as a hidden run starts one.
    std::unique_ptr<Tamsek::Session> Playing(const std::string& shift = "shifts/b01.lua") {
        auto s = Make();
        s->shiftPath = shift;
        s->flow.quickStart = true;
        s->StartShift();
        return s;
    }
    // Sets the held flag, the just-pressed flag and the press count; Release drops only the held
    // flag, so the just-pressed flag stays until something else clears it.
    static void Press(int key) {
        Vorn::Input::InputState& in = Vorn::Input::State();
        in.keyDown[key] = true;
        in.keyPressed[key] = true;
        ++in.keyPresses;
    }
    static void Release(int key) { Vorn::Input::State().keyDown[key] = false; }
    static bool HasToast(const Tamsek::Session& s, const std::string& text) {
        for (const auto& t : s.toasts)
            if (t.text == text) return true;
        return false;
    }
    GLFWwindow* Window() const { return context_->Window(); }
    Vorn::Testing::GLTestContext& Context() const { return *context_; }

    Vorn::Games::GameSpec spec;
    Vorn::Testing::TempDir dir{"tamsek-session"};
    FakeJoysticks joysticks;
    static inline std::unique_ptr<Vorn::Testing::GLTestContext> context_;
};

}  // namespace TamsekTest
