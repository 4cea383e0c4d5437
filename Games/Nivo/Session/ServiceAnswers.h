#pragma once
// The session's answers to the services (ServiceAnswers.cpp): cues, cards, texts, the progress
// file, the screen shown, notices, the sound held and the stats behind their calls; and to the
// feats and the board that report to the social and board services: the save, the run, the
// tallies, toasts and embers, and the board's card on the scrolled layer.
#include "Games/Nivo/Services/Host.h"
#include "Games/Nivo/Session/Feats.h"
#include "Games/Nivo/Session/Leaderboard.h"

namespace Nivo {

class Session;

class ServiceAnswers final : public ServiceHost, public FeatsHost, public BoardHost {
public:
    explicit ServiceAnswers(Session& session) : s(session) {}

    void Cue(const std::string& name) override;
    void ShowCard(const std::string& name) override;
    bool SaveProgress() override;
    const std::string& ShownScreen() const override;
    std::string ServiceText(const std::string& key) override;
    void SetSettingsNotice(const std::string& text) override;
    void HoldSound(bool held) override;
    void NoAdNotice(const std::string& returnScreen) override;
    void AdStat(const std::string& name, const std::string& placement) override;
    int64_t ReminderTime() const override;
    bool Capturing() const override;

    // FeatsHost
    NivoSave& FeatsSave() override;
    const Sim& FeatsSim() const override;
    bool SimLive() const override;
    int32_t Mode() const override;
    bool RunActive() const override;
    bool EndlessPlay() const override;
    int32_t PlayChapter() const override;
    std::string RunModeName() const override;
    bool FireRelit() const override;
    bool RunCounted() const override;
    void CountRun() override;
    const RescueTally& Rescues() const override;
    const RescueTally& RunStartRescues() const override;
    const RescueGame::BonusResult& LastRescue() const override;
    UiGate& Gate() override;
    void RecordStat(const std::string& name, int32_t chapter, const std::string& mode, int32_t value) override;
    void FlushStats() override;
    void PushToast(const std::string& key, const std::string& title, const std::string& text, int32_t icon) override;
    size_t ToastCount() const override;
    void MarkLastToast(int32_t value) override;
    double Random() override;
    std::pair<double, double> EmberTarget() const override;
    const std::vector<UiButton>& Buttons() const override;
    void FlyEmber(const FlyingEmber& ember) override;

    // BoardHost
    NivoSave& BoardSave() override;
    bool ProgressGuarded() const override;
    bool EndlessRunOn() const override;
    int32_t RunNights() const override;
    int32_t CampPeople() const override;
    bool GraphicsReady() const override;
    Vorn::Canvas2D::Context& Canvas() override;
    Menus::Frame& Frame() override;
    ScrollLayer Layer() override;
    const std::string& ReturnScreen() const override;
    const std::string& PendingFocus() const override;
    std::string LastPressed() const override;
    void ShowBoardCard() override;
    void SetBoardTab(int32_t tab) override;
    void NextScreen() override;
    void SetRowStep(double step) override;

private:
    Session& s;
};

}  // namespace Nivo
