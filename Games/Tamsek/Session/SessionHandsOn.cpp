// Hands-on close-ups: which seat's panel goes where and whether the local chef may play.
#include <algorithm>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

std::vector<int32_t> Session::LocalHandsOnSeats() const {
    std::vector<int32_t> out;
    if (!sim) return out;
    if (online == 1) out.push_back(0);
    else if (online == 2) out.push_back(std::max(0, client.seat));
    else
        for (int32_t s = 0; s < kSeats; ++s)
            if (sim->chefs[size_t(s)].active) out.push_back(s);
    return out;
}

int32_t Session::HandsOnCueStation(int32_t seat) const {
    if (!sim) return -1;
    for (size_t i = 0; i < sim->stations.size(); ++i)
        if (sim->stations[i].cueChef == seat) return int32_t(i);
    return -1;
}

void Session::AssignHandsOnSlots() {
    if (!sim || online != 0 || localCrew <= 4 || !sim->handsOnEnabled) {
        panelSlots.fill(-1);
        return;
    }
    std::array<bool, kSeats> taken{};
    std::array<bool, kSeats> playing{};
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        playing[size_t(seat)] = HandsOnCueStation(seat) >= 0;
        if (!playing[size_t(seat)]) panelSlots[size_t(seat)] = -1;
        else if (panelSlots[size_t(seat)] >= 0) taken[size_t(panelSlots[size_t(seat)])] = true;
    }
    for (int32_t seat = 0; seat < kSeats; ++seat) {
        if (!playing[size_t(seat)] || panelSlots[size_t(seat)] >= 0) continue;
        for (int8_t slot = 0; slot < kSeats; ++slot) {
            if (taken[size_t(slot)]) continue;
            panelSlots[size_t(seat)] = slot;
            taken[size_t(slot)] = true;
            break;
        }
    }
}

bool Session::CanPlayHandsOn() const {
    if (!sim || !sim->handsOnEnabled || sim->finished) return false;
    if (online == 0 && localCrew != 1) return false;
    const int32_t seat = online == 2 ? std::max(0, client.seat) : 0;
    if (HandsOnCueStation(seat) < 0) return false;
    return !recipeBook && !emoteOpen && !padLostPause && !(online == 2 && client.paused);
}

}  // namespace Tamsek
