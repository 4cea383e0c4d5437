#pragma once
// The trophy cabinet screen, the toast of a new trophy and the trophy pictures, and what they
// read: the data set's trophies, the saved profile's unlocks and counters and the screen header.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Story/Campaign.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

struct TrophyToast {
    std::string id;
    float seconds = 0;
};

// The number a counting trophy shows on its picture ("" for the others).
std::string TrophyGoalText(const AchievementDef& achievement);
// A trophy's picture; cached paints it once into the pixel cache in the pixel look.
void PaintTrophyArt(const UI::Canvas& canvas, const std::string& icon, float x, float y, float size, bool unlocked,
                    const std::string& goalText, bool cached);

struct TrophiesView {
    const DataSet& data;
    const CampaignProfile& profile;
    int32_t starTotal = 0;
    std::function<void(UI::Canvas&, const std::string&, const std::string&)> header;  // title, subtitle
};

// Opens its own "##tamsek_trophies" window; true when "Back to title" was pressed.
bool PaintTrophies(const TrophiesView& view);

// The front toast of the queue, counted down and dropped when done (or naming no trophy);
// play puts it at the top of the kitchen, else at the bottom right.
void PaintTrophyToast(std::vector<TrophyToast>& toasts, const DataSet& data, bool play);

}  // namespace Tamsek
