// The day preview of the ready room, the room days and the lobby: built once per day and crew,
// drawn by the world pass into its rectangle and read back, and nothing at all for a day that
// does not load.
#include <epoxy/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "Games/Tamsek/Menus/ScreensTestSupport.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"

namespace {

using Tamsek::RoomProbe;
using Tamsek::Screen;
namespace UI = Tamsek::UI;

class RoomPreview : public TamsekTest::ScreenSession {
protected:
    static constexpr int kW = 320, kH = 180;  // the context's window: design scale 0.2
    // The world pass of the session's screen, read back.
    void World() {
        Context().BindOffscreen();
        glViewport(0, 0, kW, kH);
        s_->Render(kW, kH);
        pixels_ = Context().ReadPixels();
    }
    // The share of a design rectangle's pixels (inset by a pixel) that differ from the clear.
    double Drawn(float x, float y, float w, float h) const {
        const glm::vec3 bg = Tamsek::Palettes::All()[size_t(s_->paletteIndex)].background * 255.0f;
        int all = 0, drawn = 0;
        for (int py = int(y * 0.2f) + 1; py < int((y + h) * 0.2f) - 1; ++py)
            for (int px = int(x * 0.2f) + 1; px < int((x + w) * 0.2f) - 1; ++px) {
                const uint8_t* p = &pixels_[(size_t(kH - 1 - py) * kW + size_t(px)) * 4];
                ++all;
                drawn += std::abs(p[0] - bg.r) + std::abs(p[1] - bg.g) + std::abs(p[2] - bg.b) > 30;
            }
        return all ? double(drawn) / all : 0;
    }
    std::vector<uint8_t> pixels_;
};

TEST_F(RoomPreview, ReusedForTheSameDayAndRebuiltForAnother) {
    const std::vector<std::string> days = s_->PlayableShifts();
    ASSERT_GE(days.size(), 2u);
    ASSERT_TRUE(s_->PreviewDay(days[0]));
    const int built = s_->dayPreviewer.builds;
    const Tamsek::Sim* kitchen = s_->dayPreviewer.current->sim.get();
    EXPECT_TRUE(s_->PreviewDay(days[0]));
    EXPECT_EQ(s_->dayPreviewer.builds, built) << "the same day keeps its preview";
    EXPECT_EQ(s_->dayPreviewer.current->sim.get(), kitchen);
    for (const Tamsek::Chef& c : kitchen->chefs) EXPECT_FALSE(c.active) << "the preview kitchen has no chefs";
    EXPECT_FLOAT_EQ(s_->dayPreviewer.current->renderer.zoom, 0.94f);
    EXPECT_GT(s_->dayPreviewer.current->renderer.staticMesh.count, 0);

    ASSERT_TRUE(s_->PreviewDay(days[1]));
    EXPECT_EQ(s_->dayPreviewer.builds, built + 1);
    EXPECT_EQ(s_->dayPreviewer.current->path, days[1]);
    EXPECT_EQ(s_->dayPreviewer.current->data.shift.id, s_->ShiftData(days[1]).shift.id);

    // Offline the crew is the local seats and the saved layouts count; a host's is the room size.
    s_->localCrew = 3;
    s_->PreviewDay(days[1]);
    EXPECT_EQ(s_->dayPreviewer.builds, built + 2);
    EXPECT_EQ(s_->dayPreviewer.current->sim->chefCount, 3);
    s_->profile.layout["someKitchen"]["stove:0"] = {};
    s_->PreviewDay(days[1]);
    EXPECT_EQ(s_->dayPreviewer.builds, built + 3);
    s_->PreviewDay(days[1]);
    EXPECT_EQ(s_->dayPreviewer.builds, built + 3);
    s_->room.SetRole(1);
    RoomProbe::Options(s_->room).roomSize = 6;
    s_->PreviewDay(days[1]);
    EXPECT_EQ(s_->dayPreviewer.builds, built + 4);
    EXPECT_EQ(s_->dayPreviewer.current->sim->chefCount, 6);
    EXPECT_FALSE(s_->dayPreviewer.current->hasLayouts) << "a room's kitchen is the authored one";
    s_->room.SetRole(0);
}

TEST_F(RoomPreview, TheWorldPassDrawsTheKitchenIntoItsRectangle) {
    const std::vector<std::string> days = s_->PlayableShifts();
    s_->room.SetRole(1);
    s_->screen = Screen::ReadyRoom;
    s_->shiftPath = days[0];
    // The interface leaves holes in its backdrop for the crew and the day's kitchen (drawn first:
    // the world pass sets the interface's safe frame to its own window).
    clearGrey = 0;
    Frame([this] { s_->DrawReadyRoom(); });
    EXPECT_EQ(At(100, 330), 0u) << "design (200, 660): inside the preview";
    EXPECT_EQ(At(40, 200), 0u) << "design (80, 400): the crew's band";
    EXPECT_NE(At(400, 20), 0u) << "the header's backdrop";
    EXPECT_NE(At(30, 290), 0u) << "the backdrop left of the preview";

    World();
    EXPECT_GT(Drawn(64, 549, 414, 241), 0.5) << "the ready room's preview";
    EXPECT_LT(Drawn(520, 570, 980, 200), 0.01) << "the day panel's place is left to the interface";

    // Browsing days: the wide rectangle, and the crew's figures give way to the day page.
    s_->readyRoom.dayListOpen = true;
    s_->readyRoom.browsedDay = 1;
    World();
    EXPECT_EQ(s_->dayPreviewer.current->path, days[1]);
    EXPECT_GT(Drawn(874, 311, 674, 255), 0.5);
    EXPECT_LT(Drawn(64, 549, 414, 241), 0.01);
    EXPECT_LT(Drawn(65, 174, 700, 120), 0.01);
    s_->readyRoom.dayListOpen = false;

    // The lobby shows the planner's day in its kitchen window.
    s_->room.SetRole(0);
    s_->screen = Screen::Lobby;
    s_->shiftIndex = 0;
    World();
    EXPECT_EQ(s_->dayPreviewer.current->path, days[0]);
    EXPECT_GT(Drawn(1062, 52, 480, 214), 0.5);
    EXPECT_LT(Drawn(100, 300, 800, 400), 0.01);
}

TEST_F(RoomPreview, ADayThatFailsToLoadDrawsNothingAndBreaksNothing) {
    s_->shiftList.push_back("shifts/zz_missing.lua");
    EXPECT_FALSE(s_->PreviewDay("shifts/zz_missing.lua"));
    const int built = s_->dayPreviewer.builds;
    EXPECT_FALSE(s_->PreviewDay("shifts/zz_missing.lua"));
    EXPECT_EQ(s_->dayPreviewer.builds, built) << "not tried again every frame";
    EXPECT_FALSE(s_->PreviewDay(""));

    s_->room.SetRole(1);
    s_->screen = Screen::ReadyRoom;
    s_->shiftPath = "shifts/zz_missing.lua";
    ASSERT_EQ(s_->RoomShift(), "shifts/zz_missing.lua");
    World();
    EXPECT_LT(Drawn(64, 549, 414, 241), 0.01);
    UI::NamedControls().clear();
    Frame([this] { s_->DrawReadyRoom(); });
    EXPECT_TRUE(Has("ready")) << "the room stays usable";
    s_->room.SetRole(0);
}

}  // namespace
