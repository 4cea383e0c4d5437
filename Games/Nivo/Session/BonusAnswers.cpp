// What the rescue games ask of the session: the run's terms for a new plan, cues, stats, the
// daily win's follow-ups, gifts and the frame's view.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Games/Nivo/Services/Stats.h"
#include "Games/Nivo/Session/BonusAnswers.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

// Lives here rather than in BonusAnswers because it is the session's own method; it works from the
// current view size on each call, so a resized view needs no refresh.
double Session::UiScale() const { return Rescue::UiScaleOf(viewW, viewH); }

// This and the other reference getters hand out the session's own objects, so a write through them
// changes the session at once.
Sim& BonusAnswers::RescueSim() { return s.sim; }
const Sim& BonusAnswers::RescueSim() const { return s.sim; }
bool BonusAnswers::SimLive() const { return s.simLive; }
NivoSave& BonusAnswers::RescueSave() { return s.save; }

// An endless run reports chapter 0 and counts as a replay whatever the save holds. Otherwise the
// range check comes before the lookup, so a chapter of -1 or of kChapterSlots gives replay false
// without reading valley_wins.
RescuePlans::RunTerms BonusAnswers::RunTerms() const {
    const Sim& sim = s.sim;
    const int32_t chapter = sim.config.endless ? 0 : sim.config.chapter;
    const bool replay =
        sim.config.endless ||
        (chapter >= 0 && chapter < kChapterSlots && s.save.valley_wins[static_cast<size_t>(chapter)] > 0);
    return {sim.seed, chapter, replay, sim.config.deep};
}

RescueTally& BonusAnswers::Tally() { return s.rescues; }
int32_t BonusAnswers::PendingSurvivor() const { return s.rescueSurvivor; }
int32_t BonusAnswers::Mode() const { return s.mode; }
void BonusAnswers::SetMode(int32_t m) { s.mode = m; }
void BonusAnswers::ShowCard(const std::string& name) { s.ShowCard(name); }
const std::string& BonusAnswers::ShownScreen() const { return s.screen; }
double BonusAnswers::RoundRandom() { return s.PlayRandom(); }
void BonusAnswers::Cue(const std::string& name) { s.Cue(name); }

// The name must not be null, since it is stored as a string in the log; CueOf gives a null name
// for an unknown cue.
void BonusAnswers::BonusCue(const Rescue::CueSound& cue) {
    CueParams params;
    params.volume = cue.volume;
    params.pitch = cue.pitch;
    s.cueLog.push_back(cue.name);
    s.sound->PlayCue(cue.name, params);
    if (cue.haptic > 0) s.Haptic(cue.haptic);
}

bool BonusAnswers::Autoplay() const { return s.autoplay; }
bool BonusAnswers::CaptureHeld() const { return s.captureHold; }
bool BonusAnswers::AdPending() const { return s.adService.adPending; }
int32_t BonusAnswers::RescueDay() const { return s.Today(); }

// With stats switched off nothing at all is recorded: no log entry, no count and no analytics.
void BonusAnswers::CountStat(const std::string& name, int32_t chapterSlot, const std::string& kind, int32_t level,
                             double hardness) {
    if (s.save.stats_off) return;
    // Keyed by event, chapter slot, kind and level; the hardness in percent is the count's value.
    s.statEvents.push_back({name, chapterSlot, kind, level});
    // The stats service may be absent while the log and the analytics still run. A hardness of 0.5
    // is passed as 50.
    if (s.stats) s.stats->Count(name, chapterSlot, kind, level, std::lround(hardness * 100));
    ++s.eventCounts[name];
    ReportAnalytics(name, chapterSlot, kind, level);
}

bool BonusAnswers::SaveProgress() { return s.SaveProgress(); }

void BonusAnswers::DailyWon() {
    s.feats.CheckMetaFeats();
    s.reminderService.ScheduleReminders();
}

// Gifts are numbered from 1 and slots from 0, so gift 2 marks slot 1. Zero means no gift and must
// not get here, as it has no slot.
void BonusAnswers::GiveGift(int32_t gift) {
    s.perks[static_cast<size_t>(gift - 1)] = 1;
    uint8_t& worn = s.sim.player.perks[static_cast<size_t>(gift - 1)];
    // The worn count is one byte, so it stops at 255 instead of wrapping round to 0.
    if (worn < 255) ++worn;
}

void BonusAnswers::BonusFeats() { s.feats.CheckBonusFeats(); }

std::string BonusAnswers::RescueText(const std::string& key, const std::vector<UiArg>& args) {
    return s.gate.Text(key, args);
}

void BonusAnswers::Banner(const std::string& key, const std::vector<UiArg>& args) { s.gate.BannerKey(key, args); }
const std::map<std::string, std::string>& BonusAnswers::GameArgs() const { return s.spec.gameArgs; }
void BonusAnswers::Press(const std::string& id) { s.Activate(id); }
void BonusAnswers::KeysUsed() { s.keysInUse = true; }
Vorn::Canvas2D::Context& BonusAnswers::Canvas() { return s.canvas; }

// A copy taken at the time of the call: later changes in the session don't reach a frame already
// handed out.
RescueFrame BonusAnswers::Frame() const {
    RescueFrame f;
    f.viewW = s.viewW;
    f.viewH = s.viewH;
    f.ratio = s.ratio;
    std::copy(std::begin(s.insets), std::end(s.insets), f.insets);
    f.clock = s.clock;
    f.padInUse = s.padInUse;
    f.keysInUse = s.keysInUse;
    f.autoplay = s.autoplay;
    return f;
}

}  // namespace Nivo
