/*
 * Feeds hand-made list texts to BuildFileList::Parse and checks the fields, the exact error texts
 * and what the list still holds after a refusal. BuildLine and FileLine write well-formed lines
 * and ParseText runs the parser on them; a refusal is usually provoked by spoiling one part of an
 * otherwise good list, so the error can only come from that part. The path, id and tab helpers are
 * also called directly, and no file is read or written.
 */
#include <gtest/gtest.h>

#include "Games/Launcher/Library/BuildFileList.h"

using namespace Launcher;

namespace {

// Two valid hashes that differ, so a test can tell which line a file came from.
const std::string kHashA(64, 'a');
const std::string kHashB = std::string(63, '0') + "b";

// The size is passed as text so that a test can give one too large for any integer type.
std::string FileLine(const std::string& hash, const std::string& size, const std::string& path) {
    return "file\t" + hash + "\t" + size + "\t" + path + "\n";
}

// Writes exactly seven fields, the fewest Parse accepts. The space in the last one shows that only
// tabs separate fields.
std::string BuildLine(const std::string& id, const std::string& build, const std::string& program) {
    return "build\t" + id + "\t" + build + "\tf4\t" + program + "\tf6\tShown Name\n";
}

// The list is kept after a failure too, since Parse leaves in it what was read up to then.
struct Parsed {
    bool ok;
    std::string error;
    BuildFileList list;
};

Parsed ParseText(const std::string& text) {
    Parsed p;
    p.ok = BuildFileList::Parse(text, p.list, p.error);
    return p;
}

}  // namespace

TEST(BuildFileList, ReadsEveryField) {
    const std::string text = BuildLine("demo", "7", "bin/run") + FileLine(kHashA, "12", "bin/run") +
                             "comment line\n" + FileLine(kHashB, "18446744073709551616", "data/a b.txt");
    // The line between the two files begins with neither "build" nor "file", so it must be skipped
    // without an error.
    Parsed p = ParseText(text);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.list.gameId, "demo");
    EXPECT_EQ(p.list.build, 7);
    EXPECT_EQ(p.list.field4, "f4");
    EXPECT_EQ(p.list.program, "bin/run");
    EXPECT_EQ(p.list.field6, "f6");
    EXPECT_EQ(p.list.field7, "Shown Name");
    ASSERT_EQ(p.list.files.size(), 2u);
    EXPECT_EQ(p.list.files[0].sha256, kHashA);
    EXPECT_EQ(p.list.files[0].size, 12u);
    // The text is 2^64, one more than fits.
    EXPECT_EQ(p.list.files[1].size, UINT64_MAX);  // saturates
    EXPECT_EQ(p.list.files[1].path, "data/a b.txt");
    EXPECT_EQ(p.list.text, text);
}

TEST(BuildFileList, CrLfReadsLikeLf) {
    // The extra newline makes an empty line, which turns into a lone CR in the other version; both
    // must be skipped.
    const std::string lf = BuildLine("demo", "3", "run") + "\n" + FileLine(kHashA, "5", "run");
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += "\r\n";
        else crlf += c;
    }
    crlf += "\r\n";
    Parsed a = ParseText(lf), b = ParseText(crlf);
    ASSERT_TRUE(a.ok) << a.error;
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(a.list.program, b.list.program);
    // This field and the file's path come last on their lines, so a CR left in place would show up
    // in them.
    EXPECT_EQ(a.list.field7, b.list.field7);
    ASSERT_EQ(b.list.files.size(), 1u);
    EXPECT_EQ(b.list.files[0].path, "run");
    EXPECT_EQ(b.list.text, crlf);  // kept as sent
}

TEST(BuildFileList, BuildLines) {
    const std::string file = FileLine(kHashA, "1", "run");
    // Reading stops at the first character that is no digit, and numbers too large saturate. A
    // refused list still shows the number read: -3 is stored first and fails the check for at
    // least 1 afterwards.
    const struct {
        std::string build;
        bool ok;
        int32_t number;
    } cases[] = {
        {"12abc", true, 12}, {"  +4", true, 4}, {"99999999999", true, 2147483647},
        {"0", false, 0},     {"-3", false, -3}, {"abc", false, 0},
    };
    for (const auto& c : cases) {
        Parsed p = ParseText(BuildLine("demo", c.build, "run") + file);
        EXPECT_EQ(p.ok, c.ok) << c.build;
        EXPECT_EQ(p.list.build, c.number) << c.build;
        if (!c.ok) EXPECT_EQ(p.error, "the build's file list is not readable") << c.build;
    }

    // A six-field build line is ignored; a later complete one wins.
    EXPECT_EQ(ParseText("build\tdemo\t2\tx\trun\ty\n" + file).error, "the build's file list is not readable");
    // The file line stands between the two build lines and is kept, as a later build line replaces
    // only the build's own fields.
    Parsed later = ParseText(BuildLine("first", "1", "run") + file + BuildLine("second", "9", "run"));
    ASSERT_TRUE(later.ok) << later.error;
    EXPECT_EQ(later.list.gameId, "second");
    EXPECT_EQ(later.list.build, 9);

    // In turn: no text, no build line, no file line, a capital in the id, a leading '-', and an id
    // of 33 bytes. All of them fail in the one check after the last line, hence the same message.
    for (const std::string& text : {std::string(), file, BuildLine("demo", "1", "run"), BuildLine("Demo", "1", "run") + file,
                                    BuildLine("-demo", "1", "run") + file, BuildLine(std::string(33, 'a'), "1", "run") + file})
        EXPECT_EQ(ParseText(text).error, "the build's file list is not readable") << text;
}

