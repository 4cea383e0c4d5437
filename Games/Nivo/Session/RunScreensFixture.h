#pragma once
// For the HUD and title tests: a session over the shipped scripts (or a changed copy), an
// offscreen GL target and pixel read-back.
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <functional>
#include <memory>

#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestSupport.h"

namespace Nivo::Testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline Rgb HexRgb(uint32_t v) { return {int(v >> 16), int((v >> 8) & 255), int(v & 255)}; }
inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class RunScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
        UseScripts(std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts");
    }
    void TearDown() override {
        session.reset();
        Lua::ScriptsFolder = std::filesystem::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::LoadScripts();
    }
    static void UseScripts(const std::filesystem::path& folder) {
        Lua::ScriptsFolder = folder;
        const Lua::ScriptLoadResult r = Lua::LoadScripts();
        ASSERT_TRUE(r.ok) << r.error;
    }
    Session& Make() {
        Vorn::Games::GameSpec spec = TestSpec(dir);
        spec.gameArgs["nivo.today"] = "20000";
        session = std::make_unique<Session>(false, spec, (dir / "data" / "save.ini").string());
        Probe(*session).save.intro_seen = 0xFFFF;
        Probe(*session).save.coached = true;
        Probe(*session).rescueCount = 1;
        Probe(*session).user.reducedEffects = true;
        return *session;
    }
    // A run of chapter 0 under way with no card open.
    Session& Playing() {
        Session& s = Make();
        s.NewRun();
        s.ShowCard("");
        Probe(s).mode = 1;
        return s;
    }
    void Open(int w, int h) { gl = std::make_unique<Vorn::Testing::GLTestContext>(w, h); }
    // One whole frame of the session at w x h (the target is as large as the context).
    void Frame(Session& s, int w, int h) {
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        s.RenderWorld(w, h);
        pixels = gl->ReadPixels();
    }
    // Painters called by hand on a black target of w x h.
    void Paint(Session& s, int w, int h, const std::function<void()>& draw) {
        gl->BindOffscreen();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        s.SetViewport(w, h);
        // The safe area the test gives, whatever the viewport read from the window.
        std::copy(std::begin(viewInsets), std::end(viewInsets), std::begin(Probe(s).insets));
        Probe(s).canvas.Begin(w, h, -1, 1.0);
        draw();
        Probe(s).canvas.End();
        pixels = gl->ReadPixels();
    }
    // The frame's menu layout and the HUD's layout and painting (no world), at w x h with the
    // test's safe area and the time step dt.
    void Hud(Session& s, int w, int h, double dt = 0) {
        Paint(s, w, h, [&] {
            Ui::CutTexts.clear();
            s.hudState.hudSlots.clear();
            s.hudState.hudLayout.laidOut = false;
            Probe(s).menus.hudLaidOut = false;
            Probe(s).menus.hudSlotY = -1;
            Probe(s).frameDt = dt;
            s.LayoutMenus();
            s.hudState.LayoutHud(dt);
            s.DrawHud();
        });
    }
    Rgb At(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(gl->Height() - 1 - y) * gl->Width() + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels of the box near the colour.
    int Count(double x0, double y0, double x1, double y1, uint32_t colour, int tolerance) const {
        int n = 0;
        for (int y = std::max(0, int(y0)); y < std::min(gl->Height(), int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(gl->Width(), int(x1)); ++x)
                n += Near(At(x, y), HexRgb(colour), tolerance);
        return n;
    }
    // Pixels of the box that are not black.
    int Lit(double x0, double y0, double x1, double y1) const {
        int n = 0;
        for (int y = std::max(0, int(y0)); y < std::min(gl->Height(), int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(gl->Width(), int(x1)); ++x) {
                const Rgb c = At(x, y);
                n += c.r + c.g + c.b > 6;
            }
        return n;
    }
    const HudSlot* Slot(const Session& s, const std::string& name) const {
        for (const HudSlot& h : s.hudState.hudSlots)
            if (h.name == name) return &h;
        return nullptr;
    }

    std::unique_ptr<Vorn::Testing::GLTestContext> gl;
    std::vector<uint8_t> pixels;
    double viewInsets[4] = {0, 0, 0, 0};  // top, right, bottom, left
    Vorn::Testing::TempDir dir{"nivo-run-screens"};
    std::unique_ptr<Session> session;
};

}  // namespace Nivo::Testing
