/*
 * Lets the rescue games work on a session through the RescueHost interface, without knowing the
 * Session type. The adapter holds no state of its own: each call reads or changes the session it
 * was built with, or passes the request on to one of that session's services. Results therefore
 * follow the session from call to call, except for the frame's view, which is a copy.
 */
#pragma once
// The session's answers to the rescue games (BonusAnswers.cpp): the run's camp, save and terms,
// the mode, cues, stats, the daily win's follow-ups, gifts, texts and the frame's view.
#include "Games/Nivo/Rescue/Host.h"

namespace Nivo {

// A forward declaration is enough, because the class stores just a reference.
class Session;

class BonusAnswers final : public RescueHost {
public:
    explicit BonusAnswers(Session& session) : s(session) {}

    Sim& RescueSim() override;
    const Sim& RescueSim() const override;
    bool SimLive() const override;
    NivoSave& RescueSave() override;
    RescuePlans::RunTerms RunTerms() const override;
    RescueTally& Tally() override;
    int32_t PendingSurvivor() const override;
    int32_t Mode() const override;
    void SetMode(int32_t m) override;
    void ShowCard(const std::string& name) override;
    const std::string& ShownScreen() const override;
    double RoundRandom() override;
    void Cue(const std::string& name) override;
    void BonusCue(const Rescue::CueSound& cue) override;
    bool Autoplay() const override;
    bool CaptureHeld() const override;
    bool AdPending() const override;
    int32_t RescueDay() const override;
    void CountStat(const std::string& name, int32_t chapterSlot, const std::string& kind, int32_t level,
                   double hardness) override;
    bool SaveProgress() override;
    void DailyWon() override;
    void GiveGift(int32_t gift) override;
    void BonusFeats() override;
    std::string RescueText(const std::string& key, const std::vector<UiArg>& args) override;
    void Banner(const std::string& key, const std::vector<UiArg>& args) override;
    const std::map<std::string, std::string>& GameArgs() const override;
    void Press(const std::string& id) override;
    void KeysUsed() override;
    Vorn::Canvas2D::Context& Canvas() override;
    RescueFrame Frame() const override;

private:
    // Not owned: the session has to outlive this object.
    Session& s;
};

}  // namespace Nivo
