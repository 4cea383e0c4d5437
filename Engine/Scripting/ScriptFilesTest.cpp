// Script files against a scratch asset root with loose files, a mounted package and overrides.
#include "Engine/Scripting/ScriptFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/App/GameSpec.h"
#include "Engine/Assets/SourceDigest.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn;
using namespace Vorn::Scripts;
using ::testing::HasSubstr;

// Checks how script files are read, run, listed and resolved, using a temporary folder as the
// asset root. The fixture swaps three pieces of process-wide state, namely the asset root, the
// mounted packages and the override map, and puts them back after each test. Tests add loose
// files, links, a package or overrides on top of a common set of files and then compare paths,
// texts and error messages exactly. The counter here is raised by a Pulse defined in this program,
// which lets one test count how often running a script reports progress.
static int g_pulses = 0;
namespace Vorn::Loading {
void Pulse() { ++g_pulses; }
}  // namespace Vorn::Loading

namespace {

// The shell's own record works as it is.
struct Spec : Games::GameSpec {
    // Paths are relative to the asset root that the fixture installs. The level is a bare file
    // name, which ResolveLevel turns into Games/G/Scripts/level01.lua when it is given an empty
    // text.
    Spec() {
        dir = "Games/G";
        level = "level01.lua";
    }
};

// Compiles in a fresh state without the sandbox, because string.dump and loadstring are needed.
// The source goes in as a global, so it needs no quoting, and the result is a string that may hold
// zero bytes.
std::string Bytecode(const std::string& source) {
    sol::state lua;
    lua.open_libraries(sol::lib::base, sol::lib::string);
    sol::table chunk = lua.create_table();
    lua["src"] = source;
    return lua.script("return string.dump(loadstring(src))").get<std::string>();
}

struct Files : ::testing::Test {
    Testing::TempDir root{"vorn-scripts"};
    fs::path savedRoot;
    ScriptOverrides overrides;

