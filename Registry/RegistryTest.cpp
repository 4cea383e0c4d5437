#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "Engine/App/GameFactoryStyle.h"
#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Session/Session.h"
#include "Games/Launcher/Session/Session.h"
#include "Games/Nivo/Session/Session.h"
#include "Games/Nivo/Session/SessionTestProbe.h"
#include "Games/Ossel/Session/Session.h"
#include "Games/Corvane/Session/Session.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Veyl/Session/Session.h"
#include "Registry/Registry.h"

using namespace Vorn::Games;

namespace {

GameSpec SpecWithId(const std::string& id) {
    GameSpec spec;
    spec.id = id;
    return spec;
}

// The Launcher's rows build the real hub: its scripts come from the checkout, its games folder
// is a scratch one.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { Vorn::Package::AssetRoot = Vorn::Testing::SourceDir(); }
    void TearDown() override { Vorn::Package::AssetRoot.clear(); }
    GameSpec Spec(const std::string& id) {
        GameSpec spec = SpecWithId(id);
        spec.gameArgs["launcher.home"] = home.Path().string();
        return spec;
    }
    Vorn::Testing::TempDir home;
};

}  // namespace

// Ids that name no game, spelt exactly, get the Launcher's hub.
TEST_F(Registry, IdTableAndLoadingStyles) {
    struct Case {
        std::string id;
        int stickers;  // 18 for the kitchen style, 14 for the default one
    };
    const Case cases[] = {
        {" tamsek", 14},
        {"tamsek2", 14},
        {"Launcher", 14},
        {"VornStudio", 14},
        {"", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GameSpec spec = Spec(c.id);
        spec.title = "T";
        auto session = Vorn::Registry::Games().Create(true, spec, "save.dat");
        auto* hub = dynamic_cast<Launcher::Session*>(session.get());
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->Spec().id, c.id);
        EXPECT_EQ(hub->SettingsText(), "save.dat") << "the save-file path is the scripts' settings text";
        EXPECT_EQ(session->ReadyText().rfind("Vorn Launcher on Vorn 0.5.0, ", 0), 0u) << session->ReadyText();
        const Vorn::Loading::LoadingStyle style = LoadingStyleFor(spec);
        EXPECT_EQ(style.count, c.stickers);
        EXPECT_EQ(style.tiled, c.stickers == 18);
        EXPECT_EQ(LoadingStyleKindFor(spec) == LoadingStyleKind::Kitchen, c.stickers == 18);
    }
}

// Ossel is real: its session needs a GL context and its game folder.
TEST_F(Registry, OsselIsTheRealSession) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl;
    Vorn::Testing::TempDir dir("factory-ossel");
    GameSpec spec = SpecWithId("ossel");
    spec.dir = Vorn::Testing::SourceDir() / "Games" / "Ossel";
    ReadGameConfig(spec);
    auto session = Vorn::Registry::Games().Create(false, spec, (dir.Path() / "best.txt").string());
    auto* ossel = dynamic_cast<Ossel::Session*>(session.get());
    ASSERT_NE(ossel, nullptr);
    EXPECT_EQ(ossel->spec.id, "ossel");
    EXPECT_EQ(ossel->bestPath, dir.Path() / "best.txt");
    EXPECT_FALSE(ossel->audioEnabled);
    EXPECT_EQ(session->ReadyText().find("not built yet"), std::string::npos) << session->ReadyText();
    EXPECT_EQ(LoadingStyleFor(spec).count, 14);
}

// The winter game is real: its session loads the game's scripts from the checkout.
TEST_F(Registry, NivoIsTheRealSession) {
    Vorn::Testing::TempDir dir("factory-nivo");
    GameSpec spec = SpecWithId("nivo");
    spec.dir = Vorn::Testing::SourceDir() / "Games" / "Nivo";
    spec.gameArgs["nivo.report"] = (dir.Path() / "r.json").string();
    auto session = Vorn::Registry::Games().Create(false, spec, (dir.Path() / "save.ini").string());
    auto* nivo = dynamic_cast<Nivo::Session*>(session.get());
    ASSERT_NE(nivo, nullptr);
    EXPECT_EQ(nivo->spec.id, "nivo");
    EXPECT_EQ(Probe(*nivo).savePath, (dir.Path() / "save.ini").string());
    EXPECT_EQ(session->ReadyText().rfind("Hollowmere (NIVO) 0.8.3 on Vorn 0.5.0, ", 0), 0u) << session->ReadyText();
    EXPECT_EQ(session->TitleSuffix(), "Chapters");
    EXPECT_FALSE(session->CapturesMouse());
}

