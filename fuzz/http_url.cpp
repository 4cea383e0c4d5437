// The HTTP address policy: only https:// (and the local test server) may pass, whatever the
// text around it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Online/Http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    if (Vorn::Http::IsAllowedUrl(url) && url.rfind("https://", 0) != 0 && url.rfind("http://127.0.0.1:", 0) != 0)
        __builtin_trap();
    return 0;
}
