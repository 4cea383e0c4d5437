// The pause menu: course labels from course_meta (under the call budget) and which buttons show.
#include "Games/Corvane/Session/Menus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Corvane/Session/SessionFixture.h"

using namespace Corvane;
using namespace CorvaneTest;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Checks the label lookup against a bare Lua state, then the button list against whole sessions
// made from a copy of the game. The first test needs no session because CourseLabel takes only a
// state and a file name. The second changes the copy's audio files between sessions, so its steps
// depend on their order.
TEST(CorvaneMenus, CourseLabelsFromTheMetaTable) {
    sol::state lua;
    // The base library supplies the type and tostring that the label chunk calls, and the
    // setmetatable used below.
    lua.open_libraries(sol::lib::base);
    lua.script(R"(dispatch = { course_meta = {
        ["a.lua"] = { label = "Alpha", tag = "RAID" },
        ["b.lua"] = { tag = "TURF" },
        ["c.lua"] = "not a table",
    } })");
    EXPECT_EQ(CourseLabel(lua, "a.lua"), "Alpha  /  RAID");
    EXPECT_EQ(CourseLabel(lua, "b.lua"), "b.lua  /  TURF");
    EXPECT_EQ(CourseLabel(lua, "c.lua"), "c.lua");
    EXPECT_EQ(CourseLabel(lua, "d.lua"), "d.lua");
    // A meta table that never answers runs out of budget and fails like any script error.
    lua.script("dispatch.course_meta = setmetatable({}, { __index = function() while true do end end })");
    try {
        CourseLabel(lua, "a.lua");
        // ADD_FAILURE records the failure without throwing, so the handler below does not catch
        // it.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr(Vorn::Scripts::kBudgetMessage));
    }
}

TEST_F(SessionTest, PauseMenuButtonsFollowTheCourseAndRadio) {
    GameCopy game;
    auto free = game.Make();
    const auto buttons = free->PauseMenuButtons();
    // Resume has to stay first, since DrawMenus gives the opening focus to the first button.
    EXPECT_EQ(buttons[0], free->world.Text("resume"));
    EXPECT_THAT(buttons, Not(Contains(HasSubstr("Ghost Runner"))));
    EXPECT_THAT(buttons, Contains("> Harbour Courtyard  /  FREE RUN"));
    EXPECT_THAT(buttons, Contains("Harbour Run  /  DELIVERY"));
    EXPECT_THAT(buttons, Contains(HasSubstr("Radio Track: ")));

    auto route = game.Make("harbor_run.lua");
    EXPECT_THAT(route->PauseMenuButtons(), Contains("Ghost Runner: ON   [G]"));

    // One station: no radio button.
    std::filesystem::remove_all(game.Game("Audio/Radio"));
    // Both music sources go before one track is copied back in, so the station count rests on that
    // track alone.
    std::filesystem::remove(game.Game("Audio/music_harbor.ogg"));
    std::filesystem::create_directories(game.Game("Audio/Radio"));
    std::filesystem::copy_file(Vorn::Testing::SourceDir() / "Games/Corvane/Audio/music_harbor.ogg",
                               game.Game("Audio/Radio/01_solo.ogg"));
    auto single = game.Make();
    // Rules out zero stations, which would hide the radio button just as well.
    EXPECT_EQ(single->sound.stations.size(), 1u);
    EXPECT_THAT(single->PauseMenuButtons(), Not(Contains(HasSubstr("Radio Track: "))));
}
