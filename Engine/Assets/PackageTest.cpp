/*
 * Checks the package reader against archives assembled in memory. Each test starts from Sample or
 * a variant, lets BuildPackage turn it into bytes with chosen fields overridden, writes them to a
 * temporary folder and opens or mounts the result. The mounting tests change the process-wide
 * Mounted list, and one sets AssetRoot as well, so they reset what they changed; otherwise a later
 * test would see their packages.
 */
#include "Engine/Assets/Package.h"

#include <gtest/gtest.h>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/Assets/Sha256.h"
#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using namespace Vorn::Package;
using Vorn::Testing::BuildPackage;
using Vorn::Testing::FakeEntry;
using Vorn::Testing::FakePackage;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

std::string OpenBytes(const std::string& bytes, Archive& archive, const PackagePin& pin = {}) {
    static TempDir dir("vorn-package");
    static int serial = 0;
    // A new name per call keeps one archive from overwriting the file an earlier one still has
    // open.
    archive.path = dir / ("p" + std::to_string(serial++) + ".vorn");
    // The default pin has an empty prefix and so matches nothing, which sends Open down the
    // unpinned path.
    archive.prefix = "P/";
    WriteBytes(archive.path, bytes);
    return archive.Open(pin);
}

std::string OpenResult(const std::string& bytes) {
    Archive archive;
    return OpenBytes(bytes, archive);
}

FakePackage Sample() {
    FakePackage pkg;
    // Tests rely on the positions: entry 0 is compressed, entry 1 stored, and the names are in
    // byte order, so swapping the first two breaks it.
    pkg.entries = {{"a.txt", std::string(1000, 'a'), true}, {"b.png", "PNGDATA"}, {"sub/c.lua", "return 1\n", true}};
    return pkg;
}

}  // namespace

