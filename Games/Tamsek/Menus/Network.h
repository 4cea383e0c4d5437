#pragma once
// The online play menu: relay or direct, host a ready room or join one by code or address.
#include <cstdint>
#include <functional>
#include <string>

namespace Tamsek {

struct BrandArt;

struct NetworkView {
    const BrandArt& brandArt;
    // Read live: a press changes them within the frame.
    const bool& relayRoom;
    const int32_t& roomSize;
    const int32_t& online;  // 0 none, 1 host, 2 client
    const std::string& statusText;
    std::function<void(bool)> setRelay;
    std::function<void(int32_t)> setRoomSize;
    std::function<void()> openRoom;
    std::function<void(const std::string& address)> setJoinAddress;
    std::function<void()> joinRoom;
    std::function<void(const std::string&)> setStatus;
    std::function<void()> back, chef;
};

struct NetworkScreen {
    std::string roomCodeField;
    std::string addressField;  // the direct tab's join buffer
    void Draw(const NetworkView& view);
};

}  // namespace Tamsek