// The delivery game is real: its session loads the game's own scripts from the checkout.
TEST_F(Registry, FerrantIsTheRealSession) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl;
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    GameSpec spec = SpecWithId("FERRANT");
    spec.dir = "Games/Ferrant";
    auto session = Vorn::Registry::Games().Create(false, spec, "");
    auto* ferrant = dynamic_cast<Ferrant::Session*>(session.get());
    ASSERT_NE(ferrant, nullptr);
    EXPECT_EQ(ferrant->spec.id, "FERRANT");
    EXPECT_EQ(session->ReadyText().rfind("Ferrant on Vorn 0.5.0, ", 0), 0u) << session->ReadyText();
    EXPECT_FALSE(session->CapturesMouse());
    EXPECT_EQ(LoadingStyleFor(spec).count, 14);
}

// The rooftop game's entry builds its real session from the checkout's game folder.
TEST_F(Registry, CorvaneBuildsItsSession) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext context;
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    GameSpec spec = SpecWithId("Corvane");
    spec.dir = "Games/Corvane";
    spec.level = "courtyard.lua";
    auto session = Vorn::Registry::Games().Create(false, spec, (Vorn::Testing::ScratchDataFolder() / "corvane-records.txt").string());
    auto* corvane = dynamic_cast<Corvane::Session*>(session.get());
    ASSERT_NE(corvane, nullptr);
    EXPECT_EQ(corvane->spec.id, "Corvane");
    EXPECT_EQ(session->TitleSuffix(), "Harbour Courtyard");
    EXPECT_EQ(session->ReadyText().rfind("ZOFTR: Corvane on Vorn 0.5.0 \xE2\x80\x94 ", 0), 0u);
    EXPECT_EQ(LoadingStyleFor(spec).count, 14);
}

// The kitchen game's entry builds its real session from the checkout's game folder, with the
// kitchen's loading style.
TEST_F(Registry, TamsekIsTheRealSession) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext context;
    Vorn::Testing::TempDir dir("factory-tamsek");
    GameSpec spec = SpecWithId("TaMsEk");
    spec.dir = "Games/Tamsek";
    ReadGameConfig(spec);
    auto session = Vorn::Registry::Games().Create(false, spec, (dir / "campaign.ini").string());
    auto* slots = dynamic_cast<Tamsek::SessionSlots*>(session.get());
    ASSERT_NE(slots, nullptr);
    const Tamsek::Session* kitchen = &slots->session;
    EXPECT_EQ(&kitchen->slots, slots) << "the shell holds the session's own slots";
    EXPECT_EQ(kitchen->spec.id, "TaMsEk");
    EXPECT_EQ(kitchen->savePath, dir / "campaign.ini");
    EXPECT_EQ(session->ReadyText().rfind("shift b01 '", 0), 0u) << session->ReadyText();
    EXPECT_EQ(session->ReadyText().find("not built yet"), std::string::npos);
    EXPECT_FALSE(session->CapturesMouse());
    const Vorn::Loading::LoadingStyle style = LoadingStyleFor(spec);
    EXPECT_EQ(style.count, 18);
    EXPECT_TRUE(style.tiled);
    EXPECT_EQ(LoadingStyleKindFor(spec), LoadingStyleKind::Kitchen);
}

