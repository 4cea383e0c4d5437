// The warm-up's record and the shader cache it stands for, on folders laid out as Mesa lays
// its cache out (a file an entry in a folder of two hex digits, written under a temporary name
// and renamed).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Session/WarmRecord.h"

namespace fs = std::filesystem;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

using namespace Veyl;

// The parser keeps this as it stands, up to the line end; the fields and the empty ones among them
// are not looked into.
const std::string kLine = "Mesa/X.org|llvmpipe|4.5|123.4.5|Games/Veyl|/tmp/cache||||/home|320|180|2|0|2|3|1|1|2048";

TEST(WarmRecord, ReadsBackWhatItWrites) {
    // One path from each of the three layouts. The size of 0 is a valid one, and the comparison
    // below covers path, size and order.
    const std::vector<CacheFile> files = {{"mesa_shader_cache/8c/cba6b888566fd658bb5c34846105e43eb2d56f", 13603},
                                          {"mesa_shader_cache_db/part0/mesa_cache.db", 0},
                                          {"mesa_shader_cache_sf/0123abcd/foz_cache_idx.foz", 77}};
    std::string line;
    std::vector<CacheFile> read;
    ASSERT_TRUE(ParseWarmRecord(FormatWarmRecord(kLine, files), line, read));
    EXPECT_EQ(line, kLine);
    EXPECT_EQ(read, files);
    // A record of a line alone (as the build before wrote them) names no cache file: it is read,
    // and holds for no cache.
    ASSERT_TRUE(ParseWarmRecord(kLine + "\n", line, read));
    EXPECT_EQ(line, kLine);
    // read still held the three files from above, so this also shows that a good parse replaces
    // the old list.
    EXPECT_TRUE(read.empty());
    // The empty list is refused before the folder is looked at, whatever /tmp holds.
    EXPECT_FALSE(CacheHolds("/tmp", read));
}

