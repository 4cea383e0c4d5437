// The module loader in a sandboxed state over a scratch asset root.
#include "Engine/Scripting/Require.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn;
using namespace Vorn::Scripts;
using ::testing::HasSubstr;

namespace {

// Runs the installed `require` on modules written into a scratch asset root. Each test gets its
// own folder, host and sandboxed state, writes its modules, then runs Lua that requires them and
// checks the values or the error text. The asset root and the mounted packages are shared by the
// whole process, so the fixture sets them up before a test and puts them back after it. Compiled
// modules come from a separate state with the plain libraries, because the sandbox removes
// `loadstring`.
std::string Bytecode(const std::string& source) {
    sol::state lua;
    lua.open_libraries(sol::lib::base, sol::lib::string);
    lua["src"] = source;
    return lua.script("return string.dump(loadstring(src))").get<std::string>();
}

struct Modules : ::testing::Test {
    Testing::TempDir root{"vorn-require"};
    fs::path savedRoot;
    // Declared before the state so that it is destroyed after it: the `require` closure holds a
    // bare pointer to this host.
    ModuleHost host;
    sol::state lua;

    void SetUp() override {
        savedRoot = Package::AssetRoot;
        Package::AssetRoot = root.Path();
        Package::Mounted().clear();
        // Relative, so it resolves against the asset root set above.
        host.scriptRoot = "Games/G/Scripts";
        host.sourcesOnly = true;
        // The order matters: OpenSandbox sets the global `require` to nil, so it would wipe out a
        // loader installed before it.
        OpenSandbox(lua);
        InstallRequire(lua, host);
    }
    void TearDown() override {
        Package::Mounted().clear();
        Package::AssetRoot = savedRoot;
    }
    void Write(const std::string& rel, const std::string& text) { Testing::WriteBytes(root / rel, text); }
    // Error messages print paths with forward slashes, hence the generic form.
    std::string Abs(const std::string& rel) { return (root / rel).generic_string(); }
    std::string Fails(const std::string& code) {
        auto r = lua.safe_script(code);
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_FALSE(r.valid()) << code;
        return r.error_text();
    }
};

TEST_F(Modules, LoadsOnceCachesAndNamesChunksByFile) {
    // The chunk receives the module name as `...`, which is how "ui.panel" gets into the result.
    Write("Games/G/Scripts/ui/panel.lua", "local name = ... return {name = name, n = 7}");
    // Returns nothing, so `require` yields true; x counts how often the chunk really ran.
    Write("Games/G/Scripts/quiet.lua", "x = (x or 0) + 1");
    Write("Games/G/Scripts/ui/broken.lua", "\nerror('broken here')");
    auto r = lua.safe_script(
        "local a = require('ui.panel') local b = require('ui.panel', 'ignored')\n"
        "return a == b, a.name, a.n, require('quiet'), require('quiet')");
    ASSERT_TRUE(r.valid()) << r.error_text();
    // Tables compare by identity, so this holds only if the second call returned the cached table.
    EXPECT_TRUE(r.get<bool>(0));
    EXPECT_EQ(r.get<std::string>(1), "ui.panel");
    EXPECT_EQ(r.get<int>(2), 7);
    EXPECT_TRUE(r.get<bool>(3));
    EXPECT_TRUE(r.get<bool>(4));
    EXPECT_EQ(lua.get<int>("x"), 1);
    // Four calls of `require` but two files looked for: cached results do not touch the disk.
    ASSERT_EQ(host.loadedFiles.size(), 2u);
    EXPECT_EQ(host.loadedFiles[0], fs::path("Games/G/Scripts/ui/panel.lua"));

    // The error keeps the module's position; the module stays marked as loading afterwards.
    EXPECT_EQ(Fails("require('ui.broken')"), "ui/broken.lua:2: broken here");
    EXPECT_THAT(Fails("require('ui.broken')"), HasSubstr("require loop: 'ui.broken' requires itself"));
}

TEST_F(Modules, SharedEngineModulesAreTheFallbackForVornNames) {
    Write("Engine/Scripts/vorn/widgets.lua", "return 'engine'");
    Write("Engine/Scripts/vorn/theme.lua", "return 'engine theme'");
    Write("Games/G/Scripts/vorn/theme.lua", "return 'game theme'");
    auto r = lua.safe_script("return require('vorn.widgets'), require('vorn.theme')");
    ASSERT_TRUE(r.valid()) << r.error_text();
    EXPECT_EQ(r.get<std::string>(0), "engine");
    EXPECT_EQ(r.get<std::string>(1), "game theme");
    // The engine's path is the first entry: the missing candidate in the game's folder left no
    // record before it.
    EXPECT_EQ(host.loadedFiles[0], fs::path("Engine/Scripts/vorn/widgets.lua"));
    // Other names never fall back.
    Write("Engine/Scripts/widgets.lua", "return 'x'");
    EXPECT_THAT(Fails("require('widgets')"), HasSubstr("widgets.lua: cannot read"));
}

TEST_F(Modules, RefusesBadNamesLoopsMissingFilesAndBytecode) {
    Write("Games/G/Scripts/a.lua", "local x = 1\nlocal again = require('a') return again");
    Write("Games/G/Scripts/compiled.lua", Bytecode("return 1"));
    Write("Games/G/Scripts/syntax.lua", "return +");
    const std::string nameError = "is not a module name (letters, digits, _ and dots for folders)";
    // A number is taken as its string: `require(5)` passes the name check as "5" and fails only
    // because 5.lua does not exist.
    struct Case {
        std::string code, message;
    } cases[] = {
        {"require('.a')", "require: '.a' " + nameError},
        {"require('a.')", "require: 'a.' " + nameError},
        {"require('a..b')", "require: 'a..b' " + nameError},
        {"require('a-b')", "require: 'a-b' " + nameError},
        {"require('')", "require: '' " + nameError},
        {"require({})", "bad argument #1 to 'require'"},
        {"require(5)", "5.lua: cannot read " + Abs("Games/G/Scripts/5.lua") + " (is it missing from the package?)"},
        {"require('a')", "a.lua:2: require loop: 'a' requires itself"},
        {"require('compiled')", "compiled.lua: cannot load bytecode; ship the sources"},
        {"require('syntax')", "syntax.lua:1:"},
    };
    for (const auto& c : cases) EXPECT_THAT(Fails(c.code), HasSubstr(c.message)) << c.code;
    EXPECT_EQ(Fails("require('.a')"), "require: '.a' " + nameError);  // no position in front

    host.sourcesOnly = false;
    // Without the host's own refusal, the chunk reaches Lua's loader in text mode and is rejected
    // there. Getting that far on a second `require` also shows that the earlier refusal left no
    // loading marker.
    EXPECT_EQ(Fails("require('compiled')"), "attempt to load a binary chunk (mode is 't')");
}

TEST_F(Modules, LinksOutOfTheScriptsFolderAreNotFollowed) {
    Write("elsewhere/secret.lua", "return 'secret'");
    // Nothing has been written below this folder yet, and creating a link needs its parent to
    // exist.
    fs::create_directories(root / "Games/G/Scripts");
    fs::create_symlink(root / "elsewhere/secret.lua", root / "Games/G/Scripts/secret.lua");
    // The message shows the link's own path, not the target it leads to.
    EXPECT_EQ(Fails("require('secret')"),
              "secret.lua: refused " + Abs("Games/G/Scripts/secret.lua") + " (the path leads outside its scripts folder)");
}

TEST_F(Modules, PackageHostsReadOnlyTheirPackage) {
    Testing::FakePackage pkg;
    pkg.entries = {{"compiled.lua", Bytecode("return 'from bytecode'")}, {"main.lua", "return 'from package'"}};
    Write("Games/G/Scripts.vorn", Testing::BuildPackage(pkg));
    Write("Games/G/Scripts/disk.lua", "return 'disk'");
    Package::MountFolder(root / "Games/G", {});
    ASSERT_EQ(Package::Mounted().size(), 1u);
    // Points into the mounted list, so it is taken only after mounting is done.
    host.package = &Package::Mounted().front();

    auto r = lua.safe_script("return require('main')");
    ASSERT_TRUE(r.valid()) << r.error_text();
    EXPECT_EQ(r.get<std::string>(), "from package");
    EXPECT_THAT(Fails("require('disk')"), HasSubstr("disk.lua: cannot read"));
    // Modules read from a package are not recorded, nor is the failed search for disk.lua, though
    // that file exists on disk.
    EXPECT_TRUE(host.loadedFiles.empty());
    // Bytecode only when the package matched its pin.
    EXPECT_THAT(Fails("require('compiled')"), HasSubstr("cannot load bytecode; ship the sources"));
    // Sets by hand the flag that a matching pin would give. The host sees it through its pointer,
    // and the bytecode then loads although sourcesOnly is still true.
    Package::Mounted().front().verified = true;
    r = lua.safe_script("return require('compiled')");
    ASSERT_TRUE(r.valid()) << r.error_text();
    EXPECT_EQ(r.get<std::string>(), "from bytecode");
}

TEST_F(Modules, RunawayModuleEndsWithTheBudgetMessage) {
    // The runaway loop sits one `require` deeper, so the budget error has to pass through two
    // loader calls.
    Write("Games/G/Scripts/main.lua", "local t = require('spin') return 1");
    Write("Games/G/Scripts/spin.lua", "while true do end");
    Write("Games/G/Scripts/fine.lua", "return 'fine'");
    sol::protected_function req = lua["require"];
    {
        InstructionBudget budget(lua, 200000);
        EXPECT_THAT(req("main").error_text(), HasSubstr(kBudgetMessage));
    }
    InstructionBudget budget(lua, 200000);
    // Uses a module the aborted call never reached, since one that failed while running stays
    // marked as loading.
    auto r = req("fine");
    ASSERT_TRUE(r.valid()) << r.error_text();
    EXPECT_EQ(r.get<std::string>(), "fine");
}

}  // namespace
