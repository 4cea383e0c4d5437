#pragma once
// Nivo::RescueGame: the rescue games of a session (pins, run, bath, nails) as one object the
// session owns. It holds the round, the plans, the boards' places on screen, the bath's soil
// picture and the input over the round, and asks the session for the rest through RescueHost.
//
//   Flow.cpp      planning and starting a game, its cues, the automatic end, counting its result
//                 once, the result card, closing, retrying, winning at once after an ad, giving up
//   Input.cpp     keys, pad and pointer in a game, its fixed steps, the autoplayer's moves
//   Frame.cpp     the frame all four screens share: header, status row, key hints, texts
//   Pins.cpp, Run.cpp, Bath.cpp, Nails.cpp   the four screens
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Games/Nivo/Rescue/Host.h"
#include "Games/Nivo/Rescue/Plans.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Simulation/Rounds.h"

struct GLFWwindow;

namespace Nivo {

class RescueGame {
public:
    explicit RescueGame(RescueHost& host) : host(host) {}
    RescueGame(const RescueGame&) = delete;
    RescueGame& operator=(const RescueGame&) = delete;

    // The flow (Flow.cpp).
    void StartBonus(const BonusRounds::Plan& plan);
    void StartRescue(int32_t survivor);
    void EndBonus();
    void CloseBonus(bool take);
    void RetryRescue();
    void InstantRescue();
    void LogsMelted();
    // A rescue card opened by name: the game nivo.rescue, nivo.level and nivo.variant name, or a
    // lost one.
    void OpenRescueScreen(bool failed, int32_t chapter);
    void PlayBonusCue(BonusRounds::Cue cue);
    // Counts the round's result once, when it has one.
    void ReportRescueResult();
    int32_t RescueCost() const;
    void BonusTick(double dt);
    // Input (Input.cpp).
    void BonusInput(double dt);
    void BonusPointer(double x, double y);
    void BonusDrag(double x, double y);
    void BonusSelect(int32_t direction);
    bool BonusBot();
    void RescueKeys(GLFWwindow* window);
    // Drawing (Frame.cpp and the four screens), in the frame's view.
    void RenderRescue(double t);
    double DrawRescueHeader(const std::string& eyebrow, const std::string& title,
                            const std::function<void(double, double)>& right);
    void PaintBathSoil(const std::vector<uint8_t>& marked);
    // The sky a rescue is played under: the day's sky for the daily rescue, else the run's chapter
    // (the first for endless runs), at night only where the round asks for it.
    Rescue::SkyLook RescueSky(bool night) const;
    // That sky behind the whole view, with its snow where it snows; the sky is handed back for the
    // board's own gradient.
    Rescue::SkyLook DrawRescueBackdrop(double t, bool night);

    BonusRounds::Round round;
    bool roundActive = false;
    std::vector<BonusRounds::Plan> bonusPlans;  // every game started, in order
    double bonusClock = 0;
    bool winCuePlayed = false, resultCounted = false, instaClosing = false;
    RescuePlans plans;  // each survivor's game, planned once from the run's seed and chapter
    int32_t dailyReward = 0, rescuesFailed = 0, rescuesWonTotal = 0;
    int32_t activePad = -1;
    struct BoardView {
        double scale = 1, x = 0, y = 0, lane = 1;
        bool valid = false;
    } boardView, bathView;
    int32_t pinFocus = -1;
    bool pointerDown = false, digHeld = false, pressArmed = false;
    double pointerLastX = 0, pointerLastY = 0;
    std::array<bool, 4> rescuePadLast{};  // the pad's left, right, up, down on the last frame
    bool rescuePressLast = false, rescueInstaLast = false, rescueRestartLast = false;
    double rescueBotWait = 0;
    double bannerFraction = 0, lowerCard = 0;
    bool noBanner = false;
    struct SoilPicture {
        int32_t image = -1;
        std::vector<uint8_t> pixels;
        bool repaintAll = true;
    } soil;
    std::vector<std::string> bannerLog;  // rescue banners: key and its arguments, for checks
    // The game just played, as the bonus feats read it (kind -1: none yet).
    struct BonusResult {
        int32_t kind = -1;
        bool won = false;
        int32_t targets = 0, reached = 0, crowd = 0;
    } bonusResult;

private:
    RescueHost& host;
    RescueFrame frame;  // the view of the frame being drawn

    double UiScale() const;  // of the frame being drawn

    void CountRescueStat(const std::string& name, double hardness, int32_t chapterSlot);
    int32_t RescueChapterSlot() const;
    void RescueBanner(const std::string& key, const std::vector<UiArg>& args);
    std::string RescueText(const std::string& key, const std::vector<UiArg>& args);
    void NailsInput();
    void AutoRescue(double dt);
    std::string RescueEyebrow(const std::string& levelEyebrow);
    double DrawRescueStatus(double y);
    void DrawRescueKeys(double x, double y, bool bath);
    // The texts under a tall board's header: the level's text when shown, over the message (or
    // the keys' prompt in its place); beside the board in a side panel of width panel, else at
    // the foot above a banner that high.
    void DrawRescueTexts(bool titleShown, const std::string& title, const std::string& message, const Rescue::Colour& ink,
                         bool prompt, double panel, double banner);
    void DrawKeyHints(double x, double y, int32_t hint, const std::string& first, const std::string& second);
    void RenderPins(double t);
    void RenderRun(double t);
    void RenderCarve(double t);
    void DrawSoilPicture();  // the bath's soil, brought up to date and drawn
    void RenderNails(double t);
    // The scale and origin of a 312 x 558 board under a header ending at top, with a side panel
    // beside it on a wide screen (its width in panel, 0 for none); banner is the height the
    // round's banner takes at the bottom.
    BoardView FitTallBoard(double top, double banner, bool noBanner, double& panel) const;
    // The tall board's panel in view: its transform, its rounded clip and the sky with its dots
    // inside. Two saves stay open: the caller restores the clip, then the transform.
    void OpenTallBoard(const BoardView& view, const Rescue::SkyLook& sky, double dotAlpha);
};

}  // namespace Nivo
