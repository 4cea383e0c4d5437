// The sign-in's readers of outside input: the browser's request head and the service's reply.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Games/Launcher/Session/SignIn.h"

// Hands the same bytes to each reader in turn, whatever the earlier ones answered, and traps when
// an answer comes without the data it must carry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string error, grant;
    const int verdict = Launcher::SignIn::Judge(input, error, grant);
    if (verdict == 2 && grant.size() != 64) __builtin_trap();
    if (verdict == 1 && error.empty()) __builtin_trap();
    Launcher::SignIn::QueryValue(Launcher::SignIn::RequestTarget(input), "grant");
    Launcher::SignIn::Signed got;
    // The fields of got are looked at only after ReadSession accepts; a refusal may leave them
    // empty.
    if (Launcher::SignIn::ReadSession(input, got) && (got.session.empty() || got.name.empty())) __builtin_trap();
    return 0;
}
