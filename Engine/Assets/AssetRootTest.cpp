/*
 * Exercises root detection, path lookup and listing against real folders and small packages built
 * on the spot. The usual order is to set AssetRoot, write packages and loose files, mount, then
 * query, because mounting records whether a loose folder stands beside a package. The working
 * folder, AssetRoot and the mounted list are shared by the whole process, so tests that touch them
 * hold a Scope. Expectations cover both which source wins and what must stay out of reach.
 */
#include "Engine/Assets/AssetRoot.h"

#include <gtest/gtest.h>

#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn::Package;
using Vorn::Testing::BuildPackage;
using Vorn::Testing::FakePackage;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

// Restores the working folder, the asset root and the mounted list.
struct Scope {
    fs::path cwd = fs::current_path();
    ~Scope() {
        fs::current_path(cwd);
        // AssetRoot and the mounted list are emptied rather than put back to earlier values, so
        // nothing mounted here carries over to the next test.
        AssetRoot.clear();
        Mounted().clear();
    }
};

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Empty text means nothing was thrown, so comparing with an expected message also fails when
    // the call succeeds.
    return {};
}

}  // namespace

TEST(AssetRoot, RecognisesRootsByTheirFolders) {
    TempDir dir;
    struct Case {
        std::vector<std::string> folders, files;
        bool root;
    };
    // The true cases each pair one form of the shaders with one kind of content; "Games" or
    // "Shaders" alone is not enough.
    const std::vector<Case> cases{
        {{"Shaders", "Games"}, {}, true},
        {{}, {"Shaders.vorn", "game.cfg"}, true},
        {{"Shaders", "Studio"}, {}, true},
        {{"Shaders"}, {"project.lua"}, true},
        {{"Games"}, {}, false},
        {{"Shaders"}, {}, false},
        {{"Games", "Shaders.vorn"}, {}, false},  // a folder named Shaders.vorn is not the package
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path folder = dir / std::to_string(n++);
        fs::create_directories(folder);
        for (auto& f : c.folders) fs::create_directories(folder / f);
        for (auto& f : c.files) WriteBytes(folder / f, "x");
        // n has already moved on, so a failure in folder "0" prints 1.
        EXPECT_EQ(IsAssetRoot(folder), c.root) << n;
    }
}

TEST(AssetRoot, FindsTheRootFromOptionWorkingFolderOrExecutable) {
    Scope scope;
    TempDir dir;
    const fs::path root = dir / "game";
    fs::create_directories(root / "Shaders");
    fs::create_directories(root / "Games");
    fs::create_directories(root / "bin");
    fs::create_directories(dir / "elsewhere/deeper");
    const fs::path exe = root / "bin/vorn";

    // A working folder with no root above it, so the first lookup can succeed only through the
    // executable's path.
    fs::current_path(dir / "elsewhere/deeper");
    EXPECT_EQ(FindAssetRoot({}, exe), root);  // the walk up from the executable's folder
    EXPECT_EQ(FindAssetRoot(root, dir / "elsewhere/vorn"), root);
    // The executable would lead to a valid root, but a wrong option has to fail rather than fall
    // back to it.
    EXPECT_EQ(ErrorOf([&] { FindAssetRoot(dir / "elsewhere", exe); }),
              "Asset root must contain Shaders and Games: " + (dir / "elsewhere").string());
    EXPECT_EQ(ErrorOf([&] { FindAssetRoot({}, dir / "elsewhere/vorn"); }),
              "Cannot locate assets. Use --asset-root <project directory>.");

    fs::current_path(root / "Games");  // the working folder's parents come before the executable's
    EXPECT_EQ(FindAssetRoot({}, dir / "elsewhere/vorn"), root);
    // FindAssetRoot passes the option through fs::absolute and does not normalise it, so the
    // expected value is made with the same call.
    EXPECT_EQ(FindAssetRoot("..", dir / "elsewhere/vorn"), fs::absolute(".."));

    // Resources beside the executable's folder comes first.
    fs::create_directories(dir / "Resources/Shaders");
    // Created last because the lookups above with "elsewhere/vorn" would have found it. The
    // working folder is still inside root, so this result also shows that Resources goes ahead of
    // it.
    WriteBytes(dir / "Resources/game.cfg", "game=x");
    EXPECT_EQ(FindAssetRoot({}, dir / "elsewhere/vorn"), dir / "Resources");
}