    void SetUp() override {
        // The old root has to be saved before it is replaced, since TearDown restores from this
        // copy.
        savedRoot = Package::AssetRoot;
        Package::AssetRoot = root.Path();
        Package::Mounted().clear();
        // The mod's rules.lua shadows the game's file and extra.lua exists only in the mod. The
        // hidden file and the .txt file are there so that listings can show they leave them out.
        Write("Games/G/Scripts/rules.lua", "return 1 + 1");
        Write("Games/G/Scripts/c.lua", "return 'disk'");
        Write("Games/G/Scripts/.hidden.lua", "");
        Write("Games/G/Scripts/notes.txt", "");
        Write("Games/G/Scripts/shifts/lab.lua", "return 'lab'");
        Write("Games/G/Mods/m/Scripts/rules.lua", "return 'mod'");
        Write("Games/G/Mods/m/Scripts/extra.lua", "return 'extra'");
    }
    void TearDown() override {
        // The installed map is a member of this fixture, so it must be uninstalled before the
        // fixture is destroyed or the process would keep a dangling pointer.
        SetScriptOverrides(nullptr);
        Package::Mounted().clear();
        Package::AssetRoot = savedRoot;
    }
    void Write(const std::string& rel, const std::string& text) { Testing::WriteBytes(root / rel, text); }
    // Mounts Games/G/Pack.vorn holding the entries, so its files appear under Games/G/Pack/.
    void MountPackage(std::vector<Testing::FakeEntry> entries, bool verified) {
        Testing::FakePackage pkg;
        pkg.entries = std::move(entries);
        // The package file must be on disk before MountFolder looks through the folder. The
        // verified flag is then set by hand, so a test can choose either state for the same
        // package bytes.
        Write("Games/G/Pack.vorn", Testing::BuildPackage(pkg));
        Package::MountFolder(root / "Games/G", {});
        ASSERT_FALSE(Package::Mounted().empty());
        Package::Mounted().front().verified = verified;
    }
};

TEST_F(Files, ReadScriptPrefersOverridesAndNamesMissingFiles) {
    EXPECT_EQ(ReadScript("Games/G/Scripts/c.lua"), "return 'disk'");
    // Keys must be in canonical form. A plain relative path as the key would not match the
    // lower-cased form that lookups compare with.
    overrides[CanonicalText("Games/G/Scripts/c.lua")] = "return 'draft'";
    // Installing returns the map that was there before: null here, and this test's own map when it
    // is removed at the end.
    EXPECT_EQ(SetScriptOverrides(&overrides), nullptr);
    EXPECT_EQ(ReadScript("Games/G/Scripts/c.lua"), "return 'draft'");
    EXPECT_EQ(ReadScript(root / "Games/G/Scripts/C.lua"), "return 'draft'");  // comparison form is lower-cased
    try {
        ReadScript("Games/G/Scripts/none.lua");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message shows the path as the caller gave it, not the absolute path below the asset
        // root.
        EXPECT_STREQ(e.what(), "Cannot read script: Games/G/Scripts/none.lua");
    }
    EXPECT_EQ(SetScriptOverrides(nullptr), &overrides);
}

TEST_F(Files, RunFileRunsUnderBudgetAndReturnsErrorsInTheResult) {
    sol::state lua;
    OpenSandbox(lua);
    g_pulses = 0;
    auto ok = RunFile(lua, "Games/G/Scripts/rules.lua");
    ASSERT_TRUE(ok.valid()) << ok.error_text();
    EXPECT_EQ(ok.get<int>(), 2);
    // One run gives one pulse. The four runs that follow, a runtime error, a syntax error, an
    // endless loop and a good script, bring the count to 5, so failed runs pulse as well.
    EXPECT_EQ(g_pulses, 1);

    Write("Games/G/Scripts/bad.lua", "\nerror('boom')");
    EXPECT_EQ(RunFile(lua, "Games/G/Scripts/bad.lua").error_text(), "Games/G/Scripts/bad.lua:2: boom");
    Write("Games/G/Scripts/syntax.lua", "return +");
    EXPECT_EQ(RunFile(lua, "Games/G/Scripts/syntax.lua").status(), sol::call_status::syntax);

    Write("Games/G/Scripts/spin.lua", "while true do end");
    auto spin = RunFile(lua, "Games/G/Scripts/spin.lua");
    EXPECT_THAT(spin.error_text(), HasSubstr(kBudgetMessage));
    // The count hook must be gone after the run, even one that ended in a budget error, or it
    // would go on interrupting whatever the host runs next in this state.
    EXPECT_EQ(lua_gethook(lua), nullptr);
    EXPECT_TRUE(RunFile(lua, "Games/G/Scripts/rules.lua").valid());  // the host carries on
    EXPECT_EQ(g_pulses, 5);

    // A file that cannot be read throws instead, since there is no chunk whose error a result
    // could carry.
    EXPECT_THROW(RunFile(lua, "Games/G/Scripts/none.lua"), std::runtime_error);
}

TEST_F(Files, BytecodeRunsOnlyFromAVerifiedPackage) {
    sol::state lua;
    OpenSandbox(lua);
    const std::string compiled = Bytecode("return 'compiled'");
    Write("Games/G/Scripts/compiled.lua", compiled);
    EXPECT_THAT(RunFile(lua, "Games/G/Scripts/compiled.lua").error_text(),
                HasSubstr("cannot load bytecode outside a verified package"));
    // The file on disk is plain text and only the override is compiled, so the refusal here must
    // come from the override's text.
    overrides[CanonicalText("Games/G/Scripts/rules.lua")] = compiled;
    SetScriptOverrides(&overrides);
    EXPECT_FALSE(RunFile(lua, "Games/G/Scripts/rules.lua").valid());
    SetScriptOverrides(nullptr);

    MountPackage({{"signed.lua", compiled}}, false);
    EXPECT_FALSE(RunFile(lua, "Games/G/Pack/signed.lua").valid());
    // Only the flag changes between the two runs. The package and its bytes stay the same, so the
    // flag alone decides whether the chunk loads.
    Package::Mounted().front().verified = true;
    auto r = RunFile(lua, "Games/G/Pack/signed.lua");
    ASSERT_TRUE(r.valid()) << r.error_text();
    EXPECT_EQ(r.get<std::string>(), "compiled");
}

TEST_F(Files, ModsLieOverTheGameAndOverridesCountAsFiles) {
    Spec spec;
    EXPECT_EQ(ScriptFolder::Resolve(spec, "rules.lua"), fs::path("Games/G/Scripts/rules.lua"));
    spec.mod = "m";
    EXPECT_EQ(ScriptFolder::Resolve(spec, "rules.lua"), fs::path("Games/G/Mods/m/Scripts/rules.lua"));
    // When neither the mod nor the game has the file, the game's path comes back without an error,
    // and the failure shows up when the file is read.
    EXPECT_EQ(ScriptFolder::Resolve(spec, "nowhere.lua"), fs::path("Games/G/Scripts/nowhere.lua"));
    // This draft has no file on disk, so finding it in the mod's folder proves that an override
    // counts as an existing file.
    overrides[CanonicalText("Games/G/Mods/m/Scripts/draft.lua")] = "return 'draft'";
    SetScriptOverrides(&overrides);
    EXPECT_EQ(ScriptFolder::Resolve(spec, "draft.lua"), fs::path("Games/G/Mods/m/Scripts/draft.lua"));
    EXPECT_EQ(ReadScript(ScriptFolder::Resolve(spec, "draft.lua")), "return 'draft'");

    std::vector<std::string> names;
    for (const auto& [name, path] : ScriptFolder::List(spec, "")) {
        names.push_back(name + "=" + ReadScript(path));
    }
    // The order is by name, not by origin. The mod supplies rules.lua and extra.lua, the game
    // supplies c.lua and shifts/lab.lua, and the override adds draft.lua, while .hidden.lua and
    // notes.txt are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"c.lua=return 'disk'", "draft.lua=return 'draft'",
                                               "extra.lua=return 'extra'", "rules.lua=return 'mod'",
                                               "shifts/lab.lua=return 'lab'"}));
    auto shifts = ScriptFolder::List(spec, "shifts");
    ASSERT_EQ(shifts.size(), 1u);
    // Names stay relative to Scripts even when a subfolder is listed, so they can be passed
    // straight back to Resolve.
    EXPECT_EQ(shifts[0].first, "shifts/lab.lua");
    EXPECT_EQ(ScriptFolder::GameShaderPath(spec, "water.glsl"), fs::path("Games/G/Shaders/water.glsl"));
    EXPECT_EQ(ShaderFolder(spec, "water.glsl"), fs::path("Games/G/Shaders/water.glsl"));
    EXPECT_EQ(ScriptFolder::ListMaps(spec, "forest"), fs::path("Games/G/Maps/forest"));
    ScriptFolder folder{spec.dir, spec.mod, spec.level};
    EXPECT_EQ(folder.Resolve("rules.lua"), fs::path("Games/G/Mods/m/Scripts/rules.lua"));
    EXPECT_EQ(folder.List("shifts").size(), 1u);
}

