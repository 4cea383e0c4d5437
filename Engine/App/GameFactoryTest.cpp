#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "Engine/App/GameFactory.h"

using namespace Vorn::Games;

namespace {

// A session that only says which entry built it.
class NamedSession : public IGame {
public:
    explicit NamedSession(std::string name) : name(std::move(name)) {}
    std::string TitleSuffix() override { return ""; }
    std::string ReadyText() override { return name; }
    void ApplySettings(const Vorn::Settings::UserSettings&) override {}
    Vorn::Settings::UserSettings GetSettings() override { return {}; }
    bool IsPaused() override { return false; }
    void HandleKeys(GLFWwindow*) override {}
    void Update(float, const Vorn::Input::PlayerInput&, bool) override {}
    void RenderWorld(int, int) override {}
    void DrawUi() override {}
    std::string name;
};

GameEntry Entry(const std::string& id) {
    GameEntry entry;
    entry.id = id;
    entry.create = [id](bool audio, const GameSpec& spec, const std::string& savePath) -> std::unique_ptr<IGame> {
        return std::make_unique<NamedSession>(id + (audio ? "+audio " : " ") + spec.id + " " + savePath);
    };
    return entry;
}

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

// The whole id, lower-cased, picks the entry; anything else gets the fallback.
TEST(GameFactory, CatalogPicksByWholeLowerCasedId) {
    GameEntry sounding = Entry("beta");
    sounding.soundNames = [](const GameSpec& spec) { return std::vector<std::string>{"ping", spec.id}; };
    const GameCatalog catalog({Entry("alpha"), sounding}, Entry("hub"));
    struct Case {
        const char* id;
        const char* ready;
    };
    const Case cases[] = {
        {"alpha", "alpha+audio alpha save"}, {"ALPHA", "alpha+audio ALPHA save"}, {"Beta", "beta+audio Beta save"},
        {" alpha", "hub+audio  alpha save"}, {"alpha2", "hub+audio alpha2 save"}, {"", "hub+audio  save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(catalog.Create(true, SpecWithId(c.id), "save")->ReadyText(), c.ready);
    }
    EXPECT_EQ(catalog.Create(false, SpecWithId("alpha"), "")->ReadyText(), "alpha alpha ");
    EXPECT_EQ(catalog.SoundNames(SpecWithId("BETA")), (std::vector<std::string>{"ping", "BETA"}));
    EXPECT_TRUE(catalog.SoundNames(SpecWithId("alpha")).empty());
    EXPECT_TRUE(catalog.SoundNames(SpecWithId("nobody")).empty());
    EXPECT_EQ(catalog.Games().size(), 2u);
}

TEST(GameFactory, SelfTestsRunInListOrderAndAddTheirFailures) {
    std::vector<std::string> order;
    GameEntry a = Entry("a"), b = Entry("b"), c = Entry("c");
    a.selfTest = [&] { order.push_back("a"); return 2; };
    c.selfTest = [&] { order.push_back("c"); return 1; };
    const GameCatalog catalog({a, b, c}, Entry("hub"));
    EXPECT_EQ(catalog.RunSelfTests(), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(GameCatalog({b}, Entry("hub")).RunSelfTests(), 0);
}

// A registry line that cannot work fails at start-up, not when the game is picked.
TEST(GameFactory, CatalogRefusesBrokenLists) {
    GameEntry noSession = Entry("x");
    noSession.create = nullptr;
    EXPECT_THROW(GameCatalog({Entry("a"), Entry("a")}, Entry("hub")), std::invalid_argument);
    EXPECT_THROW(GameCatalog({Entry("")}, Entry("hub")), std::invalid_argument);
    EXPECT_THROW(GameCatalog({Entry("Upper")}, Entry("hub")), std::invalid_argument);
    EXPECT_THROW(GameCatalog({noSession}, Entry("hub")), std::invalid_argument);
    EXPECT_THROW(GameCatalog({Entry("a")}, noSession), std::invalid_argument);
    EXPECT_NO_THROW(GameCatalog({}, Entry("hub")));
}

// A load step's error reaches start-up as a refused file with its own message; its value passes.
TEST(GameFactory, RefuseOnErrorTurnsLoadErrorsIntoRefusals) {
    EXPECT_EQ(RefuseOnError([] { return 7; }), 7);
    try {
        RefuseOnError([]() -> int { throw std::runtime_error("tuning.lua needs a speed"); });
        ADD_FAILURE() << "no throw";
    } catch (const RefusedFile& e) {
        EXPECT_STREQ(e.what(), "tuning.lua needs a speed");
    }
    EXPECT_THROW(RefuseOnError([] { throw RefusedFile("as it is"); }), RefusedFile);
    // Memory running out is the machine's, not the file's: the shell says so in its own words.
    EXPECT_THROW(RefuseOnError([] { throw std::bad_alloc(); }), std::bad_alloc);
    // A refused file is a refusal: start-up exits 1 with no crash report.
    EXPECT_EQ(RefusedFile("x").ExitCode(), 1);
}
