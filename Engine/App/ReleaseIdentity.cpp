/*
 * Finds the identity bytes linked into the executable, if there are any, and splits them into a
 * game id and a digest. ReadIdentity turns the two linker symbols into one byte range and leaves
 * its whole validation to ParseIdentity.
 */
#include "Engine/App/ReleaseIdentity.h"

#include <stdexcept>

// Defined only in a release executable (an assembler file that includes the identity's bytes);
// in a development build the weak references stay null.
extern "C" {
extern const char VORN_SCRIPT_PACKAGE[] __attribute__((weak));
extern const char VORN_SCRIPT_PACKAGE_end[] __attribute__((weak));
}

namespace Vorn::Package {

namespace {

bool IsIdChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

Identity ParseIdentity(std::string_view bytes) {
    const std::runtime_error invalid("Invalid script package identity.");
    // The limits are 1 + 1 + 64 and 64 + 1 + 64 bytes, so an id has 1 to 64 characters.
    if (bytes.size() < 66 || bytes.size() > 129) throw invalid;
    const size_t n = bytes.find('\n');
    // With "tamsek" the newline is at 6, so the size must be 6 + 65 = 71.
    if (n == std::string_view::npos || n < 1 || bytes.size() != n + 65) throw invalid;
    for (size_t i = 0; i < n; ++i) {
        if (!IsIdChar(bytes[i])) throw invalid;
    }
    for (size_t i = n + 1; i < bytes.size(); ++i) {
        if (!IsHexDigit(bytes[i])) throw invalid;
    }
    return {std::string(bytes.substr(0, n)), std::string(bytes.substr(n + 1))};
}

std::optional<Identity> ReadIdentity() {
    const char* begin = VORN_SCRIPT_PACKAGE;
    const char* end = VORN_SCRIPT_PACKAGE_end;
    if (!begin && !end) return std::nullopt;
    // One symbol without the other is an error, not a development build.
    if (!begin || !end || end < begin) throw std::runtime_error("Cannot read the script package identity.");
    return ParseIdentity(std::string_view(begin, static_cast<size_t>(end - begin)));
}

}  // namespace Vorn::Package
