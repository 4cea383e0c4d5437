#pragma once
// A named locale for tests that must run under the player's language (a Turkish LC_CTYPE, a
// decimal comma), built with Debian's localedef into a folder of its own when the system has
// not installed it.
#include <string>

namespace Vorn::Testing {

struct TestLocale {
    std::string name;    // e.g. "tr_TR.UTF-8"
    std::string locpath;  // LOCPATH for it; empty when the system has it installed
    std::string reason;   // why it cannot be had; empty when it can
    bool Ok() const { return reason.empty(); }
};

// The locale "<language>.UTF-8" (e.g. "tr_TR"), generated once per machine and user when needed.
TestLocale FindLocale(const std::string& language);

// Sets the process's LC_CTYPE and LC_NUMERIC to the locale for its lifetime, as GLFW does for the
// first (and a library might for the second); the C locale comes back on destruction.
class ScopedLocale {
public:
    explicit ScopedLocale(const TestLocale& locale);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

}  // namespace Vorn::Testing