TEST(AssetRoot, PackagesFirstUnlessALooseFolderHoldsTheFile) {
    Scope scope;
    TempDir dir;
    AssetRoot = dir.Path();
    FakePackage scripts;
    scripts.entries = {{"both.lua", "packed both"}, {"only.lua", "packed only", true}, {"sub/b.lua", "packed b"}};
    WriteBytes(dir / "Games/T/Scripts.vorn", BuildPackage(scripts));
    // both.lua exists in both places with different text, which shows the source that served it;
    // only.lua and a.lua exist in one place each.
    WriteBytes(dir / "Games/T/Scripts/both.lua", "loose both");
    WriteBytes(dir / "Games/T/Scripts/a.lua", "loose a");
    WriteBytes(dir / "Games/T/Scripts/empty.lua", "");
    FakePackage shaders;
    shaders.entries = {{"x.vert", "packed vert"}};
    WriteBytes(dir / "Shaders.vorn", BuildPackage(shaders));
    WriteBytes(dir / "Shaders/x.vert", "loose vert");
    // Mounted after the loose folders are written, so both packages give way to loose files of the
    // same name.
    MountGamePackages({});

    struct Case {
        fs::path path;
        std::optional<std::string> content;
    };
    const std::vector<Case> cases{
        {"Games/T/Scripts/both.lua", "loose both"},
        {"Games/T/Scripts/only.lua", "packed only"},
        {dir / "Games/T/Scripts/only.lua", "packed only"},
        {"Games/T/Scripts/./sub/../only.lua", "packed only"},
        {"Games/T/Scripts/empty.lua", ""},
        {"Games/T/Scripts/none.lua", std::nullopt},
        {"Games/T/Scripts", std::nullopt},  // a folder is not a file
        {"Shaders/x.vert", "loose vert"},
        {"../outside.txt", std::nullopt},
        {"Games/../../outside.txt", std::nullopt},
    };
    // The file really exists next to the root, so the two outside cases fail because the path is
    // refused, not because nothing is there.
    WriteBytes(dir.Path().parent_path() / "outside.txt", "outside");
    for (const Case& c : cases) {
        EXPECT_EQ(ReadFileOptional(c.path), c.content) << c.path;
        // Exists has to agree with reading. An empty file counts as present: its content is "",
        // which differs from nullopt.
        EXPECT_EQ(Exists(c.path), c.content.has_value()) << c.path;
    }
    fs::remove(dir.Path().parent_path() / "outside.txt");
    EXPECT_EQ(EntryName("../x"), "");
    EXPECT_EQ(EntryName(dir / "Games/T/x"), "Games/T/x");
    // Lexical cleaning alone gives "Games/T/x"; the file need not exist.
    EXPECT_EQ(AssetPath("Games/./T/../T/x"), dir / "Games/T/x");

    // Without the loose folder at mount time the package always wins.
    fs::remove_all(dir / "Games/T/Scripts");
    MountGamePackages({});
    // Written after mounting, so the package does not know of a loose folder and keeps serving its
    // own copy.
    WriteBytes(dir / "Games/T/Scripts/both.lua", "loose both");
    EXPECT_EQ(ReadFileOptional("Games/T/Scripts/both.lua"), "packed both");
}

