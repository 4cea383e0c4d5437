// The script set's require and LoadModule over a scripts folder in a scratch asset root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Data/Tables.h"

namespace fs = std::filesystem;
using namespace Nivo::Lua;
using ::testing::HasSubstr;

namespace {

// Checks how a Tables set finds, runs, caches and refuses Lua modules loaded by dotted name. The
// tests write Lua text or raw bytes into a temporary folder, load them through LoadModule, and
// compare the resulting fields or the exact error text. The asset root, mounted packages, scripts
// folder and script overrides are process-wide, so the fixture redirects them before a test and
// resets them after it. Test bytecode is made by compiling a source string in a separate Lua state
// and dumping it, so it has the format of the Lua this build links.
std::string Bytecode(const std::string& source) {
    sol::state lua;
    lua.open_libraries(sol::lib::base, sol::lib::string);
    lua["src"] = source;
    return lua.script("return string.dump(loadstring(src))").get<std::string>();
}

struct Modules : ::testing::Test {
    Vorn::Testing::TempDir root{"nivo-modules"};
    // The process-wide values as they were before the test, kept so that TearDown can put them
    // back.
    fs::path savedRoot, savedFolder;

    void SetUp() override {
        savedRoot = Vorn::Package::AssetRoot;
        savedFolder = ScriptsFolder;
        Vorn::Package::AssetRoot = root.Path();
        // A package mounted by an earlier test could otherwise supply modules here.
        Vorn::Package::Mounted().clear();
        ScriptsFolder = "Games/Nivo/Scripts";
    }
    void TearDown() override {
        Vorn::Package::Mounted().clear();
        Vorn::Package::AssetRoot = savedRoot;
        ScriptsFolder = savedFolder;
        // The overrides are a local map handed over by address in one test. It is gone by the time
        // TearDown runs, so the pointer must not stay set.
        Vorn::Scripts::SetScriptOverrides(nullptr);
    }
    void Write(const std::string& rel, const std::string& text) {
        Vorn::Testing::WriteBytes(root / "Games/Nivo/Scripts" / rel, text);
    }
    // Turns the thrown Error into its text so a test can compare it whole. A load that
    // unexpectedly succeeds gives "(no error)", which then shows up in the failed comparison.
    std::string LoadFails(Tables& set, const std::string& name) {
        try {
            LoadModule(set, name);
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }
};

TEST_F(Modules, FoldersByDotsListedFilesAndOneRunPerSet) {
    // The global count goes up once per run of the file, which makes a second run visible. The
    // chunk's first argument, read through ..., is the module name.
    Write("rules/base.lua", "count = (count or 0) + 1 return { name = ..., hooks = {} }");
    Tables set;
    const Field base = LoadModule(set, "rules.base");
    EXPECT_EQ(base.File(), "rules/base.lua");
    EXPECT_EQ(base.Path(), "");
    EXPECT_EQ(base.Get("name").String(), "rules.base");
    ASSERT_EQ(set.filesRead.size(), 1u);
    EXPECT_EQ(set.filesRead[0].name, "rules/base.lua");
    EXPECT_EQ(set.filesRead[0].path, fs::path("Games/Nivo/Scripts/rules/base.lua"));

    // A second require is served from the set's cache: the same table, the file not read again.
    auto again = set.lua.safe_script("return require('rules.base') == require('rules.base'), count");
    ASSERT_TRUE(again.valid()) << again.error_text();
    EXPECT_TRUE(again.get<bool>(0));
    // Still 1 after two more requires; running the file again would have made it 2.
    EXPECT_EQ(again.get<int>(1), 1);
    EXPECT_EQ(set.filesRead.size(), 1u);

    // A new set starts over.
    Tables fresh;
    LoadModule(fresh, "rules.base");
    // The count global lives in the set's own Lua state, so here it starts from nil and reaches 1
    // again.
    EXPECT_EQ(fresh.lua.get<int>("count"), 1);
}

TEST_F(Modules, RefusesBadNamesAndLoops) {
    Write("a.lua", "local again = require('a') return {}");
    Write("b.lua", "local c = require('c') return c");
    Write("c.lua", "\nlocal b = require('b') return b");
    const std::string nameError = "' is not a module name (letters, digits, _ and dots for folders)";
    Tables set;
    // Covers an empty part in the middle, at the front and at the end, an empty name, and two
    // characters outside the allowed set.
    for (const std::string bad : {"a..b", ".a", "a.", "", "a-b", "a/b"})
        EXPECT_EQ(LoadFails(set, bad), "require: '" + bad + nameError) << bad;
    EXPECT_EQ(LoadFails(set, "a"), "a.lua:1: require loop: 'a' requires itself");
    EXPECT_EQ(LoadFails(set, "b"), "c.lua:2: require loop: 'b' requires itself");
    // One read each for a, b and c. The refused names add nothing, so they are turned down before
    // a file is looked for.
    EXPECT_TRUE(set.filesRead.size() == 3u);
}

TEST_F(Modules, MissingOverriddenEmptyAndFailingModules) {
    // A chunk that returns nothing leaves require with the value true, which is what the message
    // below reports.
    Write("nothing.lua", "x = 1");
    // The raised value is a table, so there is no message text to pass on.
    Write("raises.lua", "error({})");
    Write("boom.lua", "local function f() error('boom') end\nf()");
    Tables set;
    EXPECT_EQ(LoadFails(set, "gone.mod"), "gone/mod.lua: cannot read " + (root / "Games/Nivo/Scripts/gone/mod.lua").generic_string() +
                                              " (is it missing from the package?)");
    // A file that could not be read is still listed among the files read.
    ASSERT_EQ(set.filesRead.size(), 1u);
    EXPECT_EQ(set.filesRead[0].name, "gone/mod.lua");

    EXPECT_EQ(LoadFails(set, "nothing"), "nothing.lua: (what the file returns): expected the file to return a table, got true");
    EXPECT_EQ(LoadFails(set, "raises"), "an error that is not a message");
    EXPECT_EQ(LoadFails(set, "boom"), "boom.lua:1: boom");  // tidied: no stack traceback

    // An unsaved editor text stands in for a file that is not on disk.
    Vorn::Scripts::ScriptOverrides overrides{
        {Vorn::Scripts::CanonicalText("Games/Nivo/Scripts/draft.lua"), "return { from = 'editor' }"}};
    Vorn::Scripts::SetScriptOverrides(&overrides);
    EXPECT_EQ(LoadModule(set, "draft").Get("from").String(), "editor");

    // A module file that links out of the scripts folder is not followed.
    Vorn::Testing::WriteBytes(root / "elsewhere/secret.lua", "return {}");
    // The link itself lies inside the scripts folder and only its target is outside. The expected
    // message names the link's path, not the target's.
    fs::create_symlink(root / "elsewhere/secret.lua", root / "Games/Nivo/Scripts/secret.lua");
    EXPECT_EQ(LoadFails(set, "secret"), "secret.lua: refused " + (root / "Games/Nivo/Scripts/secret.lua").generic_string() +
                                            " (the path leads outside its scripts folder)");
}

TEST_F(Modules, BytecodeOnlyFromAPinnedPackage) {
    // The explicit lengths keep the zero bytes, which a plain C string would end at. The bytes at
    // the front are what get the file reported as PUC Lua 5.1, although readable source follows
    // them.
    std::string puc = std::string("\x1bLuaQ", 5) + std::string(8, '\0') + "return {}";
    Write("puc.lua", puc);
    const std::string chunk = Bytecode("return { from = 'bytecode' }");
    Write("compiled.lua", chunk);
    {
        Tables set;
        EXPECT_EQ(LoadFails(set, "puc"),
                  "puc.lua: cannot load: it is PUC Lua 5.1 bytecode and this build runs LuaJIT (ship the sources, or "
                  "compile them with this build's --compile-scripts)");
        EXPECT_EQ(LoadFails(set, "compiled"), "compiled.lua: cannot load bytecode outside a verified package");
    }

    // Only the package holds the modules now (a loose folder beside a package lies over it).
    fs::remove_all(root / "Games/Nivo/Scripts");
    Vorn::Testing::FakePackage pkg;
    // Entry names are relative to the scripts folder, just like the file names in the messages.
    pkg.entries = {{"compiled.lua", chunk}, {"puc.lua", puc}};
    Vorn::Testing::WriteBytes(root / "Games/Nivo/Scripts.vorn", Vorn::Testing::BuildPackage(pkg));
    Vorn::Package::MountFolder(root / "Games/Nivo", {});
    // Must be an ASSERT: front() is called on this list below and needs an element.
    ASSERT_EQ(Vorn::Package::Mounted().size(), 1u);
    {
        Tables set;  // mounted but not pinned: still refused
        EXPECT_EQ(LoadFails(set, "compiled"), "compiled.lua: cannot load bytecode outside a verified package");
    }
    // Sets by hand the flag that decides whether bytecode may load; the same chunk was refused
    // just before.
    Vorn::Package::Mounted().front().verified = true;
    Tables set;
    EXPECT_EQ(LoadModule(set, "compiled").Get("from").String(), "bytecode");
    // The flag does not help bytecode of another Lua: the format is still refused inside a
    // verified package.
    EXPECT_THAT(LoadFails(set, "puc"), HasSubstr("PUC Lua 5.1 bytecode"));
}

}  // namespace