TEST(Package, OpenRefusesDamagedHeadersAndTables) {
    auto with = [](auto change) {
        FakePackage pkg = Sample();
        change(pkg);
        return BuildPackage(pkg);
    };
    const std::string kCut = "its table is cut short";
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    // The expected text shows which check stopped the open. The sample's three names take 5, 5 and
    // 9 bytes, making a 115-byte table. Cut to 106 bytes, it holds all three fixed parts but
    // leaves 0 bytes for the last name. Cut to 40, it fails sooner, as three records need 96. The
    // oversized unpackedSize goes on entry 0 because stored entries skip that limit. Equal
    // neighbours open, since only a smaller name after a larger one is refused.
    const std::vector<Case> cases{
        {"ten bytes", std::string(10, 'V'), "not a .vorn archive"},
        {"bad magic", with([](FakePackage& p) { p.magic = "VORM"; }), "not a .vorn archive"},
        {"version 2", with([](FakePackage& p) { p.version = 2; }), "a newer .vorn (version 2) than this game reads"},
        {"version 0", with([](FakePackage& p) { p.version = 0; }), "a newer .vorn (version 0) than this game reads"},
        {"table past the end", with([](FakePackage& p) { p.tableOffset = 1u << 20; }), kCut},
        {"table size overflows", with([](FakePackage& p) { p.tableSize = ~uint64_t(0) - 8; }), kCut},
        {"count cannot fit", with([](FakePackage& p) { p.count = 0xFFFFFFFFu; }), kCut},
        {"table shorter than its records", with([](FakePackage& p) { p.tableSize = 40; }), kCut},
        {"name runs past the table", with([](FakePackage& p) { p.count = 3; p.tableSize = 3 * 32 + 10; }), kCut},
        {"names out of order", with([](FakePackage& p) { std::swap(p.entries[0], p.entries[1]); }), "its table is out of order"},
        {"entry past the end", with([](FakePackage& p) { p.entries[1].offset = 1u << 20; }), "an entry lies outside the file"},
        {"entry size overflows", with([](FakePackage& p) { p.entries[1].offset = ~uint64_t(0) - 4; }), "an entry lies outside the file"},
        {"huge stored size", with([](FakePackage& p) { p.entries[1].storedSize = uint64_t(1) << 62; }), "an entry lies outside the file"},
        {"huge unpacked size", with([](FakePackage& p) { p.entries[0].unpackedSize = uint64_t(1) << 40; }), "an entry is too large to unpack"},
        {"empty package", with([](FakePackage& p) { p.entries.clear(); }), ""},
        {"equal neighbours", with([](FakePackage& p) { p.entries[1].name = "a.txt"; }), ""},
        {"the sample", with([](FakePackage&) {}), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenResult(c.bytes), c.expected) << c.what;

    Archive missing;
    missing.path = "/nonexistent/x.vorn";
    EXPECT_EQ(missing.Open({}), "cannot open it");
}

TEST(Package, ReadsStoredAndCompressedEntries) {
    FakePackage pkg = Sample();
    // The t names sort after "sub/c.lua", so appending them keeps the table in order.
    pkg.entries.push_back({"t1.txt", "stored bytes", false, 99});                  // stored: size not compared
    // ZSTD_compress records the size in the frame, so 500 against 499 is caught before unpacking
    // starts.
    pkg.entries.push_back({"t2.txt", std::string(500, 'x'), true, 499});           // frame gives more
    pkg.entries.push_back({"t3.txt", std::string(500, 'y'), true, 501});           // frame gives fewer
    // The last field forces method 1 on raw text, and unpackedSize 18 is its true length, so only
    // the frame check can refuse it.
    pkg.entries.push_back({"t4.txt", "not a frame at all", false, 18, {}, {}, 1});  // garbage as zstd
    Archive archive;
    ASSERT_EQ(OpenBytes(BuildPackage(pkg), archive), "");
    ASSERT_EQ(archive.entries.size(), 7u);

    std::string out;
    ASSERT_TRUE(archive.Read(*archive.Find("a.txt"), out));
    EXPECT_EQ(out, std::string(1000, 'a'));
    ASSERT_TRUE(archive.Read(*archive.Find("sub/c.lua"), out));
    EXPECT_EQ(out, "return 1\n");
    ASSERT_TRUE(archive.Read(*archive.Find("t1.txt"), out));
    EXPECT_EQ(out, "stored bytes");
    EXPECT_FALSE(archive.Read(*archive.Find("t2.txt"), out));
    EXPECT_FALSE(archive.Read(*archive.Find("t3.txt"), out));
    EXPECT_FALSE(archive.Read(*archive.Find("t4.txt"), out));

    // "sub" and "a.tx" are beginnings of real names, where the search stops at a longer neighbour;
    // "zzz" runs off the end.
    EXPECT_EQ(archive.Find("sub"), nullptr);
    EXPECT_EQ(archive.Find("a.tx"), nullptr);
    EXPECT_EQ(archive.Find("zzz"), nullptr);
}

// Truncated and bit-flipped copies either fail to open or read without crashing.
TEST(Package, DamagedCopiesNeverCrash) {
    const std::string good = BuildPackage(Sample());
    size_t refused = 0;
    auto probe = [&](const std::string& bytes) {
        Archive archive;
        if (!OpenBytes(bytes, archive).empty()) {
            ++refused;
            return;
        }
        std::string out;
        for (const Entry& e : archive.entries) {
            // A compressed entry either reads to exactly its stated size or not at all.
            if (archive.Read(e, out) && e.method != 0) EXPECT_EQ(out.size(), e.unpackedSize) << e.name;
        }
    };
    // Every cut copy ends before its table does, so none of them opens.
    for (size_t length = 0; length < good.size(); length += 3) probe(good.substr(0, length));
    // Lengths 0, 3, 6 and so on give the size divided by 3, rounded up: a 10-byte package would be
    // cut at 0, 3, 6 and 9, and (10 + 2) / 3 is 4.
    EXPECT_EQ(refused, (good.size() + 2) / 3);
    // A step of 5 shares no factor with 8, so the flips reach each bit position, and no byte is
    // skipped. How many copies open is not checked, because a flip in padding, say, does no harm.
    for (size_t bit = 0; bit < good.size() * 8; bit += 5) {
        std::string copy = good;
        copy[bit / 8] ^= static_cast<char>(1 << (bit % 8));
        probe(copy);
    }
}

TEST(Package, PinnedPackageIsCheckedAndHeldInMemory) {
    TempDir dir;
    auto pinnedOpen = [&](const std::string& bytes, const std::string& digest) {
        Archive archive;
        archive.path = dir / "Scripts.vorn";
        archive.prefix = "Games/G/Scripts/";
        archive.hasLooseFolder = true;
        WriteBytes(archive.path, bytes);
        std::string result = archive.Open({archive.prefix, digest});
        return std::make_pair(result, std::move(archive));
    };

    FakePackage exact = Sample();
    // The limit itself is still accepted; the builder puts the padding before the table, so the
    // archive stays valid.
    exact.padTo = kMaxPinnedSize;
    const std::string exactBytes = BuildPackage(exact);
    ASSERT_EQ(exactBytes.size(), kMaxPinnedSize);
    auto [result, archive] = pinnedOpen(exactBytes, Vorn::Util::Sha256::Hex(exactBytes));
    ASSERT_EQ(result, "");
    EXPECT_TRUE(archive.verified);
    EXPECT_FALSE(archive.hasLooseFolder);
    fs::remove(archive.path);  // served from memory from now on
    std::string out;
    ASSERT_TRUE(archive.Read(*archive.Find("a.txt"), out));
    EXPECT_EQ(out, std::string(1000, 'a'));

    exact.padTo = kMaxPinnedSize + 1;
    const std::string tooBig = BuildPackage(exact);
    // The digest is right here, so the refusal comes from the size alone.
    EXPECT_EQ(pinnedOpen(tooBig, Vorn::Util::Sha256::Hex(tooBig)).first, "invalid script package size");
    EXPECT_EQ(pinnedOpen(std::string(31, 'x'), "").first, "invalid script package size");

    std::string changed = BuildPackage(Sample());
    const std::string digest = Vorn::Util::Sha256::Hex(changed);
    // Byte 40 lies past the 32-byte header and before the table, so both stay intact and the
    // digest alone gives the change away.
    changed[40] ^= 1;
    EXPECT_EQ(pinnedOpen(changed, digest).first, "script package does not match this build. Repair or reinstall the game");
}

TEST(Package, MountsRootAndGameFoldersLongestPrefixFirst) {
    TempDir root;
    const std::string pkg = BuildPackage(Sample());
    WriteBytes(root / "Shaders.vorn", pkg);
    WriteBytes(root / "Games/A/Scripts.vorn", pkg);
    WriteBytes(root / "Games/A/Deep/Nested.vorn", pkg);  // not searched recursively
    WriteBytes(root / "Games/Top.vorn", pkg);            // directly in Games: never mounted
    // A folder named like the package makes hasLooseFolder true for Scripts; Shaders has none.
    fs::create_directories(root / "Games/A/Scripts");
    AssetRoot = root.Path();

    MountGamePackages({});
    auto& list = Mounted();
    ASSERT_EQ(list.size(), 2u);
    // The root is scanned first, so Shaders was added first; sorting puts the 16-character prefix
    // ahead of the 8-character one.
    EXPECT_EQ(list[0].prefix, "Games/A/Scripts/");
    EXPECT_TRUE(list[0].hasLooseFolder);
    EXPECT_EQ(list[1].prefix, "Shaders/");
    EXPECT_FALSE(list[1].hasLooseFolder);

    // A pin: matches, mismatches, or names no package at all.
    const std::string digest = Vorn::Util::Sha256::Hex(pkg);
    MountGamePackages({"Games/A/Scripts/", digest});
    EXPECT_TRUE(Mounted()[0].verified);
    EXPECT_FALSE(Mounted()[0].hasLooseFolder);
    try {
        MountGamePackages({"Games/A/Scripts/", std::string(64, '0')});
        ADD_FAILURE() << "mismatch accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + (root / "Games/A/Scripts.vorn").string() +
                                             ": script package does not match this build. Repair or reinstall the game");
    }
    try {
        // The packages that exist mount unverified, and the check after the loop then finds none
        // that matched.
        MountGamePackages({"Games/B/Scripts/", digest});
        ADD_FAILURE() << "missing pinned package accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Missing script package. Repair or reinstall the game.");
    }

    // Four bytes cannot hold a header, and one unreadable package stops the whole mount.
    WriteBytes(root / "Games/A/Broken.vorn", "junk");
    EXPECT_THROW(MountGamePackages({}), std::runtime_error);
    fs::remove(root / "Games/A/Broken.vorn");

    // No Games folder: only the root's packages.
    fs::remove_all(root / "Games");
    MountGamePackages({});
    ASSERT_EQ(Mounted().size(), 1u);
    EXPECT_EQ(Mounted()[0].prefix, "Shaders/");
    Mounted().clear();
    AssetRoot.clear();
}

TEST(Package, MountFolderAddsOnceUnderAbsolutePrefixes) {
    TempDir project;
    WriteBytes(project / "Content.vorn", BuildPackage(Sample()));
    Mounted().clear();
    MountFolder(project / "missing", {});
    EXPECT_TRUE(Mounted().empty());
    // Both calls name one folder, and normalizing the path gives both the same prefix, so the
    // second adds nothing.
    MountFolder(project.Path() / "." / "", {});
    MountFolder(project.Path(), {});
    ASSERT_EQ(Mounted().size(), 1u);
    EXPECT_EQ(Mounted()[0].prefix, (fs::absolute(project.Path()).lexically_normal() / "Content").generic_string() + "/");
    Mounted().clear();
}
