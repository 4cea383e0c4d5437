#pragma once
// SHA-256 (FIPS 180-4) with a lower-case hexadecimal result. Uses the CPU's SHA instructions
// when it has them, a portable compression function otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vorn::Util {

class Sha256 {
public:
    Sha256();
    // Feed any number of pieces of any size.
    void Update(const void* data, size_t length);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // Pads, compresses the last block(s) and returns 64 hex digits. The object is used up.
    std::string FinishHex();

    // Compresses one 64-byte block into the state.
    void Transform(const uint8_t* block);

    // The digest of one whole message.
    static std::string Hex(std::string_view bytes);
    // Whether this CPU runs the SHA-instruction path.
    static bool UsesShaInstructions();
    // Tests only: run the portable path even on a CPU with SHA instructions.
    static void ForcePortable(bool portable);

private:
    void TransformBlocks(const uint8_t* data, size_t blocks);

    uint32_t state[8];
    uint8_t block[64];
    uint64_t blockFill = 0;
    uint64_t bitCount = 0;
};

}  // namespace Vorn::Util