// The 3D world game's entry builds its real session from the checkout's game folder.
TEST_F(Registry, VeylBuildsItsSession) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext context;
    GameSpec spec = SpecWithId("Veyl");
    spec.dir = "Games/Veyl";
    auto session = Vorn::Registry::Games().Create(false, spec, "");
    auto* veyl = dynamic_cast<Veyl::Session*>(session.get());
    ASSERT_NE(veyl, nullptr);
    EXPECT_EQ(veyl->spec.id, "Veyl");
    EXPECT_EQ(session->TitleSuffix(), "Apartment");
    EXPECT_EQ(session->ReadyText(), veyl->data.tuning.boot_summary);
    EXPECT_TRUE(session->CapturesMouse());
    EXPECT_EQ(LoadingStyleFor(spec).count, 14);
}

TEST_F(Registry, SoundNamesAreEmptyForGamesWithoutAList) {
    for (const char* id : {"Corvane", "ferrant", "veyl", "Launcher", "VornStudio", "tamsek "})
        EXPECT_TRUE(Vorn::Registry::Games().SoundNames(SpecWithId(id)).empty()) << id;
}

TEST_F(Registry, OsselSoundsComeFromScoreLuaAlone) {
    GameSpec spec = SpecWithId("OSSEL");
    spec.dir = Vorn::Testing::SourceDir() / "Games" / "Ossel";
    // The five the play has always named keep their places; the action sounds follow them.
    EXPECT_EQ(Vorn::Registry::Games().SoundNames(spec),
              (std::vector<std::string>{"strike", "crack", "step", "chime", "wind", "thud", "jump", "land", "slide",
                                        "done", "retry", "tick"}));

    // score.lua runs without the game's API, and its errors reach the caller.
    Vorn::Testing::TempDir dir("factory-sounds");
    spec.dir = dir.Path();
    Vorn::Testing::WriteBytes(dir / "Scripts" / "score.lua", "sounds = {}\n");
    EXPECT_THROW(
        {
            try {
                Vorn::Registry::Games().SoundNames(spec);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "OSSEL: empty list sounds");
                throw;
            }
        },
        std::runtime_error);
    Vorn::Testing::WriteBytes(dir / "Scripts" / "score.lua", "trace('no api here')\nsounds = { 'a' }\n");
    try {
        Vorn::Registry::Games().SoundNames(spec);
        ADD_FAILURE() << "score.lua reached the game's API";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("OSSEL: ", 0), 0u);
    }
}


// The registry lists each game once, and only the kitchen game brings a self-test group.
TEST_F(Registry, ListsEveryGameOnce) {
    std::vector<std::string> ids, withSelfTest;
    for (const GameEntry& entry : Vorn::Registry::Games().Games()) {
        ids.push_back(entry.id);
        if (entry.selfTest) withSelfTest.push_back(entry.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"ossel", "corvane", "ferrant", "tamsek", "nivo", "veyl"}));
    EXPECT_EQ(withSelfTest, (std::vector<std::string>{"tamsek"}));
}

// The engine names no game: every arrow from a game or the registry points down into it.
TEST(Layering, EngineIncludesNoGame) {
    namespace fs = std::filesystem;
    std::vector<std::string> offenders;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(Vorn::Testing::SourceDir() / "Engine")) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.find("Test") != std::string::npos) continue;
        if (e.path().extension() != ".cpp" && e.path().extension() != ".h" && e.path().extension() != ".inc") continue;
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#include \"Games/", 0) == 0 || line.rfind("#include \"Registry/", 0) == 0)
                offenders.push_back(e.path().lexically_relative(Vorn::Testing::SourceDir()).string() + ": " + line);
    }
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

