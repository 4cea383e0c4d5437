#include <gtest/gtest.h>

#include "Engine/App/GameFactory.h"
#include "Engine/App/GameFactoryStyle.h"
#include "Engine/App/PlaceholderSession.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Corvane/Session/Session.h"

using namespace Vorn::Games;

namespace {

GameSpec SpecWithId(const std::string& id) {
    GameSpec spec;
    spec.id = id;
    return spec;
}

}  // namespace

TEST(GameFactory, LowerIdFoldsOnlyAsciiCapitals) {
    EXPECT_EQ(LowerId("TaMsEk"), "tamsek");
    EXPECT_EQ(LowerId("VornStudio-2 \xC3\x89"), "vornstudio-2 \xC3\x89");
    EXPECT_EQ(LowerId(""), "");
}

// The games not built yet are placeholders, so the session's game name shows which entry was chosen.
TEST(GameFactory, IdTableAndLoadingStyles) {
    struct Case {
        std::string id;
        std::string game;
        int stickers;  // 18 for the kitchen style, 14 for the default one
    };
    const Case cases[] = {
        {"ossel", "Ossel", 14},
        {"FERRANT", "Ferrant", 14},
        {"TaMsEk", "Tamsek", 18},
        {"nivo", "Nivo", 14},
        {"Veyl", "Veyl", 14},
        {" tamsek", "Launcher", 14},
        {"tamsek2", "Launcher", 14},
        {"Launcher", "Launcher", 14},
        {"VornStudio", "Launcher", 14},
        {"", "Launcher", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GameSpec spec = SpecWithId(c.id);
        spec.title = "T";
        auto session = CreateGame(true, spec, "save.dat");
        auto* placeholder = dynamic_cast<PlaceholderSession*>(session.get());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->GameName(), c.game);
        EXPECT_EQ(placeholder->Spec().id, c.id);  // the spec is passed on unchanged
        EXPECT_EQ(session->ReadyText(), c.game + " is not built yet");
        const Vorn::Loading::LoadingStyle style = LoadingStyleFor(spec);
        EXPECT_EQ(style.count, c.stickers);
        EXPECT_EQ(style.tiled, c.stickers == 18);
        EXPECT_EQ(LoadingStyleKindFor(spec) == LoadingStyleKind::Kitchen, c.stickers == 18);
    }
}

// The rooftop game's entry builds its real session from the checkout's game folder.
TEST(GameFactory, CorvaneBuildsItsSession) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext context;
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    GameSpec spec = SpecWithId("Corvane");
    spec.dir = "Games/Corvane";
    spec.level = "courtyard.lua";
    auto session = CreateGame(false, spec, (Vorn::Testing::ScratchDataFolder() / "corvane-records.txt").string());
    auto* corvane = dynamic_cast<Corvane::Session*>(session.get());
    ASSERT_NE(corvane, nullptr);
    EXPECT_EQ(corvane->spec.id, "Corvane");
    EXPECT_EQ(session->TitleSuffix(), "Harbour Courtyard");
    EXPECT_EQ(session->ReadyText().rfind("ZOFTR: Corvane on Vorn 0.5.0 \xE2\x80\x94 ", 0), 0u);
    EXPECT_EQ(LoadingStyleFor(spec).count, 14);
}

TEST(GameFactory, SoundNamesAreEmptyForGamesWithoutAList) {
    for (const char* id : {"Corvane", "ferrant", "veyl", "Launcher", "VornStudio", "tamsek "})
        EXPECT_TRUE(GameSoundNames(SpecWithId(id)).empty()) << id;
}

TEST(GameFactory, PlaceholderKeepsItsSettingsStable) {
    auto session = CreateGame(false, SpecWithId("nivo"), "");
    Vorn::Settings::UserSettings given;
    given.volume = 0.6f;
    given.display.width = 1500;
    session->ApplySettings(given);
    session->display = given.display;
    EXPECT_TRUE(session->GetSettings().Equals(given));  // nothing to save frame after frame
    EXPECT_FLOAT_EQ(session->volume, 0.6f);
    session->display.width = 1700;  // the window was resized
    EXPECT_EQ(session->GetSettings().display.width, 1700);
    EXPECT_FALSE(session->IsPaused());
    session->SetPaused(nullptr, true);
    EXPECT_TRUE(session->IsPaused());
    EXPECT_FALSE(session->CapturesMouse());
}
