#pragma once
// What a rescue game asks of the game that owns it: the run's camp and save, the mode and the
// card shown, the sound, the canvas and the frame's view, the tallies, stats and feats, the
// texts from the script set and the banners.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Rescue/Plans.h"
#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Simulation/Sim.h"
#include "Games/Nivo/Simulation/UiArg.h"

namespace Nivo {

// The rescue games played in a session, and how they ended.
struct RescueTally {
    int32_t games = 0, won = 0, lost = 0, retries = 0, insta = 0, baths = 0, bathEmbers = 0, nailBoards = 0;
};

// The frame a rescue screen is drawn in: the view in UI units, the canvas scale, the safe area
// (top, right, bottom, left), the session's clock and which input was used last.
struct RescueFrame {
    double viewW = 1, viewH = 1, ratio = 1;
    double insets[4] = {0, 0, 0, 0};
    double clock = 0;
    bool padInUse = false, keysInUse = true, autoplay = false;
};

class RescueHost {
public:
    // The camp of the run (or of the title) and whether one is built.
    virtual Sim& RescueSim() = 0;
    virtual const Sim& RescueSim() const = 0;
    virtual bool SimLive() const = 0;
    virtual NivoSave& RescueSave() = 0;
    // What a survivor's new game is planned from, read off the run when it starts.
    virtual RescuePlans::RunTerms RunTerms() const = 0;
    virtual RescueTally& Tally() = 0;
    // The survivor whose rescue is about to start (-1 none).
    virtual int32_t PendingSurvivor() const = 0;
    // The session's mode: 1 the camp, 2 a card over it, 4 a rescue game, 5 its result.
    virtual int32_t Mode() const = 0;
    virtual void SetMode(int32_t mode) = 0;
    virtual void ShowCard(const std::string& name) = 0;
    virtual const std::string& ShownScreen() const = 0;
    // The draws that decide a round, on the run's own stream.
    virtual double RoundRandom() = 0;
    virtual void Cue(const std::string& name) = 0;
    // A round's cue: logged, played and felt.
    virtual void BonusCue(const Rescue::CueSound& cue) = 0;
    virtual bool Autoplay() const = 0;
    // A capture holds the round's own input.
    virtual bool CaptureHeld() const = 0;
    virtual bool AdPending() const = 0;
    virtual int32_t RescueDay() const = 0;
    // A rescue stat: counted and sent, unless the player turned stats off.
    virtual void CountStat(const std::string& name, int32_t chapterSlot, const std::string& kind, int32_t level,
                           double hardness) = 0;
    virtual bool SaveProgress() = 0;
    // A won daily rescue: the meta feats checked and the reminders scheduled again.
    virtual void DailyWon() = 0;
    // A gift perk (1..4) worn from now on.
    virtual void GiveGift(int32_t gift) = 0;
    // The bonus feats of the rescue just won.
    virtual void BonusFeats() = 0;
    virtual std::string RescueText(const std::string& key, const std::vector<UiArg>& args) = 0;
    virtual void Banner(const std::string& key, const std::vector<UiArg>& args) = 0;
    virtual const std::map<std::string, std::string>& GameArgs() const = 0;
    // A button of the open screen pressed by id; keys used over the game.
    virtual void Press(const std::string& id) = 0;
    virtual void KeysUsed() = 0;
    virtual Vorn::Canvas2D::Context& Canvas() = 0;
    virtual RescueFrame Frame() const = 0;

protected:
    ~RescueHost() = default;
};

}  // namespace Nivo
