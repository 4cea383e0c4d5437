#pragma once
// The in-shift HUD: the shift and goal panels, the practice and lesson panels, the shared banner
// slot (goal celebration, incident, toast), the buttons, the modal intro tip and revive cards,
// the order tickets, chef cards, chef tags, emotes, the recipe book and the tutorial step. It
// reads the kitchen, its data, feel and renderer and the session's play flags; it moves the
// recipe book, all-orders and service-window values it is handed, and calls back for the rest.
#include <cstdint>
#include <functional>
#include <string>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Play/OrderTickets.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenFeedback.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

struct Renderer;

struct PlayHudView {
    const DataSet& data;
    const Sim& sim;
    KitchenFeedback& feel;
    const Renderer& renderer;
    bool& recipeBook;
    int32_t& recipePage;
    bool& allOrders;
    float& windowCountdown;    // the button starts it
    UI::PixelRect& stripRect;  // the order strip's rectangle in pixels, for the pointer
    float clock = 0;
    int32_t online = 0;      // 0 none, 1 host, 2 client
    int32_t localSeat = 0;   // the seat whose dish ticks the book and whose tag hides while busy
    int32_t clientSlot = 0;  // online, the one chef card shown
    int32_t localCrew = 1;
    bool onPlayScreen = true;  // chef tags only over the play screen
    bool hostPaused = false;   // a client's host has paused the kitchen
    int32_t introTip = -1;
    int32_t reviveState = 0;  // 0 none, 1 offered, 2 waiting for the ad
    bool handsOnShown = false;  // the local chef plays a close-up: the HUD dims and steps back
    bool padLost = false;
    int32_t lostPadSeat = -1;
    bool emoteOpen = false;
    int32_t emoteSector = -1;
    bool hasToast = false;
    std::string toast;  // the latest toast's text
    std::function<int(int)> controlMode;  // a seat's prompt kind
    std::function<std::string()> lessonText;
    std::function<void()> pause, nextIntroTip, watchReviveAd, declineRevive, touchControls;
    std::function<void()> kitchenLabels;  // the labels over the 3D kitchen, below the tickets
    std::function<void(const UI::Canvas&)> pointerMarks;
    std::function<void(const UI::DesignFit&)> minigamePrompt, handsOnPanels;
    // The two calls that change the kitchen: a skipped practice, and a pressed ticket line that
    // becomes the seat's ticket.
    std::function<void()> skipPractice;
    std::function<void(int32_t seat, int32_t customer)> chooseTicket;
};

struct PlayHud {
    OrderTickets orderTickets;
    int32_t bookCustomer = -1, bookLine = -1;  // the ticket line that opened the recipe book
    float stepFlashUntil = 0;                   // the clock until which the step panels flash

    // Opens its own "##tamsek_play" window.
    void Draw(const PlayHudView& view);
    // The name tags (and emote bubbles) over the seated chefs, kept below topLimit in pixels.
    void DrawChefLabels(const UI::Canvas& canvas, const PlayHudView& view, float topLimit);
    // Forgets the last shift's ticket line and tickets.
    void Reset();
    // Called each frame with the kitchen's run and its tutorial and practice steps: a step that
    // advanced within the same run flashes the step panels for 1.3 s from `clock`.
    void NoteSteps(uint64_t run, int32_t tutorialStep, int32_t practiceStage, float clock);

private:
    bool seenAny = false;
    uint64_t seenRun = 0;
    int32_t seenStep = -1, seenStage = -1;

    void DrawIntroTips(const UI::Canvas& canvas, const PlayHudView& view);
    void DrawRevivePrompt(const UI::Canvas& canvas, const PlayHudView& view);
    void DrawGoalCelebration(const UI::Canvas& canvas, const PlayHudView& view);
    void DrawIncidentHud(const UI::Canvas& canvas, const PlayHudView& view);
    void DrawEmotes(const UI::Canvas& canvas, const PlayHudView& view);
    void DrawTutorialStep(const UI::Canvas& canvas, const PlayHudView& view);
};

}  // namespace Tamsek
