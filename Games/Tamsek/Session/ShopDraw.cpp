// The upgrade shop's rules over the session's profile (online, the host's is the kitchen's and a
// client only looks through the room roster), and the shop screen they feed.
#include <GLFW/glfw3.h>

#include <algorithm>

#include "Games/Tamsek/Play/ShopScreen.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"
#include "Games/Tamsek/UI/Controls.h"
#include "Games/Tamsek/UI/Text.h"

namespace Tamsek {

int32_t Session::ShopStars() const {
    if (online == 2) return int32_t(client.wallet);
    return profile.SpendableStars();
}

bool Session::ShopOwned(int32_t index) const {
    if (index < 0 || index >= int32_t(data.upgrades.size())) return false;
    if (online == 2) return std::find(client.ownedUpgrades.begin(), client.ownedUpgrades.end(), index) != client.ownedUpgrades.end();
    const std::string& id = data.upgrades[size_t(index)].id;
    return std::find(profile.upgrades.begin(), profile.upgrades.end(), id) != profile.upgrades.end();
}

bool Session::ShopBuyable(int32_t index) {
    if (online == 2 || index < 0 || index >= int32_t(data.upgrades.size())) return false;
    const UpgradeDef& u = data.upgrades[size_t(index)];
    return !ShopOwned(index) && HouseUnlocked(u) && ShopStars() >= u.stars;
}

bool Session::BuyShopUpgrade(int32_t index) {
    if (!ShopBuyable(index)) return false;
    const UpgradeDef& u = data.upgrades[size_t(index)];
    if (!profile.BuyUpgrade(u.id, u.stars)) return false;
    SaveProfile(*this);
    PostSoundEvent(*this, SoundEventRing::kBought);
    if (OwnsAllUpgrades())
        for (const AchievementDef& a : data.achievements)
            if (a.kind == "upgrades" && !profile.trophy.count(a.id)) UnlockTrophy(a);
    if (online == 1) {
        host.wallet = uint32_t(profile.SpendableStars());
        host.ownedUpgrades = OwnedUpgradeIndices();
        host.ready.fill(0);
        host.revision += 1;
        rosterTimer = 0.2f;
    }
    return true;
}

std::string Session::ShopStatus(int32_t index) {
    if (index < 0 || index >= int32_t(data.upgrades.size())) return "";
    const UpgradeDef& u = data.upgrades[size_t(index)];
    const bool open = HouseUnlocked(u);
    const int32_t A = ShopStars();
    if (ShopOwned(index)) return UI::Localize("Yours. It works on every day it suits.");
    if (online == 2) return UI::Localize("Your host chooses the upgrades.");
    if (open && A < u.stars) return UI::Localize("Earn ") + std::to_string(u.stars - A) + UI::Localize(" more stars.");
    if (open) return UI::Localize("Ready for your next day.");
    return UI::Localize("Opens with ") + UI::Localize(RestaurantName(u)) + UI::Localize(".");
}

std::string Session::ShopBuyLabel(int32_t index) {
    if (index < 0 || index >= int32_t(data.upgrades.size())) return "";
    const UpgradeDef& u = data.upgrades[size_t(index)];
    std::string label;
    if (ShopOwned(index)) label = "Owned";
    else if (online == 2) label = "Host purchases this upgrade";
    else label = "Bring it home  /  " + std::to_string(u.stars) + UI::Localize(" stars");
    if (ShopBuyable(index)) {
        const int family = UI::ControlFamily >= 1 && UI::ControlFamily <= 3 ? UI::ControlFamily : UI::PadFamily;
        label = UI::LabelWithHint(label, family == 1 ? 18 : family == 2 ? 27 : 36);
    }
    return label;
}

void Session::DrawShop() {
    ShopView v{data, online, online != 2 || client.rosterReceived, IsTouchMode(),
               (seatKeys.padNewAny & (1u << GLFW_GAMEPAD_BUTTON_Y)) != 0};
    v.backLabel = "Back to title";
    if (online != 0) v.backLabel = "Back to the crew";
    else if (shopReturn == Screen::Lobby) v.backLabel = "Back to planning";
    else if (shopReturn == Screen::Results) v.backLabel = "Back to results";
    v.stars = [this] { return ShopStars(); };
    v.owned = [this](int32_t i) { return ShopOwned(i); };
    v.buyable = [this](int32_t i) { return ShopBuyable(i); };
    v.buy = [this](int32_t i) { return BuyShopUpgrade(i); };
    v.houseUnlocked = [this](const UpgradeDef& u) { return HouseUnlocked(u); };
    v.restaurantName = [](const UpgradeDef& u) { return RestaurantName(u); };
    v.status = [this](int32_t i) { return ShopStatus(i); };
    v.buyLabel = [this](int32_t i) { return ShopBuyLabel(i); };
    v.starRow = [this](const UI::Canvas& canvas, float x, float y, int count, float size, uint32_t colour) {
        ShopRow(canvas, x, y, count, size, colour);
    };
    const ShopChoice choice = shop.Draw(v);
    if (choice == ShopChoice::Back) screen = shopReturn;
    else if (choice == ShopChoice::Days) screen = online == 1 ? Screen::ReadyRoom : Screen::Lobby;
}

}  // namespace Tamsek
