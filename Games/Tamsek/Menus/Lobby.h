#pragma once
// The day planner of the local crew and what it reads: the playable days with their stars and
// locks, the profile's stars and upgrades, and the day the planner has chosen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Story/Campaign.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

// A count and its star: the shop's prices and the planner's stars to spend.
void PaintStarCount(const UI::Canvas& canvas, float x, float y, int count, float size, uint32_t colour);
// A day's tag row centred on cx: its first recipes, then its incidents, shrunk to maxWidth
// (0: any width). cachedArt as the trophy pictures take it.
void PaintDayTags(const UI::Canvas& canvas, const DataSet& day, float cx, float y, float size, float maxWidth,
                  bool cachedArt);

struct LobbyView {
    const DataSet& data;  // the session's own: the upgrades
    const CampaignProfile& profile;
    const std::vector<std::string>& days;  // the playable list
    int32_t localCrew = 1;
    bool cachedArt = true;  // as the trophy pictures take it
    // The chosen day and its page; a pad's page turn asks for the first card's focus.
    int32_t& shiftIndex;
    int32_t& dayPage;
    bool& dayPageByPad;
    std::function<const DataSet&(const std::string&)> dayData;
    std::function<bool(const std::string&)> unlocked;
    std::function<int(const std::string&)> stars;  // by shift id
    std::function<std::vector<std::string>(const std::string&)> newOnDay;
    std::function<void()> noticeSeen, openShop, back, chef;
    std::function<void(const std::string&)> arrange;
};

// Opens its own "##tamsek_lobby" window: the shop notice while it stands, else the planner.
// Returns the unlocked day to open this frame, else empty.
std::string PaintLobby(const LobbyView& view);

}  // namespace Tamsek
