// The network and pause screens drawn from their views alone, no session: what a press hands
// back to the session, and what a client or a bad room code may not do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/Art/Palettes.h"
#include "Games/Tamsek/Menus/Network.h"
#include "Games/Tamsek/Menus/Pause.h"
#include "Games/Tamsek/UI/UiTestSupport.h"

namespace {

namespace UI = Tamsek::UI;

class MenuViews : public Tamsek::Testing::UiFixture {
protected:
    void Frame(ImVec2 mouse, bool down, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        Begin();
        draw();
        Finish();
    }
    // Draws once to record the controls, then presses id over two frames; false without it.
    bool Click(const std::string& id, const std::function<void()>& draw) {
        UI::NamedControls().clear();
        Frame(ImVec2(-100, -100), false, draw);
        const auto r = UI::FindControl(id);
        if (!r) return false;
        const ImVec2 at((r->left + r->right) / 2, (r->top + r->bottom) / 2);
        Frame(at, false, draw);
        Frame(at, true, draw);
        Frame(at, false, draw);
        Frame(ImVec2(-100, -100), false, draw);
        return true;
    }
};

TEST_F(MenuViews, NetworkJoinsOnlyByAValidCodeOnVornetAndByAnyAddressDirect) {
    Tamsek::BrandArt art;
    bool relay = true;
    int32_t size = 4, online = 0;
    std::string status, address;
    int joins = 0;
    Tamsek::NetworkScreen screen;
    Tamsek::NetworkView view{.brandArt = art, .relayRoom = relay, .roomSize = size, .online = online,
                             .statusText = status};
    view.setRelay = [&](bool r) { relay = r; };
    view.setRoomSize = [&](int32_t s) { size = s; };
    view.openRoom = [] {};
    view.setJoinAddress = [&](const std::string& a) { address = a; };
    view.joinRoom = [&] { ++joins; };
    view.setStatus = [&](const std::string& s) { status = s; };
    view.back = view.chef = [] {};
    const auto draw = [&] { screen.Draw(view); };

    screen.roomCodeField = "ABC2";
    ASSERT_TRUE(Click("joinRoom", draw));
    EXPECT_EQ(joins, 0);
    EXPECT_EQ(address, "ABC2");
    EXPECT_EQ(status, "Enter the six-character room code.");

    ASSERT_TRUE(Click("roomSize8", draw));
    EXPECT_EQ(size, 8);
    ASSERT_TRUE(Click("directTab", draw));
    EXPECT_FALSE(relay);
    screen.addressField = "10.0.0.2:47000";
    ASSERT_TRUE(Click("joinRoom", draw));
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(address, "10.0.0.2:47000");
    EXPECT_EQ(screen.roomCodeField, "ABC2");  // each tab keeps its own field

    online = 1;  // hosting: no second room, no joining
    Click("joinRoom", draw);
    EXPECT_EQ(joins, 1);
}

TEST_F(MenuViews, PauseRestartsOnlyOffTheClientAndListsTheHostsCrew) {
    struct Case {
        bool client;
        int restarts;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.client ? "client" : "host");
        const std::vector<Tamsek::PauseCrewMember> crew = {{"Mona", 1, true}, {"", 2, false}};
        int restarts = 0;
        const std::string saveError;
        Tamsek::PauseView view{.client = c.client, .crew = c.client ? nullptr : &crew, .saveError = saveError};
        view.resume = view.openSettings = view.anotherTest = view.arrange = view.exit = [] {};
        view.restart = [&] { ++restarts; };
        view.remove = [](int32_t) {};
        const auto draw = [&] { Tamsek::DrawPauseMenu(view); };
        Click("restart", draw);
        EXPECT_EQ(restarts, c.restarts);
        // A remove button a crew member, by seat.
        EXPECT_EQ(UI::FindControl("kick1").has_value(), !c.client);
        EXPECT_EQ(UI::FindControl("kick2").has_value(), !c.client);
        EXPECT_FALSE(UI::FindControl("kick0").has_value());
    }
}

}  // namespace