TEST(AssetRoot, ListFilesMergesDiskAndPackages) {
    Scope scope;
    TempDir dir;
    AssetRoot = dir.Path();
    FakePackage scripts;
    scripts.entries = {{"a.lua", "p"}, {"p.lua", "p"}, {"sub/b.lua", "p"}};
    WriteBytes(dir / "Games/T/Scripts.vorn", BuildPackage(scripts));
    WriteBytes(dir / "Games/T/Scripts/a.lua", "l");
    WriteBytes(dir / "Games/T/Scripts/sub/b.lua", "l");
    WriteBytes(dir / "Games/T/Scripts/sub/c.lua", "l");
    MountGamePackages({});

    using V = std::vector<std::string>;
    // a.lua is both on disk and in the package but is listed once; p.lua comes from the package
    // only, and everything in sub is left out.
    EXPECT_EQ(ListFiles("Games/T/Scripts", false), (V{"a.lua", "p.lua"}));
    EXPECT_EQ(ListFiles("Games/T/Scripts/", true), (V{"a.lua", "p.lua", "sub/b.lua", "sub/c.lua"}));
    // Names are relative to the folder asked for, so "sub/" is gone, and an absolute folder inside
    // the root finds packed entries as well.
    EXPECT_EQ(ListFiles(dir / "Games/T/Scripts/sub", true), (V{"b.lua", "c.lua"}));
    EXPECT_EQ(ListFiles("Games/T/None", true), V{});
    // The parent folder does exist on disk, yet it is not walked, and no package is mounted under
    // its absolute path.
    EXPECT_EQ(ListFiles("..", true), V{});
}

// Outside the root only a package mounted from a folder (absolute prefix) serves a relative path.
TEST(AssetRoot, PathsLeavingTheRootReachOnlyAbsolutelyMountedPackages) {
    Scope scope;
    TempDir dir;
    AssetRoot = dir / "root";
    WriteBytes(dir / "root/Shaders/x", "x");
    WriteBytes(dir / "outside.txt", "loose outside");
    WriteBytes(dir / "project/notes.txt", "loose project");
    FakePackage content;
    content.entries = {{"a.txt", "packed a"}};
    WriteBytes(dir / "project/Content.vorn", BuildPackage(content));
    // Mounting by folder gives the package an absolute prefix ending in "project/Content/". A path
    // such as "../project/Content/a.txt" has no entry name, but its absolute form matches that
    // prefix.
    MountFolder(dir / "project", {});

    EXPECT_EQ(ReadFileOptional("../outside.txt"), std::nullopt);
    EXPECT_FALSE(Exists("../outside.txt"));
    EXPECT_EQ(ReadFileOptional("../project/notes.txt"), std::nullopt);
    EXPECT_EQ(ReadFileOptional("../project/Content/a.txt"), "packed a");
    EXPECT_TRUE(Exists("../project/Content/a.txt"));
    EXPECT_EQ(ReadFileOptional(dir / "outside.txt"), "loose outside");  // absolute paths are the caller's choice
    // The loose notes.txt is withheld, and the packed file appears here as "Content/a.txt", which
    // a listing without recursion drops.
    EXPECT_EQ(ListFiles("../project", false), std::vector<std::string>{});
    EXPECT_EQ(ListFiles("../project/Content", false), std::vector<std::string>{"a.txt"});
}

// Overlapping prefixes: the longer one is asked first, and a name it lacks falls through to the shorter.
TEST(AssetRoot, LongerPrefixFirstThenTheShorter) {
    Scope scope;
    TempDir dir;
    AssetRoot = dir.Path();
    FakePackage outer;
    // This package's prefix is "Games/", so its entries spell out the rest of the path that the
    // inner package has in its prefix.
    outer.entries = {{"A/Scripts/x.lua", "outer x"}, {"A/Scripts/y.lua", "outer y"}};
    WriteBytes(dir / "Games.vorn", BuildPackage(outer));
    FakePackage inner;
    inner.entries = {{"x.lua", "inner x"}};
    WriteBytes(dir / "Games/A/Scripts.vorn", BuildPackage(inner));
    MountGamePackages({});

    EXPECT_EQ(ReadFileOptional("Games/A/Scripts/x.lua"), "inner x");
    // The inner package matches the prefix but has no y.lua, so the search goes on and asks the
    // outer one for "A/Scripts/y.lua".
    EXPECT_EQ(ReadFileOptional("Games/A/Scripts/y.lua"), "outer y");
    // Both packages contribute to a listing, and x.lua, which they share, appears once.
    EXPECT_EQ(ListFiles("Games/A/Scripts", false), (std::vector<std::string>{"x.lua", "y.lua"}));
}
