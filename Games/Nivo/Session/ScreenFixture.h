#pragma once
// For the screens' tests: a session over the shipped scripts drawn into an offscreen target of a
// chosen size, with its pixels read back (rows from the top).
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace Nivo::Testing {

struct Rgb8 {
    int r = 0, g = 0, b = 0;
};

inline Rgb8 HexRgb(uint32_t v) { return {int(v >> 16), int((v >> 8) & 255), int(v & 255)}; }
inline bool Near(const Rgb8& a, const Rgb8& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        const std::filesystem::path shipped = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        if (Lua::ScriptsFolder != shipped || !Lua::ScriptsLoaded) {
            Lua::ScriptsFolder = shipped;
            ASSERT_TRUE(Lua::LoadScripts().ok);
        }
    }
    std::unique_ptr<Session> Make(const std::map<std::string, std::string>& args = {}) {
        Vorn::Games::GameSpec spec = TestSpec(dir);
        spec.gameArgs["nivo.today"] = "20000";
        for (const auto& [k, v] : args) spec.gameArgs[k] = v;
        auto s = std::make_unique<Session>(false, spec, (dir / "save.ini").string());
        Probe(*s).save.intro_seen = 0xFFFF;
        Probe(*s).save.coached = true;
        Probe(*s).rescueCount = 1;
        Probe(*s).user.reducedEffects = true;  // no entrance motion: what is laid out is what is drawn
        return s;
    }
    void Open(int w, int h) {
        if (!gl || gl->Width() != w || gl->Height() != h) gl = std::make_unique<Vorn::Testing::GLTestContext>(w, h);
    }
    // Lays out and draws one frame of the session at the target's size and keeps its pixels.
    void Frame(Session& s, double dt = 0) {
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Probe(s).frameDt = dt;
        s.RenderWorld(gl->Width(), gl->Height());
        pixels = gl->ReadPixels();
    }
    Rgb8 At(double x, double y) const {
        const int px = std::clamp(static_cast<int>(x), 0, gl->Width() - 1), py = std::clamp(static_cast<int>(y), 0, gl->Height() - 1);
        const uint8_t* p = &pixels[(static_cast<size_t>(gl->Height() - 1 - py) * gl->Width() + px) * 4];
        return {p[0], p[1], p[2]};
    }
    const Menus::Button* Find(const Session& s, const std::string& id) const {
        for (const Menus::Button& b : Probe(s).menus.buttons)
            if (b.id == id) return &b;
        return nullptr;
    }

    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::vector<uint8_t> pixels;
    Vorn::Testing::TempDir dir{"nivo-screens"};
};

}  // namespace Nivo::Testing