TEST(BuildFileList, RefusesUnsafePathsAndHashes) {
    // This much is a good list, so any refusal comes from the line added to it.
    const std::string head = BuildLine("demo", "1", "run") + FileLine(kHashA, "1", "run");
    const std::string bad[] = {"a\\b", "c:x", "/a", "a/", "a//b", "./a", "a/../b", "a./b", "a /b", "..",
                               std::string(301, 'p'), ""};
    for (const auto& path : bad) {
        Parsed p = ParseText(head + FileLine(kHashB, "1", path));
        EXPECT_FALSE(p.ok) << path;
        EXPECT_EQ(p.error, "the build lists a file it may not: " + path);
        // Asked directly as well, which shows that the path was refused and not the hash beside
        // it.
        EXPECT_FALSE(IsSafeBuildPath(path)) << path;
    }
    // Dots and spaces inside a part are fine, and 300 bytes is the longest path allowed: "x/" and
    // 298 more just fit.
    for (const std::string path : {std::string("a.b/c d.txt"), std::string(300, 'p'), std::string("x/") + std::string(298, 'q')}) {
        Parsed p = ParseText(head + FileLine(kHashB, "1", path));
        EXPECT_TRUE(p.ok) << path << ": " << p.error;
    }

    // Hashes name cache files and server paths: only 64 lower-case hex digits pass.
    const std::string hashes[] = {std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A'),
                                  std::string(60, 'a') + "xyz0", "../../../../../../../../../../../../../../../../../../../../../.."};
    // The path is good each time, so only the hash can be at fault. The one ending in "xyz0" has
    // the right length but letters past f.
    for (const auto& hash : hashes) {
        Parsed p = ParseText(head + FileLine(hash, "1", "data.bin"));
        EXPECT_EQ(p.error, "the build lists a file it may not: data.bin") << hash;
    }
}

TEST(BuildFileList, DuplicatesAndProgram) {
    // The message names the second spelling, the one that was refused, while the first stays in
    // the list.
    Parsed twice = ParseText(BuildLine("demo", "1", "Bin/Game.exe") + FileLine(kHashA, "1", "Bin/Game.exe") +
                       FileLine(kHashB, "1", "bin/game.exe"));
    EXPECT_EQ(twice.error, "the build lists bin/game.exe twice");
    ASSERT_EQ(twice.list.files.size(), 1u);  // what was read before the problem

    // The program must match a listed path in case too, though duplicates are found without regard
    // to it.
    EXPECT_EQ(ParseText(BuildLine("demo", "1", "bin/game.exe") + FileLine(kHashA, "1", "Bin/Game.exe")).error,
              "the build does not hold its program");
    EXPECT_EQ(ParseText(BuildLine("demo", "1", "../run") + FileLine(kHashA, "1", "run")).error,
              "the build does not hold its program");
    // Two files may share a hash.
    EXPECT_TRUE(ParseText(BuildLine("demo", "1", "a") + FileLine(kHashA, "1", "a") + FileLine(kHashA, "1", "b")).ok);
}

TEST(BuildFileList, SplitTabsAndGameIds) {
    EXPECT_EQ(SplitTabs("a\t\tb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitTabs(""), (std::vector<std::string>{""}));
    // A CR goes wherever it stands, and a tab at the end still opens one more, empty field.
    EXPECT_EQ(SplitTabs("a\r\t\rb\t"), (std::vector<std::string>{"a", "b", ""}));
    for (const char* id : {"a", "tamsek", "x-1", "0"}) EXPECT_TRUE(IsGameId(id)) << id;
    for (const char* id : {"", "-x", "Alpha", "a_b", "a/b", ".."}) EXPECT_FALSE(IsGameId(id)) << id;
    // 32 bytes is the longest id allowed; one more is refused.
    EXPECT_TRUE(IsGameId(std::string(32, 'z')));
    EXPECT_FALSE(IsGameId(std::string(33, 'z')));
}
