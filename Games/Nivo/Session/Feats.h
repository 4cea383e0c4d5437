#pragma once
// Feats and milestones as a part the session owns (Feats.cpp): feats earned, milestone tiers
// announced, an unfinished run added to the totals, the toasts of feats, looks and endless growth,
// the social service's scores and achievement progress, and claims paid in embers.
#include <cstdint>
#include <map>
#include <string>

namespace Nivo {

class Session;

class Feats {
public:
    explicit Feats(Session& session) : s(session) {}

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
    Session& s;
};

}  // namespace Nivo
