#pragma once
// The results' and the shop's rules over the session (Session/ResultsDraw.cpp, ShopDraw.cpp):
// what the receipt shows and offers, its clock, and what the shop lets this player buy.
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Tamsek/Play/ResultsScreen.h"

namespace Tamsek {

class Session;

// The column for the player's situation, top to bottom.
std::vector<ResultsButton> ResultsButtons(Session& s);
// The receipt's figure lines, in order (the tutorial draws its own two).
std::vector<ResultsLine> ResultsLines(const Session& s);
float ResultsTime(const Session& s);

// Ownership and buyability as this player sees them (online, a client through the room roster).
bool ShopOwned(const Session& s, int32_t index);
bool ShopBuyable(Session& s, int32_t index);
// Buys, saves, unlocks the upgrade trophies and tells the room; false when refused.
bool BuyShopUpgrade(Session& s, int32_t index);
std::string ShopStatus(Session& s, int32_t index);
std::string ShopBuyLabel(Session& s, int32_t index);

}  // namespace Tamsek