TEST(WarmRecord, RefusesWhatIsNoRecord) {
    const std::string many = [] {
        std::string text = kLine + "\n";
        // The <= makes 513 entries, one over the limit. Each is well formed, so the count alone is
        // the reason for refusal.
        for (size_t i = 0; i <= kMaxRecordFiles; ++i) text += "1 mesa_shader_cache/00/" + std::to_string(i) + "\n";
        return text;
    }();
    struct Case {
        const char* name;
        std::string text;
    };
    // From the third case on the first line is sound, so what follows it causes the refusal. "1x2"
    // stops the number at x, the second of two spaces becomes part of the path, and
    // "mesa_shader_cache/a/b/c/d" has five names where four are allowed.
    const Case cases[] = {
        {"empty", ""},
        {"no line end", kLine},
        {"entry without its line end", kLine + "\n12 mesa_shader_cache/ab/cd"},
        {"no size", kLine + "\nmesa_shader_cache/ab/cd\n"},
        {"size not a number", kLine + "\n1x2 mesa_shader_cache/ab/cd\n"},
        {"negative size", kLine + "\n-5 mesa_shader_cache/ab/cd\n"},
        {"size too large", kLine + "\n99999999999999999999999 mesa_shader_cache/ab/cd\n"},
        {"two spaces", kLine + "\n12  mesa_shader_cache/ab/cd\n"},
        {"leading space", kLine + "\n 12 mesa_shader_cache/ab/cd\n"},
        {"absolute path", kLine + "\n12 /etc/passwd\n"},
        {"up and out", kLine + "\n12 mesa_shader_cache/../../etc/passwd\n"},
        {"dot name", kLine + "\n12 mesa_shader_cache/./cd\n"},
        {"empty name", kLine + "\n12 mesa_shader_cache//cd\n"},
        {"trailing slash", kLine + "\n12 mesa_shader_cache/ab/\n"},
        {"outside Mesa's folders", kLine + "\n12 fontconfig/ab\n"},
        {"the folder itself", kLine + "\n12 mesa_shader_cache\n"},
        {"too deep", kLine + "\n12 mesa_shader_cache/a/b/c/d\n"},
        {"a space in a name", kLine + "\n12 mesa_shader_cache/a b\n"},
        {"a control character", kLine + "\n12 mesa_shader_cache/a\tb\n"},
        {"more files than a record names", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results start out filled, so that a parser returning false without clearing them
        // would fail here.
        std::string line = "kept?";
        std::vector<CacheFile> files = {{"x", 1}};
        EXPECT_FALSE(ParseWarmRecord(c.text, line, files));
        EXPECT_TRUE(line.empty());
        EXPECT_TRUE(files.empty());
    }
}

TEST(WarmRecord, HoldsWhileTheCacheHoldsEveryFile) {
    TempDir dir("veyl-warm-record");
    const fs::path cache = dir.Path();
    // The sizes are those of the bytes reset writes: 6 for "abcdef" and 3 for "xyz".
    const std::vector<CacheFile> files = {{"mesa_shader_cache/05/275b1051", 6}, {"mesa_shader_cache/0d/bf2162e3", 3}};
    const auto reset = [&] {
        // The whole folder goes first, so that a link, a folder or an extra entry left by one case
        // cannot reach the next.
        fs::remove_all(cache / "mesa_shader_cache");
        WriteBytes(cache / "mesa_shader_cache/05/275b1051", "abcdef");
        WriteBytes(cache / "mesa_shader_cache/0d/bf2162e3", "xyz");
    };
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool holds;
    };
    // Only a file that is missing, shorter or no longer regular breaks the record: growing from 3
    // bytes to 4 holds, while cutting from 6 to 2 does not.
    const Case cases[] = {
        {"as written", [] {}, true},
        {"other entries added", [&] { WriteBytes(cache / "mesa_shader_cache/ff/00", "new"); }, true},
        {"grown (a database file other programs added to)",
         [&] { WriteBytes(cache / "mesa_shader_cache/0d/bf2162e3", "xyzw"); }, true},
        {"one entry evicted", [&] { fs::remove(cache / "mesa_shader_cache/0d/bf2162e3"); }, false},
        {"emptied", [&] { fs::remove_all(cache / "mesa_shader_cache"); }, false},
        {"emptied, folder kept",
         [&] {
             fs::remove_all(cache / "mesa_shader_cache");
             fs::create_directories(cache / "mesa_shader_cache");
         },
         false},
        {"cut short", [&] { fs::resize_file(cache / "mesa_shader_cache/05/275b1051", 2); }, false},
        {"a folder in its place",
         [&] {
             fs::remove(cache / "mesa_shader_cache/05/275b1051");
             fs::create_directories(cache / "mesa_shader_cache/05/275b1051");
         },
         false},
        {"a link in its place",
         [&] {
             // The target has the same 6 bytes, so a check that followed the link would find the
             // right size and wrongly hold.
             WriteBytes(cache / "elsewhere", "abcdef");
             fs::remove(cache / "mesa_shader_cache/05/275b1051");
             fs::create_symlink(cache / "elsewhere", cache / "mesa_shader_cache/05/275b1051");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.edit();
        EXPECT_EQ(CacheHolds(cache, files), c.holds);
    }
    // Puts the files back after the last case, so the refusals below come from the arguments and
    // not from the disk.
    reset();
    EXPECT_FALSE(CacheHolds(cache, {})) << "a record naming no file stands for no cache";
    EXPECT_FALSE(CacheHolds("", files)) << "no cache folder";
    // This path leads to a file that exists with the right size; it is refused for the ".." in it.
    EXPECT_FALSE(CacheHolds(cache, {{"mesa_shader_cache/../mesa_shader_cache/05/275b1051", 6}}));
}

// Mesa's folder rules: its own variables first, then the XDG cache folder, then the home's.
TEST(WarmRecord, DriverCacheFolderFollowsMesasRules) {
    const char* names[] = {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME"};
    // The variables belong to the whole process, so they are put back at the end. The optional
    // keeps an unset variable apart from one set to nothing.
    std::vector<std::optional<std::string>> kept;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        kept.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    struct Case {
        const char *shader, *glsl, *xdg, *expected;
    };
    // nullptr stands for unset and "" for set but empty; both let the next variable decide. The
    // expected folder is the value itself, without Mesa's own folder name.
    const Case cases[] = {
        {"/a", "/b", "/c", "/a"},
        {nullptr, "/b", "/c", "/b"},
        {"", "/b", "/c", "/b"},
        {nullptr, nullptr, "/c", "/c"},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.shader, c.glsl, c.xdg};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
        EXPECT_EQ(DriverCacheFolder(), fs::path(c.expected));
    }
    for (const char* name : names) unsetenv(name);
    const fs::path home = DriverCacheFolder();
    // With all three unset the home folder decides. It differs between machines, so only the last
    // name is checked.
    EXPECT_EQ(home.filename(), ".cache");
    for (int i = 0; i < 3; ++i) {
        if (kept[size_t(i)]) setenv(names[i], kept[size_t(i)]->c_str(), 1);
        else unsetenv(names[i]);
    }
}

// Written as Mesa writes an entry: into a temporary file, renamed into place.
void WriteEntry(const fs::path& file, const std::string& bytes) {
    WriteBytes(file.string() + ".tmp", bytes);
    // The final name reaches the watch only through this rename. The temporary name is seen as
    // well, but is gone by the time Used looks at sizes.
    fs::rename(file.string() + ".tmp", file);
}

// Opens without writing, so of the events watched for only IN_OPEN is raised, as when the driver
// reads an entry back.
void ReadEntry(const fs::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char c = 0;
    EXPECT_EQ(read(fd, &c, 1), 1);
    close(fd);
}

TEST(WarmRecord, WatchSeesTheFilesTheWarmUpUses) {
    TempDir dir("veyl-warm-watch");
    const fs::path cache = dir.Path();
    // These exist before Start, so writing them raises no event, and the untouched ones must stay
    // out of the result.
    WriteBytes(cache / "mesa_shader_cache/05/read", "read back");
    WriteBytes(cache / "mesa_shader_cache/05/untouched", "never opened");
    WriteBytes(cache / "mesa_shader_cache/0d/untouched", "never opened");
    WriteBytes(cache / "other/ignored", "not the driver's");

    CacheWatch watch;
    watch.Start(cache);
    ASSERT_TRUE(watch.Watching());
    ReadEntry(cache / "mesa_shader_cache/05/read");
    WriteEntry(cache / "mesa_shader_cache/0d/added", "a new entry");
    watch.Poll();
    // A folder made meanwhile, and an entry in it before the watch can have seen the folder.
    fs::create_directories(cache / "mesa_shader_cache/ee");
    // The watch on ee is set only when Poll handles the folder's creation, so this write raises no
    // event for it. Used finds the file by listing the folders made meanwhile.
    WriteEntry(cache / "mesa_shader_cache/ee/first", "1234");
    watch.Poll();
    // Seen by the new watch and found again by the listing; the set in Used keeps it once.
    WriteEntry(cache / "mesa_shader_cache/ee/second", "12345");
    WriteBytes(cache / "other/written", "not the driver's");
    const std::vector<CacheFile> used = watch.Used();
    // In path order, as Used walks a sorted set, with the sizes of the bytes written: "read back"
    // is 9 long, "a new entry" 11.
    const std::vector<CacheFile> expected = {{"mesa_shader_cache/05/read", 9},
                                             {"mesa_shader_cache/0d/added", 11},
                                             {"mesa_shader_cache/ee/first", 4},
                                             {"mesa_shader_cache/ee/second", 5}};
    EXPECT_EQ(used, expected);
    EXPECT_TRUE(CacheHolds(cache, used));

    // A warm-up that used no file it could see (a layout that holds its files open): the whole
    // cache stands for it.
    watch.Start(cache);
    // Start dropped the earlier events and nothing was opened since, so the whole cache is
    // returned: two files each in 05, 0d and ee. The files under other are outside Mesa's folders.
    const std::vector<CacheFile> all = watch.Used();
    EXPECT_EQ(all.size(), 6u);

    // Too many files to name: a listing that stops past the limit, and nothing to record.
    for (size_t i = 0; i < kMaxRecordFiles; ++i) WriteBytes(cache / "mesa_shader_cache/aa" / std::to_string(i), "x");
    // There are 518 files now, 512 new and 6 from before, but the listing ends at 513. With a
    // limit of 3 it ends at 4.
    EXPECT_EQ(ListCache(cache, kMaxRecordFiles).size(), kMaxRecordFiles + 1);
    EXPECT_EQ(ListCache(cache, 3).size(), 4u);
    // Starting again discards the events of writing those files; otherwise Used would return the
    // ones it had seen instead of trying the full listing.
    watch.Start(cache);
    EXPECT_TRUE(watch.Used().empty());
    watch.Stop();
    EXPECT_FALSE(watch.Watching());

    // A missing cache folder: nothing seen, nothing to record.
    CacheWatch none;
    // No watch can be set below a folder that does not exist, and the fallback listing finds
    // nothing either, so Used stays empty without an error.
    none.Start(cache / "no-such-folder");
    EXPECT_TRUE(none.Used().empty());
}

}  // namespace
