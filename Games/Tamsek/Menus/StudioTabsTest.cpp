// The Studio over the kitchen game as a developer reaches it: F9 on a running shift, then every
// tab opened on one of the game's own scripts through the game's own Bridge, clicked as a user
// clicks, each frame drawn for real and read back.
#include <cstdlib>
#include <map>
#include <string>

#include "Engine/Editor/UiTestHost.h"
#include "Games/Tamsek/Menus/MenusTestSupport.h"

namespace {

using Vorn::Testing::UiTestHost;

struct Area {
    int x, y, width, height;
};

class StudioTabs : public TamsekTest::DrawnSessionAt<1600, 900> {
protected:
    std::unique_ptr<Tamsek::Session> MakeSession() override {
        spec.dev = true;
        return Playing();
    }
    void SetUp() override {
        DrawnSessionAt::SetUp();
        // Keyboard navigation, which the session turns on, wants its keys mapped as a backend maps them.
        if (imgui_)
            for (int key = 0; key < ImGuiKey_COUNT; ++key) ImGui::GetIO().KeyMap[key] = 300 + key;
    }
    void Frame() {
        DrawnSessionAt::Frame([&] { s_->DrawSheets(); });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Opens a project file as a user does: its name typed into the filter, then a click on its row.
    void OpenFile(const std::string& key) {
        s_->studio.filter = key;
        Frames(1);
        UiTestHost::Click(UiTestHost::ChildName("##vorn_project", "files").c_str(), key, {key});
        Frames(3);
        s_->studio.filter.clear();
    }
    // Pixels of the area that differ clearly from its most common colour: what the panel drew
    // on its own background.
    int Ink(const Area& a) const {
        std::map<uint32_t, int> counts;
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x) ++counts[At(x, y)];
        uint32_t background = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) most = n, background = colour;
        int ink = 0;
        for (const auto& [colour, n] : counts) {
            int far = 0;
            for (int shift : {0, 8, 16})
                far = std::max(far, std::abs(int((colour >> shift) & 0xFF) - int((background >> shift) & 0xFF)));
            if (far > 48) ink += n;
        }
        return ink;
    }
    // Pixels of the area close to an 0xRRGGBB colour.
    int Near(const Area& a, uint32_t rgb) const {
        int n = 0;
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x) {
                const uint32_t c = At(x, y);
                int far = 0;
                for (int shift : {0, 8, 16})
                    far = std::max(far, std::abs(int((c >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)));
                n += far <= 12;
            }
        return n;
    }
};

// At 1600 x 900 the Studio's layout scale is 1: its panels stand at their design rectangles.
const Area kDocument{270, 128, 965, 712}, kTimeline{270, 570, 965, 270}, kStatus{0, 846, 1600, 54};
const uint32_t kErrorInk = 0xBA5236, kKeyDot = 0x25685E;

TEST_F(StudioTabs, EveryTabOpensOnTheGamesOwnScriptsAndDraws) {
    Press(GLFW_KEY_F9);
    s_->HandleKeys(Window());
    Release(GLFW_KEY_F9);
    ASSERT_TRUE(s_->studio.open) << s_->studio.project.error;
    s_->Render(kWidth, kHeight);  // the kitchen's camera, which the scene overlay projects with
    Frames(2);

    const struct {
        const char* tab;
        const char* script;
        int index;
        Area panel;
    } tabs[] = {
        {"Lua source", "rules/service.lua", 1, kDocument},
        {"Event graph", "events/street_cheer.lua", 2, kDocument},
        {"World", "kitchens.lua", 0, kDocument},  // the scene overlay over the game view
        {"Cinematics", "cinematics/opening.lua", 3, kTimeline},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        OpenFile(t.script);
        EXPECT_EQ(s_->studio.project.selected, t.script);
        UiTestHost::Click("##vorn_tabs", t.tab);
        Frames(3);
        ASSERT_EQ(s_->studio.tab, t.index) << "the game offers the tab";
        EXPECT_EQ(s_->studio.project.error, "") << "the status line shows no error";
        EXPECT_EQ(Near(kStatus, kErrorInk), 0) << "nothing in the error colour on the status line";
        EXPECT_GT(Ink(t.panel), 400) << "the panel draws";
    }

    // The opening's timeline: its tracks' keys drawn as dots, read through the game's own reader.
    EXPECT_GT(Near(kTimeline, kKeyDot), 60) << "key dots on the timeline";
    EXPECT_EQ(s_->studio.project.error, "");
    // The transport as a user presses it: the playhead runs along the scene.
    UiTestHost::Click("##vorn_timeline", "Play scene");
    Frames(6);
    EXPECT_GT(s_->studio.playhead, 0.0f);
    EXPECT_EQ(s_->studio.project.error, "");
    s_->RestoreStudioSnapshot();
}

}  // namespace