TEST_F(Files, ListLuaFilesJoinsPackagesDiskAndOverrides) {
    MountPackage({{"a/b.lua", "return 1"}, {"a/skip.txt", ""}}, false);
    // A loose file goes into a real folder at the same place where the package's entries appear,
    // so the listing has to join both sources.
    Write("Games/G/Pack/c.lua", "return 2");
    Write("Games/G/Pack/.hidden.lua", "");
    overrides[CanonicalText("Games/G/Pack/new.lua")] = "return 3";
    // This override lies outside the listed folder and must not turn up in the result.
    overrides[CanonicalText("Games/G/Other/elsewhere.lua")] = "";
    SetScriptOverrides(&overrides);
    std::vector<std::string> names;
    // The listed paths are absolute, so the root is stripped before comparing. The override's key
    // is lower-cased, yet its path comes back with the folder spelled as it was asked for.
    for (const fs::path& p : ListLuaFiles("Games/G/Pack")) names.push_back(p.lexically_relative(root.Path()).generic_string());
    EXPECT_EQ(names, (std::vector<std::string>{"Games/G/Pack/a/b.lua", "Games/G/Pack/c.lua", "Games/G/Pack/new.lua"}));
    EXPECT_TRUE(ListLuaFiles("Games/G/Missing").empty());
}