// Inside a game the folders form a stack, lowest first: a file includes only folders below its
// own (tests aside), and no other game at all. A folder left out of a game's list is not yet
// checked as the includer, but no listed folder may reach it.
TEST(Layering, EachGameIsAStack) {
    namespace fs = std::filesystem;
    const std::map<std::string, std::map<std::string, int>> stacks = {
        {"Corvane", {{"Course", 0}, {"Play", 1}, {"Session", 2}}},
        {"Ferrant", {{"Online", 0}, {"Render", 0}, {"Saves", 0}, {"Sound", 0}, {"Art", 0}, {"Session", 1}}},
        {"Launcher", {{"Library", 0}, {"Session", 1}}},
        {"Nivo",
         {{"Data", 0}, {"Simulation", 1}, {"Art", 2}, {"Saves", 2}, {"Services", 2}, {"UI", 3}, {"Screens", 4},
          {"Script", 4}, {"Rescue", 5}, {"Session", 6}, {"Automation", 7}}},
        {"Ossel", {{"Session", 0}}},
        {"Tamsek",
         {{"Data", 0}, {"Simulation", 1}, {"Rendering", 2}, {"Story", 3}, {"UI", 3}, {"Menus", 4}, {"Play", 4},
          {"Session", 5}, {"Capture", 6}, {"Tests", 7}}},
        {"Veyl",
         {{"Data", 0}, {"Audio", 0}, {"Video", 0}, {"Render", 0}, {"World", 1}, {"Editor", 2}, {"Session", 3}}},
    };
    std::vector<std::string> offenders;
    const fs::path games = Vorn::Testing::SourceDir() / "Games";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(games)) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
        if (name.find("Test") != std::string::npos || name.find("Bench") != std::string::npos ||
            name.find("Fixture") != std::string::npos)
            continue;
        const fs::path relative = e.path().lexically_relative(games);
        auto part = relative.begin();
        const std::string game = (part++)->string();
        const std::string folder = std::next(part) == relative.end() ? std::string() : part->string();
        const auto stack = stacks.find(game);
        ASSERT_NE(stack, stacks.end()) << game << " has no stack here";
        const auto own = stack->second.find(folder);
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("#include \"Games/", 0) != 0) continue;
            const std::string target = line.substr(std::strlen("#include \"Games/"));
            const std::string targetGame = target.substr(0, target.find('/'));
            const std::string rest = target.substr(targetGame.size() + 1);
            const std::string targetFolder = rest.substr(0, rest.find('/'));
            std::string why;
            if (targetGame != game) {
                why = "reaches another game";
            } else if (own != stack->second.end() && targetFolder != folder) {
                const auto below = stack->second.find(targetFolder);
                if (below == stack->second.end() || below->second >= own->second) why = "points up or sideways";
            }
            if (!why.empty()) offenders.push_back("Games/" + relative.generic_string() + " " + why + ": " + line);
        }
    }
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

// The winter game's rescue games, UI scripts' gate, saves and services run on hosts of their own,
// so no file in those folders, tests and benches included, reaches for the session; the tests
// that drive the real session stand beside it.
TEST(Layering, TheWinterPartsBelowTheSessionNeverIncludeIt) {
    namespace fs = std::filesystem;
    std::vector<std::string> offenders;
    size_t files = 0;
    for (const char* folder : {"Rescue", "Script", "Saves", "Services"}) {
        const fs::path root = Vorn::Testing::SourceDir() / "Games" / "Nivo" / folder;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            ++files;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);)
                if (line.rfind("#include \"Games/Nivo/Session/Session.h\"", 0) == 0)
                    offenders.push_back(e.path().lexically_relative(Vorn::Testing::SourceDir()).generic_string());
        }
    }
    EXPECT_GT(files, 20u);
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

// The winter session's meta screens, feats and board are made with a view or a host of their own
// (the session fills them in PartViews.cpp and ServiceAnswers.cpp), so none of their files
// reaches for the session's header.
TEST(Layering, TheWinterMetaPartsSeeOnlyTheirViews) {
    namespace fs = std::filesystem;
    const fs::path session = Vorn::Testing::SourceDir() / "Games" / "Nivo" / "Session";
    std::vector<std::string> offenders;
    for (const char* file :
         {"ChaptersScreen.h", "ChaptersScreen.cpp", "DisplayTrial.cpp", "Feats.h", "Feats.cpp", "HearthScreen.h",
          "HearthScreen.cpp", "HudState.h", "HudState.cpp", "Leaderboard.h", "Leaderboard.cpp", "MetaScreens.h",
          "ScreenKit.h", "SettingsScreen.h", "SettingsScreen.cpp", "SettingsRows.cpp", "SettingsStep.cpp",
          "TitleScreen.h", "TitleScreen.cpp", "TitleCamp.cpp", "TrophiesScreen.h", "TrophiesScreen.cpp"}) {
        std::ifstream in(session / file);
        ASSERT_TRUE(in) << file;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#include \"Games/Nivo/Session/Session.h\"", 0) == 0) offenders.push_back(file);
    }
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

// The kitchen's online room asks the session only through RoomSession: neither the room nor the
// room's host and client halves include the session.
TEST(Layering, TheKitchenRoomNeverIncludesTheSession) {
    namespace fs = std::filesystem;
    const fs::path session = Vorn::Testing::SourceDir() / "Games" / "Tamsek" / "Session";
    std::vector<fs::path> files = {session / "OnlineRoom.h", session / "OnlineRoom.cpp"};
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(session / "Room"))
        if (e.is_regular_file()) files.push_back(e.path());
    std::vector<std::string> offenders;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#include \"Games/Tamsek/Session/Session.h\"", 0) == 0)
                offenders.push_back(file.lexically_relative(Vorn::Testing::SourceDir()).generic_string());
    }
    EXPECT_GT(files.size(), 10u);
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

