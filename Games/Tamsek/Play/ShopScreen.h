#pragma once
// The kitchen upgrade shop's screen: upgrades on shelves bought with stars. It reads the data
// set's upgrades and the room's state, and asks the session for the shop's rules (stars, owned,
// buyable, status and button texts) and to buy.
#include <cstdint>
#include <functional>
#include <string>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

struct ShopView {
    const DataSet& data;
    int32_t online = 0;   // 0 none, 1 host, 2 client
    bool synced = true;   // a client has the host's roster
    bool touch = false;   // a touch pointer drags the shelves
    bool padBuy = false;  // a pad's Y went down this frame
    std::string backLabel;
    std::function<int32_t()> stars;
    std::function<bool(int32_t)> owned, buyable, buy;
    std::function<bool(const UpgradeDef&)> houseUnlocked;
    std::function<std::string(const UpgradeDef&)> restaurantName;
    std::function<std::string(int32_t)> status, buyLabel;
    std::function<void(const UI::Canvas&, float, float, int, float, uint32_t)> starRow;  // x, y, count, size, colour
};

enum class ShopChoice { None, Back, Days };

struct ShopScreen {
    int32_t selection = 0;
    int32_t shownStars = -1;  // the sign's number last frame (-1: syncing)
    int32_t page = 0;         // the page an "upgrades-N" fixture asked for

    // Opens its own "##tamsek_shop" window; returns the way out pressed this frame.
    ShopChoice Draw(const ShopView& view);
};

}  // namespace Tamsek