TEST_F(Files, ResolveLevelKeepsGivenPathsInsideTheGame) {
    Spec spec;
    fs::create_directories(root / "outside");
    Write("outside/evil.lua", "");
    // With this link, link/evil.lua holds no ".." and looks harmless as text. Only following the
    // link shows that it leads out.
    fs::create_directory_symlink(root / "outside", root / "Games/G/Scripts/link");
    // Empty text means the spec's own level, and a name without .lua goes to Maps. A bare .lua
    // name goes below Scripts even though level02.lua does not exist, while shifts/none.lua, which
    // has a folder and no file, comes back as given. An absolute path is accepted when it lies in
    // the game folder.
    struct Case {
        std::string text;
        std::string expected;  // empty: refused
    } cases[] = {
        {"", "Games/G/Scripts/level01.lua"},
        {"forest", "Games/G/Maps/forest"},
        {"level02.lua", "Games/G/Scripts/level02.lua"},
        {"shifts/lab.lua", "Games/G/Scripts/shifts/lab.lua"},
        {"shifts/none.lua", "shifts/none.lua"},
        {(root / "Games/G/Maps/abs.lua").string(), (root / "Games/G/Maps/abs.lua").string()},
        {"/etc/passwd", ""},
        {"../../outside/evil.lua", ""},
        {"../../../../../../etc/passwd", ""},
        {"link/evil.lua", ""},
    };
    for (const auto& c : cases) {
        if (c.expected.empty()) {
            try {
                ScriptFolder::ResolveLevel(spec, c.text);
                ADD_FAILURE() << c.text;
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "Level path leaves the game folder: " + c.text);
            }
        } else {
            EXPECT_EQ(ScriptFolder::ResolveLevel(spec, c.text).generic_string(), c.expected) << c.text;
        }
    }
}

TEST_F(Files, ScriptNamesAndModLinksStayInsideTheGame) {
    Spec spec;
    spec.mod = "m";
    Write("outside/evil.lua", "return 'evil'");
    fs::create_symlink(root / "outside/evil.lua", root / "Games/G/Mods/m/Scripts/evil.lua");
    // A link to another file of the game is fine.
    fs::create_symlink(root / "Games/G/Scripts/c.lua", root / "Games/G/Mods/m/Scripts/c.lua");
    // The link's own path is returned, not its target, although the target decides whether it is
    // allowed.
    EXPECT_EQ(ScriptFolder::Resolve(spec, "c.lua"), fs::path("Games/G/Mods/m/Scripts/c.lua"));
    // A ".." that stays inside is accepted and kept in the path unnormalised, unlike in
    // FileInFolder.
    EXPECT_EQ(ScriptFolder::Resolve(spec, "shifts/../rules.lua"), fs::path("Games/G/Mods/m/Scripts/shifts/../rules.lua"));
    const std::string evil = "Games/G/Mods/m/Scripts/evil.lua";
    // A refused name is shown as the caller wrote it, but a mod file that links out is shown by
    // its path. From the game's Scripts folder, ../../Other/Scripts/x.lua would reach Games/Other,
    // a different game.
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"/etc/passwd", "/etc/passwd"},
        {"../../../outside/evil.lua", "../../../outside/evil.lua"},
        {"../../Other/Scripts/x.lua", "../../Other/Scripts/x.lua"},
        {"evil.lua", evil},
    };
    for (const auto& c : cases) {
        try {
            ScriptFolder::Resolve(spec, c.name);
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Script path leaves the game folder: " + c.shown);
        }
    }
    try {
        // A single link that leads out makes the whole listing throw rather than being skipped,
        // and the message holds the absolute path.
        ScriptFolder::List(spec, "");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Script path leaves the game folder: " + (root / evil).generic_string());
    }
    EXPECT_THROW(ScriptFolder::List(spec, "../../../outside"), std::runtime_error);
    fs::remove(root / evil);
    // Removing the link leaves its target alone. The four names left are c.lua, extra.lua,
    // rules.lua and shifts/lab.lua, with the mod's c.lua link standing in for the game's file.
    EXPECT_EQ(ScriptFolder::List(spec, "").size(), 4u);
}

