// What the services ask of the session: the texts, notices, sound and stats behind their calls.
#include <ctime>

#include "Games/Nivo/Session/ServiceAnswers.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

// Answers the questions and requests of the services, the feats and the board by passing them to
// the one Session held as s. Most calls forward directly; a few choose between outcomes, such as
// where a missing ad is reported or which clock a reminder uses. Returned references point into
// the session's own state, so they last no longer than it does, and a change made through the save
// reference is a change to the session's save.
void ServiceAnswers::Cue(const std::string& name) { s.Cue(name); }
void ServiceAnswers::ShowCard(const std::string& name) { s.ShowCard(name); }
bool ServiceAnswers::SaveProgress() { return s.SaveProgress(); }
const std::string& ServiceAnswers::ShownScreen() const { return s.screen; }
std::string ServiceAnswers::ServiceText(const std::string& key) { return s.gate.UiTextV("texts", key, false, 0); }
void ServiceAnswers::SetSettingsNotice(const std::string& text) { s.settingsScreen.settingsNotice = text; }

// The session makes its sound in the constructor's body, after the parts that hold this object.
// Those parts must therefore not call this while they are being constructed.
void ServiceAnswers::HoldSound(bool held) {
    if (held) s.sound->Pause();
    else s.sound->Resume();
}

void ServiceAnswers::NoAdNotice(const std::string& returnScreen) {
    // The quiet line is used only if the request came from the hearth and the hearth is still
    // shown. If the player has moved to another screen meanwhile, the notice becomes a banner,
    // which does not depend on the screen.
    if (returnScreen == "hearth" && s.screen == "hearth") {
        s.hearthNote = s.gate.UiTextV("texts", "no_ad.line", false, 0);
    } else {
        s.PushBanner(s.gate.UiTextV("texts", "no_ad.eye", false, 0), s.gate.UiTextV("texts", "no_ad.title", false, 0),
                     s.gate.UiTextV("texts", "no_ad.sub", false, 0), 0);
    }
}

void ServiceAnswers::AdStat(const std::string& name, const std::string& placement) {
    // Outside a run there is no chapter to name, so -1 is recorded.
    if (!s.save.stats_off) s.RecordStat(name, s.runActive ? s.ChapterCode() : -1, placement, 0);
}

int64_t ServiceAnswers::ReminderTime() const {
    // A negative now means that no fixed time was given. 0 is a valid fixed time and does not fall
    // back to the clock.
    return s.now >= 0 ? s.now : static_cast<int64_t>(std::time(nullptr));
}

bool ServiceAnswers::Capturing() const { return s.captureOn; }

NivoSave& ServiceAnswers::FeatsSave() { return s.save; }
const Sim& ServiceAnswers::FeatsSim() const { return s.sim; }
bool ServiceAnswers::SimLive() const { return s.simLive; }
int32_t ServiceAnswers::Mode() const { return s.mode; }
bool ServiceAnswers::RunActive() const { return s.runActive; }
bool ServiceAnswers::EndlessPlay() const { return s.endlessPlay; }
int32_t ServiceAnswers::PlayChapter() const { return s.playChapter; }
std::string ServiceAnswers::RunModeName() const { return s.RunModeName(); }
bool ServiceAnswers::FireRelit() const { return s.fireRelit; }
bool ServiceAnswers::RunCounted() const { return s.runCounted; }
void ServiceAnswers::CountRun() { s.runCounted = true; }
const RescueTally& ServiceAnswers::Rescues() const { return s.rescues; }
const RescueTally& ServiceAnswers::RunStartRescues() const { return s.runStartRescues; }
const RescueGame::BonusResult& ServiceAnswers::LastRescue() const { return s.rescue.bonusResult; }
UiGate& ServiceAnswers::Gate() { return s.gate; }

void ServiceAnswers::RecordStat(const std::string& name, int32_t chapter, const std::string& mode, int32_t value) {
    s.RecordStat(name, chapter, mode, value);
}

void ServiceAnswers::FlushStats() {
    if (s.stats) s.stats->Flush();
}

void ServiceAnswers::PushToast(const std::string& key, const std::string& title, const std::string& text, int32_t icon) {
    s.PushToast(key, title, text, icon);
}

size_t ServiceAnswers::ToastCount() const { return s.toasts.size(); }
// Needs at least one toast in the list, because back() on an empty list is undefined; ToastCount
// tells the caller.
void ServiceAnswers::MarkLastToast(int32_t value) { s.toasts.back().value = value; }
double ServiceAnswers::Random() { return s.Random(); }
std::pair<double, double> ServiceAnswers::EmberTarget() const { return s.EmberTarget(); }
const std::vector<UiButton>& ServiceAnswers::Buttons() const { return s.layout; }
void ServiceAnswers::FlyEmber(const FlyingEmber& ember) { s.embers.push_back(ember); }

NivoSave& ServiceAnswers::BoardSave() { return s.save; }
bool ServiceAnswers::ProgressGuarded() const { return s.feats.progressGuard; }
// Stricter than EndlessPlay, which returns the endless flag whether or not a run is active.
bool ServiceAnswers::EndlessRunOn() const { return s.runActive && s.endlessPlay; }
int32_t ServiceAnswers::RunNights() const { return s.sim.counters.nights; }
int32_t ServiceAnswers::CampPeople() const { return s.feats.CampPeople(); }
bool ServiceAnswers::GraphicsReady() const { return s.graphicsReady; }
Vorn::Canvas2D::Context& ServiceAnswers::Canvas() { return s.canvas; }
Menus::Frame& ServiceAnswers::Frame() { return s.menus; }
ScrollLayer ServiceAnswers::Layer() { return s.LayerSees(); }
const std::string& ServiceAnswers::ReturnScreen() const { return s.returnScreen; }
const std::string& ServiceAnswers::PendingFocus() const { return s.pendingFocus; }
// An empty string stands for nothing pressed yet, which also keeps back() off an empty list.
std::string ServiceAnswers::LastPressed() const { return s.activated.empty() ? std::string() : s.activated.back(); }

void ServiceAnswers::ShowBoardCard() {
    s.ShowLayerCard("board");
    // Drops the scroll area left by the screen before, so the board does not start with another
    // screen's area.
    s.scrollView = {};
}

void ServiceAnswers::SetBoardTab(int32_t tab) { s.boardTab = tab; }
// Moves the same counter as ShowCard but keeps the screen's name, so code that compares serials
// sees a new screen.
void ServiceAnswers::NextScreen() { ++s.screenSerial; }
void ServiceAnswers::SetRowStep(double step) { s.rowStep = step; }

}  // namespace Nivo
