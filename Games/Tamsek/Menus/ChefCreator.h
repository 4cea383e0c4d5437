#pragma once
// The chef creator: name, how the chef cooks and how it looks, edited in the saved profile while
// the world pass shows the chef in the stage on the right. It reads the profile it edits, whether
// this is the first start (on its way to play) and the stage's turn, which it turns.
#include "Games/Tamsek/Story/Campaign.h"

namespace Tamsek {

struct ChefCreatorView {
    CampaignProfile& profile;
    bool firstRun = false;
    float& turn;  // radians
};

enum class ChefCreatorChoice { None, Done, Back };

// Opens its own "##tamsek_chef" window; returns the button pressed this frame.
ChefCreatorChoice PaintChefCreator(const ChefCreatorView& view);

}  // namespace Tamsek
