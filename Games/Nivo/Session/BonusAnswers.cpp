// What the rescue games ask of the session: the run's terms for a new plan, cues, stats, the
// daily win's follow-ups, gifts and the frame's view.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Games/Nivo/Services/Stats.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

double Session::UiScale() const { return Rescue::UiScaleOf(viewW, viewH); }

RescuePlans::RunTerms Session::RunTerms() const {
    const int32_t chapter = sim.config.endless ? 0 : sim.config.chapter;
    const bool replay = sim.config.endless ||
                        (chapter >= 0 && chapter < kChapterSlots && save.valley_wins[static_cast<size_t>(chapter)] > 0);
    return {sim.seed, chapter, replay, sim.config.deep};
}

void Session::BonusCue(const Rescue::CueSound& cue) {
    CueParams params;
    params.volume = cue.volume;
    params.pitch = cue.pitch;
    cueLog.push_back(cue.name);
    sound->PlayCue(cue.name, params);
    if (cue.haptic > 0) Haptic(cue.haptic);
}

void Session::CountStat(const std::string& name, int32_t chapterSlot, const std::string& kind, int32_t level,
                        double hardness) {
    if (save.stats_off) return;
    // Keyed by event, chapter slot, kind and level; the hardness in percent is the count's value.
    statEvents.push_back({name, chapterSlot, kind, level});
    if (stats) stats->Count(name, chapterSlot, kind, level, std::lround(hardness * 100));
    ++eventCounts[name];
    ReportAnalytics(name, chapterSlot, kind, level);
}

void Session::DailyWon() {
    feats.CheckMetaFeats();
    reminderService.ScheduleReminders();
}

void Session::GiveGift(int32_t gift) {
    perks[static_cast<size_t>(gift - 1)] = 1;
    uint8_t& worn = sim.player.perks[static_cast<size_t>(gift - 1)];
    if (worn < 255) ++worn;
}

RescueFrame Session::Frame() const {
    RescueFrame f;
    f.viewW = viewW;
    f.viewH = viewH;
    f.ratio = ratio;
    std::copy(std::begin(insets), std::end(insets), f.insets);
    f.clock = clock;
    f.padInUse = padInUse;
    f.keysInUse = keysInUse;
    f.autoplay = autoplay;
    return f;
}

}  // namespace Nivo
