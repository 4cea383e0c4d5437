/*
 * Checks the Sha256 class against known digests and, for random data, against the sha256sum
 * program, which must therefore be installed. The parameterised suite runs its cases once for each
 * setting of a static switch on the class, and puts the switch back after each case so that later
 * tests do not inherit it. Random input comes from fixed seeds, so every run hashes the same
 * bytes.
 */
#include "Engine/Assets/Sha256.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Engine/Testing/TestSupport.h"

using Vorn::Util::Sha256;

namespace {

struct Vector {
    std::string message;
    std::string digest;
};

const std::vector<Vector>& StandardVectors() {
    static const std::vector<Vector> vectors{
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return vectors;
}

// The piece must be at least 1, or the loop would not advance. An empty message makes no Update
// call, so its digest comes from the padding alone.
std::string HexInPieces(const std::string& message, size_t piece) {
    Sha256 sha;
    for (size_t at = 0; at < message.size(); at += piece) sha.Update(message.data() + at, std::min(piece, message.size() - at));
    return sha.FinishHex();
}

// Runs every case on the CPU's best path and on the portable one.
class Sha256Paths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Sha256::ForcePortable(GetParam()); }
    void TearDown() override { Sha256::ForcePortable(false); }
};

}  // namespace

TEST_P(Sha256Paths, StandardVectorsWhateverThePieceSizes) {
    for (const Vector& v : StandardVectors()) {
        for (size_t piece : {size_t(1), size_t(3), size_t(55), size_t(63), size_t(64), size_t(65), size_t(4096), size_t(1) << 20}) {
            if (v.message.size() > 100000 && piece < 55) continue;  // a million one-byte calls adds nothing
            EXPECT_EQ(HexInPieces(v.message, piece), v.digest) << "length " << v.message.size() << " piece " << piece;
        }
    }
}

// Lengths around the padding boundary (55, 56, 63, 64 bytes in the last block) on both paths.
TEST_P(Sha256Paths, PaddingBoundariesMatchSha256sum) {
    Vorn::Testing::TempDir dir;
    std::mt19937 rng(7);
    std::string all;
    // 55 bytes plus the 0x80 marker and the 8-byte length fill one block exactly, while 56 push
    // the length into a second block; 119 and 120 repeat this after one full block.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u}) {
        std::string message(length, '\0');
        for (char& c : message) c = static_cast<char>(rng());
        Vorn::Testing::WriteBytes(dir / "m", message);
        auto r = Vorn::Testing::RunProcess({"sha256sum", (dir / "m").string()});
        ASSERT_EQ(r.exitCode, 0);
        // sha256sum prints the 64 digits first and the file name after them.
        EXPECT_EQ(Sha256::Hex(message), r.out.substr(0, 64)) << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Sha256, Sha256Paths, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Portable" : "Best"; });

TEST(Sha256, UsesTheShaInstructionsWhereTheCpuHasThem) {
    const std::string cpuinfo = Vorn::Testing::ReadBytes("/proc/cpuinfo");
    // The leading space ties the match to the start of a flag name.
    EXPECT_EQ(Sha256::UsesShaInstructions(), cpuinfo.find(" sha_ni") != std::string::npos);
}

TEST(Sha256, LargeRandomFileMatchesSha256sum) {
    Vorn::Testing::TempDir dir;
    std::mt19937_64 rng(42);
    std::string data(24u << 20, '\0');
    for (size_t i = 0; i + 8 <= data.size(); i += 8) {
        const uint64_t v = rng();
        std::memcpy(&data[i], &v, 8);
    }
    // Leaves 25165811 bytes, so the last block holds 51.
    data.resize(data.size() - 13);  // not a whole number of blocks
    Vorn::Testing::WriteBytes(dir / "big.bin", data);
    auto r = Vorn::Testing::RunProcess({"sha256sum", (dir / "big.bin").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Pieces of 65536 bytes start on a block boundary. 1000003 is 3 more than a multiple of 64, so
    // there the partial block carried over changes from piece to piece.
    EXPECT_EQ(HexInPieces(data, 65536), r.out.substr(0, 64));
    EXPECT_EQ(HexInPieces(data, 1000003), r.out.substr(0, 64));
}
