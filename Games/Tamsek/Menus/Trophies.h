#pragma once
// Helpers of the trophy rules (the rules themselves are the session's, in Session/SessionTrophies.cpp).
#include <string>

namespace Tamsek {

// A counter's name as campaign.ini keeps it: '=' and control characters become '_', so that a
// recipe name from a mod can neither break a "count." line nor add one.
std::string TrophyCounterName(const std::string& name);

}  // namespace Tamsek
