#pragma once
// The loopback ports the kitchen's network suites and its online check bind: fixed by the game,
// so their tests hold Vorn::Testing::FixedPortsLock with these.
#include <array>
#include <cstdint>

namespace Tamsek::Tests {

inline constexpr std::array<uint16_t, 6> kFixedPorts{47123, 47234, 47235, 47480, 47481, 47491};

}  // namespace Tamsek::Tests
