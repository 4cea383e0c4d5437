#pragma once
// The hands-on close-ups over the play HUD: which local seats play a minigame, where each seat's
// panel goes (a big local crew keeps slots, a small one splits the screen by seat), whether the
// local chef may play now, the panels and prompt cards, and the pointer's drags turned into cue
// input. It reads the kitchen and the session's play flags and writes the seats' input frames.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Menus/HandsOn.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek::HandsOn {

struct CloseUpsView {
    const DataSet& data;
    Sim* sim = nullptr;  // none outside a shift
    const Renderer* renderer = nullptr;
    int32_t online = 0;      // 0 none, 1 host, 2 client
    int32_t clientSeat = 0;  // a client's seat from its host (below 0 until given)
    int32_t localCrew = 1;
    int32_t keyboardSeat = -1;  // the seat of the keyboard and mouse (-1: none)
    bool recipeBook = false, emoteOpen = false, padLost = false;
    bool hostPaused = false;  // a client's host has paused the kitchen
    std::array<InputFrame, kSeats>* frames = nullptr;  // the seats' input this frame
    std::function<int(int)> controlMode;                // a seat's prompt kind
};

struct CloseUps {
    Art art;
    std::array<Motion, kSeats> motion{};
    std::array<int8_t, kSeats> panelSlots{-1, -1, -1, -1, -1, -1, -1, -1};
    Gesture gesture;

    // The local seats whose chefs play here: offline every active seat, a host seat 0, a client
    // its own seat.
    std::vector<int32_t> LocalSeats(const CloseUpsView& view) const;
    // The station whose batch cue chef is the seat; -1 for none.
    static int32_t CueStation(const Sim* sim, int32_t seat);
    void AssignSlots(const CloseUpsView& view);
    bool CanPlay(const CloseUpsView& view) const;
    UI::Rect Panel(const CloseUpsView& view, int32_t seat) const;
    void Pointer(const CloseUpsView& view, bool enabled);
    void DrawPanels(const CloseUpsView& view, const UI::DesignFit& surface);
    void Prompt(const CloseUpsView& view, const UI::DesignFit& surface);
};

}  // namespace Tamsek::HandsOn