// The kitchen's online room keeps its host and client halves and the Network screen's choices to
// itself: its header hands none of them out to change, no other file of the game names one to
// change (the room's own source and its Room/ parts aside), and only tests reach inside, through
// the room's test probe.
TEST(Layering, OnlyTheKitchenRoomChangesItsOwnState) {
    namespace fs = std::filesystem;
    const fs::path tamsek = Vorn::Testing::SourceDir() / "Games" / "Tamsek";
    const fs::path room = tamsek / "Session" / "Room";
    auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    // A reference to one of the room's halves, its choices or a peer that is not const.
    auto changes = [](const std::string& line) {
        for (const std::string type : {"RoomHost&", "RoomClient&", "RoomOptions&", "RoomPeer&"})
            for (size_t at = line.find(type); at != std::string::npos; at = line.find(type, at + 1)) {
                const bool named =
                    at == 0 || !(std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_');
                if (named && (at < 6 || line.compare(at - 6, 6, "const ") != 0)) return true;
            }
        return false;
    };
    std::vector<std::string> offenders;
    size_t files = 0, lookers = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tamsek)) {
        const fs::path& path = e.path();
        if (!e.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        const std::string stem = path.stem().string();
        if (path.parent_path() == room || stem == "RoomTestProbe" ||
            path == tamsek / "Session" / "OnlineRoom.cpp")
            continue;
        const bool testSupport = path.parent_path() == tamsek / "Tests" || endsWith(stem, "Test") ||
                                 endsWith(stem, "Bench") || endsWith(stem, "TestSupport");
        ++files;
        const std::string name = path.lexically_relative(Vorn::Testing::SourceDir()).generic_string();
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("#include \"Games/Tamsek/Session/RoomTestProbe.h\"", 0) == 0) {
                if (testSupport) ++lookers;
                else offenders.push_back(name + " looks inside the room");
            }
            if (!testSupport && changes(line)) offenders.push_back(name + ": " + line);
        }
    }
    EXPECT_GT(files, 200u);
    EXPECT_GE(lookers, 10u);
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

// The winter session's state is private to it: tests and benches look at it through the
// session's test probe, which no file of the game's own nor the registry includes (the
// automation drivers reach it as the session's friends).
TEST(Layering, OnlyTheWinterTestsLookInsideTheSession) {
    namespace fs = std::filesystem;
    std::vector<std::string> offenders;
    size_t lookers = 0;
    for (const fs::path root : {Vorn::Testing::SourceDir() / "Games" / "Nivo", Vorn::Testing::SourceDir() / "Registry"}) {
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            const std::string name = e.path().filename().string();
            const bool testSupport = name.find("Test") != std::string::npos || name.find("Bench") != std::string::npos ||
                                     name.find("Fixture") != std::string::npos;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("#include \"Games/Nivo/Session/SessionTestProbe.h\"", 0) != 0 &&
                    line.rfind("#include \"Games/Nivo/Session/SessionTestSupport.h\"", 0) != 0)
                    continue;
                if (testSupport) ++lookers;
                else offenders.push_back(e.path().lexically_relative(Vorn::Testing::SourceDir()).generic_string());
            }
        }
    }
    EXPECT_GT(lookers, 20u);
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}
