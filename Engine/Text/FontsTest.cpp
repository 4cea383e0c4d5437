#include "Engine/Text/Fonts.h"

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <cstdlib>

using namespace Vorn;
namespace fs = std::filesystem;

namespace {

// Runs each test with its own registered folders and Windows folders in a scratch folder.
class FontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fonts::RegisteredFolders.clear();
        setenv("WINDIR", (dir.Path() / "Windows").c_str(), 1);
        setenv("LOCALAPPDATA", (dir.Path() / "Local").c_str(), 1);
    }
    void TearDown() override {
        Fonts::RegisteredFolders.clear();
        Package::AssetRoot.clear();
        unsetenv("WINDIR");
        unsetenv("LOCALAPPDATA");
    }
    void Touch(const fs::path& rel) { Testing::WriteBytes(dir / rel, "font"); }

    Testing::TempDir dir{"vorn-fonts"};
};

TEST_F(FontsTest, FoldersAreRegisteredThenWindowsThenUserThenSystem) {
    Fonts::RegisterFolder(dir / "a");
    Fonts::RegisterFolder(dir / "b");
    const auto folders = Fonts::FontFolders();
    ASSERT_GE(folders.size(), 6u);
    EXPECT_EQ(folders[0], dir / "b");  // registered last, searched first
    EXPECT_EQ(folders[1], dir / "a");
    EXPECT_EQ(folders[2], dir / "Windows" / "Fonts");
    EXPECT_EQ(folders[3], dir / "Local" / "Microsoft/Windows/Fonts");
    EXPECT_EQ(folders[4], fs::path("/usr/share/fonts"));
    EXPECT_EQ(folders[5], fs::path("/usr/local/share/fonts"));

    unsetenv("WINDIR");
    unsetenv("LOCALAPPDATA");
    const auto defaults = Fonts::FontFolders();
    EXPECT_EQ(defaults[2], fs::path("C:\\Windows") / "Fonts");
    EXPECT_EQ(defaults[3], fs::path("/usr/share/fonts"));  // no user folder without LOCALAPPDATA
}

// The version moves exactly when something the folder list is made from changes.
TEST_F(FontsTest, FolderListVersionFollowsEveryInputOfTheFolderList) {
    uint64_t version = Fonts::FolderListVersion();
    EXPECT_EQ(Fonts::FolderListVersion(), version);
    const std::vector<std::function<void()>> changes = {
        [&] { Fonts::RegisterFolder(dir / "a"); },
        [&] { Package::AssetRoot = dir / "Root"; },
        [&] { setenv("WINDIR", (dir.Path() / "Other").c_str(), 1); },
        [&] { unsetenv("LOCALAPPDATA"); },
        [&] { setenv("LOCALAPPDATA", "", 1); },
        [&] { Fonts::RegisteredFolders.clear(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const uint64_t next = Fonts::FolderListVersion();
        EXPECT_NE(next, version) << "change " << i;
        EXPECT_EQ(Fonts::FolderListVersion(), next) << "change " << i;
        version = next;
    }
}

TEST_F(FontsTest, TheAssetRootFontsFolderIsSearchedOnce) {
    Touch("Root/Fonts/seguisb.ttf");
    Package::AssetRoot = dir / "Root";
    EXPECT_EQ(Fonts::ResolveFont(Fonts::ArabicBold), dir / "Root/Fonts/seguisb.ttf");
    Fonts::RegisterFolder(dir / "Root/Fonts");
    const auto folders = Fonts::FontFolders();
    EXPECT_EQ(std::count(folders.begin(), folders.end(), dir / "Root/Fonts"), 1);
    EXPECT_EQ(folders[1], dir / "Windows" / "Fonts");
}

TEST_F(FontsTest, CandidateOrderDecidesAndTheFirstFolderWinsAName) {
    Touch("Assets/Fonts/NotoSans-Regular.ttf");
    Touch("Windows/Fonts/segoeui.ttf");
    Fonts::RegisterFolder(dir / "Assets/Fonts");
    EXPECT_EQ(Fonts::ResolveFont(Fonts::Regular), dir / "Windows/Fonts/segoeui.ttf");

    Touch("Assets/Fonts/segoeui.ttf");  // a copy in a registered folder wins over the Windows one
    Fonts::RegisterFolder(dir / "Other");  // the list changed, so the index is rebuilt
    EXPECT_EQ(Fonts::ResolveFont(Fonts::Regular), dir / "Assets/Fonts/segoeui.ttf");
    // The Arabic lists share "segoeui.ttf"; an unknown kind is the regular list.
    EXPECT_EQ(Fonts::ResolveFont(Fonts::ArabicRegular), dir / "Assets/Fonts/segoeui.ttf");
    EXPECT_EQ(Fonts::ResolveFont(42), dir / "Assets/Fonts/segoeui.ttf");
    EXPECT_EQ(Fonts::FallbackList(-1), Fonts::FallbackList(Fonts::Regular));
}

TEST_F(FontsTest, NamesMatchCaseSensitivelyAndDeepFilesAreNotIndexed) {
    Touch("Reg/SEGOEUI.TTF");
    Touch("Reg/1/2/3/4/seguisb.ttf");      // four levels below: found
    Touch("Reg/1/2/3/4/5/segoeui.ttf");    // five levels below: not found
    Fonts::RegisterFolder(dir / "Reg");
    EXPECT_EQ(Fonts::FindFontFile("SEGOEUI.TTF"), dir / "Reg/SEGOEUI.TTF");
    EXPECT_FALSE(Fonts::FindFontFile("segoeui.ttf"));
    EXPECT_EQ(Fonts::ResolveFont(Fonts::Bold), dir / "Reg/1/2/3/4/seguisb.ttf");
    EXPECT_FALSE(Fonts::FindFontFile("no-such-font.ttf"));
}

TEST_F(FontsTest, SystemFontsAreFoundThroughTheSystemFolders) {
    // The build machine carries DejaVu (fonts-dejavu-core), the last candidate of each list;
    // other installed fonts may come first. Whatever the machine holds, each kind resolves to
    // the first candidate found in the system folders.
    for (int kind : {Fonts::Regular, Fonts::Bold, Fonts::ArabicRegular, Fonts::ArabicBold}) {
        SCOPED_TRACE(kind);
        const auto resolved = Fonts::ResolveFont(kind);
        ASSERT_TRUE(resolved);
        EXPECT_TRUE(fs::is_regular_file(*resolved));
        std::optional<fs::path> first;
        for (const std::string& name : Fonts::FallbackList(kind))
            if ((first = Fonts::FindFontFile(name))) break;
        EXPECT_EQ(resolved, first);
    }
}

}  // namespace