// What host file calls (levels, captures, saves) may name: below their folder, links followed.
TEST_F(Files, FileInFolderRefusesNamesAndLinksThatLeadOut) {
    const fs::path folder = "Games/G/Scripts";
    Write("outside/secret.txt", "secret");
    fs::create_directory_symlink(root / "outside", root / "Games/G/Scripts/linked");
    fs::create_symlink(root / "outside/secret.txt", root / "Games/G/Scripts/levels.lua");
    fs::create_symlink(root / "Games/G/Scripts/shifts", root / "Games/G/Scripts/inner");  // stays inside
    // Targets that do not exist yet, such as new/folder/one.lua, are allowed so that saves can
    // create them, but linked/new.lua is refused because its folder already leads out. The folder
    // itself, named by "" or ".", is no file and is refused too.
    struct Case {
        std::string name;
        std::string want;  // empty: refused
    } cases[] = {
        {"rules.lua", "Games/G/Scripts/rules.lua"},
        {"shifts/lab.lua", "Games/G/Scripts/shifts/lab.lua"},
        {"new/folder/one.lua", "Games/G/Scripts/new/folder/one.lua"},
        {"inner/lab.lua", "Games/G/Scripts/inner/lab.lua"},
        {"shifts/../rules.lua", "Games/G/Scripts/rules.lua"},
        {"linked/secret.txt", ""},
        {"linked/new.lua", ""},
        {"levels.lua", ""},
        {"../rules.lua", ""},
        {"shifts/../../x.lua", ""},
        {"/etc/passwd", ""},
        {"", ""},
        {".", ""},
        {std::string("a\0b", 3), ""},
    };
    for (const Case& c : cases) {
        // Starting with old text shows that a successful call clears the error.
        std::string error = "stale";
        const fs::path got = FileInFolder(folder, c.name, error);
        EXPECT_EQ(got.generic_string(), c.want) << c.name;
        if (c.want.empty()) {
            // A NUL ends the name in the message.
            EXPECT_EQ(error, "Script path leaves the game folder: " + c.name.substr(0, c.name.find('\0')));
            EXPECT_THROW(FileInFolder(folder, c.name), std::runtime_error) << c.name;
        } else {
            EXPECT_EQ(error, "") << c.name;
        }
    }
    // A folder reached through a link of its own: its files stay inside, its links out still lead out.
    fs::create_directory_symlink(root / "Games/G", root / "Games/H");
    // The folder may itself be reached through a link. Containment is judged against where it
    // really lies, while the returned path keeps the spelling Games/H.
    EXPECT_EQ(FileInFolder("Games/H/Scripts", "shifts/lab.lua").generic_string(), "Games/H/Scripts/shifts/lab.lua");
    EXPECT_THROW(FileInFolder("Games/H/Scripts", "linked/secret.txt"), std::runtime_error);
    EXPECT_THROW(FileInFolder("Games/H/Scripts", "levels.lua"), std::runtime_error);
}

TEST_F(Files, SourceDigestFollowsTheShippedTable) {
    const std::string source = "return 'lab'";
    const std::string compiled = Bytecode(source);
    Write("Games/G/Compiled/source-digests.txt", "shifts/lab.lua\t00000000000000ff\n");
    // Readable source is hashed directly, even though the table has an entry for this name. The
    // table is used for compiled text only.
    EXPECT_EQ(SourceDigest("shifts/lab.lua", "Games/G/Compiled/shifts/lab.lua", source), Games::SourceDigest(source));
    EXPECT_EQ(SourceDigest("shifts/lab.lua", "Games/G/Compiled/shifts/lab.lua", compiled), 0xffu);
    // Compiled text without an entry in the table falls back to the digest of its own bytes.
    EXPECT_EQ(SourceDigest("shifts/other.lua", "Games/G/Compiled/shifts/other.lua", compiled),
              Games::SourceDigest(compiled));
}

TEST_F(Files, FileStampsNoticeChanges) {
    // A folder and a missing path give the same stamp as a default one, so a file that appears
    // later compares as changed.
    for (const char* p : {"Games/G/Scripts", "Games/G/Scripts/none.lua"}) {
        FileStamp s(p);
        EXPECT_FALSE(s.isFile) << p;
        EXPECT_EQ(s.lastWrite, 0);
        EXPECT_EQ(s.size, 0u);
    }
    FileStamp before("Games/G/Scripts/c.lua");
    EXPECT_TRUE(before.isFile);
    EXPECT_EQ(before.size, 13u);
    EXPECT_EQ(before.path, fs::path("Games/G/Scripts/c.lua"));
    EXPECT_TRUE(before == FileStamp("Games/G/Scripts/c.lua"));
    // The new text has 16 bytes instead of 13, so the stamps differ even if the file system's
    // clock is too coarse to show a new write time.
    Write("Games/G/Scripts/c.lua", "return 'changed'");
    EXPECT_FALSE(before == FileStamp("Games/G/Scripts/c.lua"));
}

}  // namespace
