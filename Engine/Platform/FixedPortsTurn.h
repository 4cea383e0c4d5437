#pragma once
// The machine's turn with the loopback ports a game fixes (the kitchen's network suites): one
// run at a time binds them, whichever checkout or test it comes from. The turn is a lock on
// kFixedPortsLockPath, held until the object goes; the kernel lets it go however the process ends.
//
// A process the holder starts may be lent the holder's turn: it inherits the locked descriptor
// and finds its number in kFixedPortsFdVariable. The number is taken only when it is a descriptor
// of that very file, so a stale or planted value just means waiting as any run does.
//
// Only a regular file is ever opened at the name, never created over anything; whatever else
// stands there (a pipe, a folder, a link, another user's file this user may not read) is left
// as it is and the run goes on without a turn, the reason in Refusal().
#include <functional>
#include <string>

namespace Vorn::Util {

inline constexpr const char* kFixedPortsLockPath = "/tmp/vorn-fixed-ports.lock";
inline constexpr const char* kFixedPortsFdVariable = "VORN_FIXED_PORTS_FD";

class FixedPortsTurn {
public:
    // Waits for the turn; `waiting` is called once first when another run holds it. The lock
    // file is the machine's one but for tests of this class.
    explicit FixedPortsTurn(const std::function<void()>& waiting = {}, const std::string& path = kFixedPortsLockPath);
    ~FixedPortsTurn();
    FixedPortsTurn(const FixedPortsTurn&) = delete;
    FixedPortsTurn& operator=(const FixedPortsTurn&) = delete;

    bool Held() const { return fd_ >= 0; }
    const std::string& Refusal() const { return refusal_; }
    // The locked descriptor, for lending to a child (its close-on-exec flag is the caller's).
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
    std::string refusal_;
};

}  // namespace Vorn::Util
