/*
 * Tests the resolver against a small tree of games, projects and mods written afresh for each
 * fixture test. Games are looked up by name or through the root game.cfg, projects by name or
 * path, and mods against the game resolved before them. Expected failures are compared by their
 * full message, since that text is what the user sees. The global asset root points into the
 * temporary tree while a fixture test runs, so the tests depend on no real game folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Games;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;
namespace fs = std::filesystem;

namespace {

// A small asset root: a few games, a project under Projects, and one project elsewhere.
class GameResolve : public ::testing::Test {
protected:
    // Must be declared before root, whose initializer uses it. The asset root is a subfolder so
    // that outside and work can lie beyond its reach.
    TempDir dir;
    fs::path root = dir / "root";

    void SetUp() override {
        fs::create_directories(root / "Shaders");
        fs::create_directories(root / "Games" / "Launcher");
        fs::create_directories(root / "Games" / "Corvane");
        // Spaced keys, a commented-out setting, empty list items, a repeated key, a number with a
        // tail, a carriage return and an unknown key, all in one file; GameConfigKeys checks what
        // is left of them.
        WriteBytes(root / "Games" / "Tamsek" / "game.cfg",
                   "title = Pim & Posy\n"
                   "# window=borderless\n"
                   "rules= kitchen, ,\tfeel ,,night\t\n"
                   "window=borderless\n"
                   "window=Borderless\n"
                   "render=native\n"
                   "steam_app=480abc\n"
                   "debug_keys=1\n"
                   "level=kitchen.lua\r\n"
                   "unknown=1\n");
        fs::create_directories(root / "Games" / "Tamsek" / "Mods" / "good_mod-1" / "Scripts");
        // 64 characters is the longest mod name accepted; the Mods test also tries 65.
        fs::create_directories(root / "Games" / "Tamsek" / "Mods" / std::string(64, 'm') / "Scripts");
        fs::create_directories(root / "Games" / "Tamsek" / "Mods" / "noscripts");
        fs::create_directories(dir / "outside" / "Scripts");
        // The link's target has a Scripts folder, so an existence check alone would accept this
        // mod. It is refused only because the resolved path lies outside the game folder.
        fs::create_directory_symlink(dir / "outside", root / "Games" / "Tamsek" / "Mods" / "escape");
        WriteBytes(root / "Projects" / "Demo" / "game.cfg", "render=pixel\nlevel=start.lua\ntitle=From Config\n");
        WriteBytes(dir / "work" / "Cellar" / "project.lua",
                   "-- the title is set below\nlocal size = 3\nreturn { title = \"Cellar Run\" }\n");
        WriteBytes(dir / "work" / "Cellar" / "game.cfg", "title=Ignored\n");
        saved_ = Vorn::Package::AssetRoot;
        Vorn::Package::AssetRoot = root;
    }
    void TearDown() override { Vorn::Package::AssetRoot = saved_; }

    // The failure message, or "" when the call succeeded.
    template <class F>
    static std::string Failure(F&& f) {
        // Only std::runtime_error is turned into text; another exception type escapes and fails
        // the test.
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

private:
    fs::path saved_;
};

}  // namespace

TEST_F(GameResolve, ByNameRootConfigOrLauncher) {
    struct Case {
        const char* what;
        std::optional<std::string> rootCfg;
        std::string name;
        std::string id, title, dir, level;
    };
    // Corvane has no game.cfg, so its title falls back to the name as typed and its level to
    // level01.lua, while the Launcher keeps an empty level.
    const Case cases[] = {
        {"nothing named: the Launcher", std::nullopt, "", "Launcher", "Vorn", "Games/Launcher", ""},
        {"root game.cfg: first game line, trimmed",
         "# pick one = later\ngame =  Corvane \r\ngame=Tamsek\n", "", "Corvane", "Corvane", "Games/Corvane", "level01.lua"},
        {"root game.cfg without a game line", "title=x\n", "", "Launcher", "Vorn", "Games/Launcher", ""},
        {"--game wins over game.cfg", "game=Tamsek\n", "Corvane", "Corvane", "Corvane", "Games/Corvane", "level01.lua"},
        {"lower case keeps the name, takes the folder's spelling", std::nullopt, "corvane", "corvane", "corvane",
         "Games/Corvane", "level01.lua"},
        {"any case, with game.cfg", std::nullopt, "tAmSeK", "tAmSeK", "Pim & Posy", "Games/Tamsek", "kitchen.lua"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file, so that cases without a rootCfg really run without one;
        // removing a missing file is no error.
        fs::remove(root / "game.cfg");
        if (c.rootCfg) WriteBytes(root / "game.cfg", *c.rootCfg);
        GameSpec spec = ResolveGameSpec(c.name);
        EXPECT_EQ(spec.id, c.id);
        EXPECT_EQ(spec.title, c.title);
        EXPECT_EQ(spec.dir, fs::path(c.dir));
        EXPECT_EQ(spec.level, c.level);
        EXPECT_FALSE(spec.studioProject);
    }
}

TEST_F(GameResolve, GameConfigKeys) {
    GameSpec spec = ResolveGameSpec("Tamsek");
    EXPECT_EQ(spec.rules, (std::vector<std::string>{"kitchen", "feel", "night"}));
    EXPECT_FALSE(spec.borderless);  // a later value other than exactly "borderless"
    EXPECT_TRUE(spec.nativeResolution);
    // Reading the number stops at the first non-digit, so 480abc gives 480.
    EXPECT_EQ(spec.steamAppId, 480u);
    EXPECT_TRUE(spec.debugKeys);
    EXPECT_EQ(spec.level, "kitchen.lua");  // the carriage return is trimmed

    GameSpec plain = ResolveGameSpec("Corvane");  // no game.cfg: the defaults stay
    EXPECT_TRUE(plain.rules.empty());
    EXPECT_EQ(plain.steamAppId, 0u);
    EXPECT_EQ(plain.bridgePort, 7842);
    EXPECT_EQ(AudioFolder(plain), fs::path("Games/Corvane/Audio"));
}

TEST_F(GameResolve, StudioProjects) {
    GameSpec bare = StudioProjectSpec("", true);
    EXPECT_EQ(bare.id, "VornStudio");
    EXPECT_EQ(bare.title, "Vorn Studio");
    EXPECT_EQ(bare.dir, root);
    EXPECT_EQ(bare.level, "main.lua");
    EXPECT_TRUE(bare.studioProject && bare.studioMode && bare.nativeResolution);

    GameSpec byName = StudioProjectSpec("Demo", false);  // found under Projects
    // The temporary folder may itself be reached through a link, so the expected path is made
    // canonical as well.
    EXPECT_EQ(byName.dir, fs::weakly_canonical(root / "Projects" / "Demo"));
    EXPECT_EQ(byName.projectDir, byName.dir);
    EXPECT_EQ(byName.id, "Demo");
    EXPECT_EQ(byName.title, "From Config");
    EXPECT_FALSE(byName.nativeResolution);  // render key other than native
    EXPECT_EQ(byName.level, "start.lua");
    EXPECT_FALSE(byName.studioMode);

    // The first "title" sits in a comment; the quote search starts after the next '='.
    GameSpec byPath = StudioProjectSpec(dir / "work" / "Cellar", true);
    EXPECT_EQ(byPath.id, "Cellar");
    // The search passes the word in the comment, takes the '=' of "size = 3", and the next quoted
    // text is Cellar Run. That title wins over the one in game.cfg and gets the Studio prefix.
    EXPECT_EQ(byPath.title, "Vorn Studio \xE2\x80\x94 Cellar Run");
    EXPECT_TRUE(byPath.dir.is_absolute());
    EXPECT_TRUE(byPath.nativeResolution);

    // Empty quotes give no project title, so game.cfg's title (taken as it is) stays.
    WriteBytes(dir / "work" / "Cellar" / "project.lua", "title = ''\n");
    // Appending an empty part leaves a trailing separator, which makes the path's last component
    // empty; the id must still be the folder's name.
    GameSpec trailing = StudioProjectSpec(dir / "work" / "Cellar" / "", true);
    EXPECT_EQ(trailing.title, "Ignored");
    EXPECT_EQ(trailing.id, "Cellar");
}

TEST_F(GameResolve, Mods) {
    struct Case {
        std::string mod;
        std::string error;  // empty: accepted
    };
    // The name check comes before any folder lookup: "a/b" and ".." get this message and not the
    // one for a missing folder. Letters means ASCII, so the UTF-8 bytes of an accented letter are
    // refused.
    const std::string name = "Mod name may contain letters, numbers, - and _";
    const Case cases[] = {
        {"", ""},
        {"good_mod-1", ""},
        {std::string(64, 'm'), ""},
        {std::string(65, 'm'), name},
        {"a b", name},
        {"a.b", name},
        {"a/b", name},
        {"..", name},
        {"caf\xC3\xA9", name},
        {"noscripts", "Mod Scripts folder not found: Games/Tamsek/Mods/noscripts/Scripts"},
        {"missing", "Mod Scripts folder not found: Games/Tamsek/Mods/missing/Scripts"},
        {"escape", "Mod path leaves the game folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mod);
        GameSpec spec = ResolveGameSpec("Tamsek");
        // A leftover value shows that an accepted empty name clears the mod instead of leaving the
        // old one.
        spec.mod = "stale";
        EXPECT_EQ(Failure([&] { ApplyMod(spec, c.mod); }), c.error);
        if (c.error.empty()) EXPECT_EQ(spec.mod, c.mod);
    }
}

TEST_F(GameResolve, FailureMessages) {
    EXPECT_EQ(Failure([] { ResolveGameSpec("Nowhere"); }), "Game directory not found: " + (root / "Games" / "Nowhere").string());
    EXPECT_EQ(Failure([] { StudioProjectSpec("Nope", false); }), "Project directory not found: Nope");
    // The fallback's folder is checked like that of a named game. This step comes last because it
    // alters the tree.
    fs::remove_all(root / "Games" / "Launcher");
    EXPECT_EQ(Failure([] { ResolveGameSpec(""); }), "Game directory not found: " + (root / "Games" / "Launcher").string());
}

TEST(GameResolveHelpers, SplitListAndCanonicalPath) {
    EXPECT_EQ(SplitList(" a ,\tb\t,, ,c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(SplitList("a\r"), (std::vector<std::string>{"a\r"}));  // only spaces and tabs are trimmed
    EXPECT_TRUE(SplitList("").empty());
    // The path need not exist: ".." is folded away by text and the result is still lower-cased.
    EXPECT_EQ(CanonicalPath("/No/Such/../Place"), "/no/place");
}
