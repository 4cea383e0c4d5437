#pragma once
// The title screen and what it reads. The title's release notice opens only a plain https link:
// the feed is outside input, and the desktop opener would take other schemes too.
#include <functional>
#include <string>

namespace Tamsek {

struct BrandArt;
namespace UI {
class Canvas;
}

// The campaign as the title tells it: days, stars over them, the next playable day's name
// (none when there is no next day) and whether the player has begun at all.
struct TitleProgress {
    int n = 0, stars = 0;
    const std::string* nextName = nullptr;
    bool any = false;
};

struct TitleView {
    const BrandArt& brandArt;
    TitleProgress progress;
    bool anyStars = false;    // some day has stars: the campaign button continues the story
    int trophyTotal = 0;      // trophies the game has
    int trophiesEarned = 0;   // of those, the ones the profile holds
    int trophiesOwned = 0;    // every trophy record of the profile
    bool dev = false;         // developer entries
    const std::string& studioStatus;
    const std::string& updateVersion;  // empty: no newer release
    const std::string& updateUrl;
    std::function<void(int)> setLanguage;
    // A menu card's picture when the skin has none.
    std::function<void(const UI::Canvas&, const std::string& icon, float x, float y, float size)> trophyArt;
    std::function<void()> playFromTitle, openTestKitchen, openStudio;
    std::function<void(const std::string&)> entry;  // a card's act, by its id
};

class TitleScreen {
public:
    void Draw(const TitleView& view);
    std::string menu;  // the title entry pressed last, so coming back finds it focused

private:
    void DrawCompact(const TitleView& view);
};

// "https://" and more, with no white space, control byte or non-ASCII byte.
bool OpenableReleaseLink(const std::string& url);
// Opens the link when it is openable; false when it is not or the opener refused it.
bool OpenReleaseLink(const std::string& url);

}  // namespace Tamsek
