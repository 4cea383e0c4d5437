#pragma once
// The kitchen game's screens, one shown at a time.
#include <cstdint>

namespace Tamsek {

enum class Screen : int32_t {
    Title = 0, Lobby = 1, Starting = 2, Play = 3, Results = 4, Shop = 5, Help = 6, Arrange = 7, Chef = 8, Network = 9,
    ReadyRoom = 10, TestKitchen = 11, Story = 12, Credits = 13, Trophies = 14,
};

}  // namespace Tamsek
