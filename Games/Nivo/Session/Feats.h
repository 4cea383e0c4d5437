#pragma once
// Feats and milestones as a part the session owns (Feats.cpp): feats earned, milestone tiers
// announced, an unfinished run added to the totals, the toasts of feats, looks and endless growth,
// the social service's scores and achievement progress, and claims paid in embers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Rescue/Game.h"
#include "Games/Nivo/Rescue/Host.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/Navigation.h"
#include "Games/Nivo/Session/Overlays.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

// What the feats ask of the game that owns them: the save they count into, the run's camp and
// state, the rescue tallies, the scripts' gate for their texts, the toasts, cues and stats, and
// the embers a claim sends flying from the open screen's buttons.
class FeatsHost {
public:
    virtual NivoSave& FeatsSave() = 0;
    virtual bool SaveProgress() = 0;
    // The run: its camp (when one is built), the session's mode (1 to 5 in play), whether a run
    // is on, endless or the chapter played, its mode's name for stats, and whether it went on
    // after its fire went out.
    virtual const Sim& FeatsSim() const = 0;
    virtual bool SimLive() const = 0;
    virtual int32_t Mode() const = 0;
    virtual bool RunActive() const = 0;
    virtual bool EndlessPlay() const = 0;
    virtual int32_t PlayChapter() const = 0;
    virtual std::string RunModeName() const = 0;
    virtual bool FireRelit() const = 0;
    // Whether the run is added to the lifetime totals yet; CountRun marks it added.
    virtual bool RunCounted() const = 0;
    virtual void CountRun() = 0;
    // The rescue games played in the session, the tally when the run began, and the last result.
    virtual const RescueTally& Rescues() const = 0;
    virtual const RescueTally& RunStartRescues() const = 0;
    virtual const RescueGame::BonusResult& LastRescue() const = 0;
    virtual UiGate& Gate() = 0;
    virtual void RecordStat(const std::string& name, int32_t chapter, const std::string& mode, int32_t value) = 0;
    virtual void FlushStats() = 0;
    virtual void Cue(const std::string& name) = 0;
    // A toast queued (none while progress is guarded); the count of the records kept, and the
    // milestone's value (-1 a feat) marked on the newest.
    virtual void PushToast(const std::string& key, const std::string& title, const std::string& text, int32_t icon) = 0;
    virtual size_t ToastCount() const = 0;
    virtual void MarkLastToast(int32_t value) = 0;
    virtual double Random() = 0;
    // A claim's embers: the counter they fly to, the buttons they start from, one on its way.
    virtual std::pair<double, double> EmberTarget() const = 0;
    virtual const std::vector<UiButton>& Buttons() const = 0;
    virtual void FlyEmber(const FlyingEmber& ember) = 0;

protected:
    ~FeatsHost() = default;
};

class Feats {
public:
    explicit Feats(FeatsHost& owner) : host(owner) {}

    void AwardFeat(int32_t feat);
    void CheckMetaFeats();
    void CheckRunFeats(bool won);
    void CheckBonusFeats();
    void CheckLiveMilestones();
    int32_t MilestoneValue(int32_t milestone) const;
    void CountQuitRun();
    void LookUnlockToasts();
    void LookToast(int32_t kind, int32_t index);
    void GrowthToast(int32_t what, int32_t value);
    void SubmitSocialScores();
    void SubmitScore(const std::string& id, int64_t value);
    void ReportAchievement(const std::string& id, double percent);
    void Claim(const std::string& buttonId);
    int32_t OwnedCoats() const;
    int32_t CampPeople() const;
    // The trophy toast in the scripts' words.
    void TrophyToast(int32_t milestone, int32_t value, int32_t feat);

    bool progressGuard = false;  // set: every meta operation returns at once
    bool lookToastMute = false;
    // What the real social service has been handed already.
    std::map<std::string, long long> socialScoresSent;
    std::map<std::string, double> socialProgressSent;

private:
    FeatsHost& host;
};

}  // namespace Nivo
