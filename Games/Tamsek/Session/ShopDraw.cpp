// The upgrade shop's rules over the session's profile (online, the host's is the kitchen's and a
// client only looks through the room roster), and the shop screen they feed.
#include <GLFW/glfw3.h>

#include <algorithm>

#include "Games/Tamsek/Play/ShopScreen.h"
#include "Games/Tamsek/Session/ResultsShop.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

namespace {

// The stars the shop may spend as this player sees them.
int32_t ShopStars(const Session& s) {
    if (s.room.Online() == 2) return int32_t(s.room.SharedWallet());
    return s.profile.SpendableStars();
}

}  // namespace

// Ownership has two sources: a client searches the list of upgrade indices shared through the
// room, while the host and solo play look for the upgrade's id in the local profile. An index
// outside the catalogue counts as not owned.
bool ShopOwned(const Session& s, int32_t index) {
    if (index < 0 || index >= int32_t(s.data.upgrades.size())) return false;
    if (s.room.Online() == 2) {
        const std::vector<int32_t>& owned = s.room.SharedUpgrades();
        return std::find(owned.begin(), owned.end(), index) != owned.end();
    }
    const std::string& id = s.data.upgrades[size_t(index)].id;
    return std::find(s.profile.upgrades.begin(), s.profile.upgrades.end(), id) != s.profile.upgrades.end();
}

// Clients are refused outright, so BuyShopUpgrade, which starts with this test, cannot spend from
// a client's profile. Otherwise the upgrade must be unowned, its house unlocked and its price
// covered; having exactly the price is enough.
bool ShopBuyable(Session& s, int32_t index) {
    if (s.room.Online() == 2 || index < 0 || index >= int32_t(s.data.upgrades.size())) return false;
    const UpgradeDef& u = s.data.upgrades[size_t(index)];
    return !ShopOwned(s, index) && s.HouseUnlocked(u) && ShopStars(s) >= u.stars;
}

bool BuyShopUpgrade(Session& s, int32_t index) {
    if (!ShopBuyable(s, index)) return false;
    const UpgradeDef& u = s.data.upgrades[size_t(index)];
    // The profile has the last word: if it declines, nothing is saved, sounded or shared.
    if (!s.profile.BuyUpgrade(u.id, u.stars)) return false;
    SaveProfile(s);
    PostSoundEvent(s, SoundEventRing::kBought);
    // Owning the last upgrade unlocks the trophies of this kind directly, without the goal and
    // argument tests that CheckTrophiesOfKind makes.
    if (s.OwnsAllUpgrades())
        for (const AchievementDef& a : s.data.achievements)
            if (a.kind == "upgrades" && !s.profile.trophy.count(a.id)) s.UnlockTrophy(a);
    // Shared after the purchase, so the wallet and the owned list sent to the room both reflect
    // it.
    if (s.room.Online() == 1) {
        s.room.ShareWallet(uint32_t(s.profile.SpendableStars()), s.OwnedUpgradeIndices());
        s.room.RosterChanged();
    }
    return true;
}

std::string ShopStatus(Session& s, int32_t index) {
    if (index < 0 || index >= int32_t(s.data.upgrades.size())) return "";
    const UpgradeDef& u = s.data.upgrades[size_t(index)];
    const bool open = s.HouseUnlocked(u);
    const int32_t A = ShopStars(s);
    // The order of the tests picks the message: owned comes first, then the client's notice, and
    // only then price and house. For an open upgrade costing 8 with 5 stars in hand the text asks
    // for 3 more; with 8 in hand it is ready.
    if (ShopOwned(s, index)) return UI::Localize("Yours. It works on every day it suits.");
    if (s.room.Online() == 2) return UI::Localize("Your host chooses the upgrades.");
    if (open && A < u.stars) return UI::Localize("Earn ") + std::to_string(u.stars - A) + UI::Localize(" more stars.");
    if (open) return UI::Localize("Ready for your next day.");
    return UI::Localize("Opens with ") + UI::Localize(s.RestaurantName(u)) + UI::Localize(".");
}

std::string ShopBuyLabel(Session& s, int32_t index) {
    if (index < 0 || index >= int32_t(s.data.upgrades.size())) return "";
    const UpgradeDef& u = s.data.upgrades[size_t(index)];
    std::string label;
    if (ShopOwned(s, index)) label = "Owned";
    else if (s.room.Online() == 2) label = "Host purchases this upgrade";
    else label = "Bring it home  /  " + std::to_string(u.stars) + UI::Localize(" stars");
    // Only an upgrade that can be bought now gets a button hint. ControlFamily is used when it is
    // 1, 2 or 3; any other value falls back to PadFamily.
    if (ShopBuyable(s, index)) {
        const int family = UI::ControlFamily >= 1 && UI::ControlFamily <= 3 ? UI::ControlFamily : UI::PadFamily;
        label = UI::LabelWithHint(label, family == 1 ? 18 : family == 2 ? 27 : 36);
    }
    return label;
}

void Session::DrawShop() {
    // The third value is false only for a client still waiting for the roster.
    ShopView v{data, room.Online(), room.Online() != 2 || room.RosterReceived(), IsTouchMode(),
               (seatKeys.padNewAny & (1u << GLFW_GAMEPAD_BUTTON_Y)) != 0};
    v.backLabel = "Back to title";
    if (room.Online() != 0) v.backLabel = "Back to the crew";
    else if (shopReturn == Screen::Lobby) v.backLabel = "Back to planning";
    else if (shopReturn == Screen::Results) v.backLabel = "Back to results";
    // These callbacks query the session when called, so figures asked for after a purchase in the
    // same draw are already current.
    v.stars = [this] { return ShopStars(*this); };
    v.owned = [this](int32_t i) { return ShopOwned(*this, i); };
    v.buyable = [this](int32_t i) { return ShopBuyable(*this, i); };
    v.buy = [this](int32_t i) { return BuyShopUpgrade(*this, i); };
    v.houseUnlocked = [this](const UpgradeDef& u) { return HouseUnlocked(u); };
    v.restaurantName = [](const UpgradeDef& u) { return RestaurantName(u); };
    v.status = [this](int32_t i) { return ShopStatus(*this, i); };
    v.buyLabel = [this](int32_t i) { return ShopBuyLabel(*this, i); };
    v.starRow = [this](const UI::Canvas& canvas, float x, float y, int count, float size, uint32_t colour) {
        ShopRow(canvas, x, y, count, size, colour);
    };
    const ShopChoice choice = shop.Draw(v);
    if (choice == ShopChoice::Back) screen = shopReturn;
    else if (choice == ShopChoice::Days) screen = room.Online() == 1 ? Screen::ReadyRoom : Screen::Lobby;
}

}  // namespace Tamsek
