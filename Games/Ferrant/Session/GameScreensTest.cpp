// The game's own screens driven by keys: the route editor writes a level script that reads
// again, Escape on a ride pauses, and the Rooms screen hosts and joins.
#include "Games/Ferrant/Session/FerrantTestSupport.h"
#include "Games/Ferrant/Saves/SaveWriter.h"

namespace fs = std::filesystem;

namespace {
class FerrantEditor : public Ferrant::Testing::FerrantTest {};

// The game's own scripts with the sounds and pictures they load.
void CopyGame(const fs::path& dir) {
    for (const char* folder : {"Scripts", "Audio", "Art"})
        fs::copy(Vorn::Testing::SourceDir() / "Games/Ferrant" / folder, dir / folder, fs::copy_options::recursive);
}
}  // namespace

TEST_F(FerrantEditor, RouteEditorWritesALevelScriptThatReadsAgain) {
    CopyGame(dir.Path());
    Ferrant::Session& s = Start({{"ferrant.edit", "1"}});
    ASSERT_TRUE(s.scriptError.empty()) << s.scriptError;
    // From the start tile (4, 2) one step right is street; a building is refused.
    for (const char* key : {"right", "space", "down", "space"}) ASSERT_TRUE(s.CallKey(key));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(s.CallKey("s"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FERRANT: editor wrote levels.harbour\n");

    const std::string text = Eval("return host.read_level('levels.harbour')");
    EXPECT_EQ(text.rfind("-- Written by the route editor.\nreturn {", 0), 0u) << text;
    sol::state lua;
    sol::table level = lua.safe_script(text);
    EXPECT_EQ(level.get<std::string>("title"), "Harbour loop");
    sol::table drops = level["drops"];
    ASSERT_EQ(drops.size(), 4u);
    EXPECT_EQ(drops[4][1].get<int>(), 5);
    EXPECT_EQ(drops[4][2].get<int>(), 2);
    EXPECT_EQ(level["map"].get<sol::table>().size(), 11u);
}

TEST_F(FerrantEditor, EscapeOnARidePausesAndTheSettingsAreSaved) {
    CopyGame(dir.Path());
    Ferrant::Session& s = Start({{"ferrant.start", "route"}});
    ASSERT_TRUE(s.scriptError.empty()) << s.scriptError;
    auto screen = [&] { return Eval("return require('state').screen"); };
    ASSERT_TRUE(s.CallFrame(0.5));
    ASSERT_TRUE(s.CallKey("escape"));
    ASSERT_TRUE(s.CallFrame(0.0));
    EXPECT_EQ(screen(), "settings");
    // Down past "Ride on" and "Sound" to the CRT row, and switch it on.
    for (const char* key : {"down", "down", "enter"}) ASSERT_TRUE(s.CallKey(key));
    EXPECT_TRUE(s.display.crt);
    s.saveWriter->WaitIdle();
    std::string saved;
    Vorn::Package::ReadFile(dir / "save.txt", saved);
    EXPECT_NE(saved.find("crt=1\n"), std::string::npos) << saved;
    ASSERT_TRUE(s.CallKey("escape"));
    ASSERT_TRUE(s.CallFrame(0.0));
    EXPECT_EQ(screen(), "route");
    EXPECT_EQ(Eval("return tostring(require('state').route_name)"), "levels.harbour");
}

TEST_F(FerrantEditor, TheRoomsScreenHostsAndJoinsByTypedAddress) {
    CopyGame(dir.Path());
    Vorn::Testing::WriteBytes(dir / "network.cfg", "vornet=127.0.0.1:9\n");
    Ferrant::Session& s = Start({{"ferrant.start", "rooms"}});
    ASSERT_TRUE(s.scriptError.empty()) << s.scriptError;
    ASSERT_TRUE(s.CallKey("h"));
    EXPECT_EQ(s.room.StateName(), "registering");
    for (const char* key : {"1", "2", "7", "period", "0", "period", "0", "period", "1", "semicolon", "9", "enter"})
        ASSERT_TRUE(s.CallKey(key));
    EXPECT_EQ(s.room.StateName(), "ready");
    EXPECT_EQ(s.room.peers.at(0).endpoint.ToString(), "127.0.0.1:9");
    ASSERT_TRUE(s.CallFrame(0.1));
    ASSERT_TRUE(s.CallKey("escape"));
    EXPECT_EQ(s.room.StateName(), "idle");
}
