/*
 * Eases a hand's speed towards the current cue's direction and adds a fading kick after a perfect
 * stroke. Each call restarts or advances the clock, turns newly answered bits into a stroke, then
 * eases the offset. The caller's StrokeState carries everything between calls.
 */
#include "Games/Tamsek/Session/HandsOnCueStandIn.h"

#include <algorithm>
#include <cmath>

namespace Tamsek::HandsOn {

namespace {

int32_t CueDirection(const Station& s, int32_t cue) { return (s.directions >> cue) & 1 ? 1 : -1; }

int32_t CurrentCue(const Station& s, int64_t tick) {
    const int64_t beat = std::max<int64_t>(s.beat, 1);
    const int64_t c = (tick - s.cueStart) / beat;
    return int32_t(std::clamp<int64_t>(c, 0, std::max(1, int(s.steps)) - 1));
}

}  // namespace

uint8_t Cue(StrokeState& m, const Station& s, int64_t tick, double step) {
    const double g = double(tick) / 120.0;
    double e = 0;
    if (m.station != s.id || m.batch != s.batchNumber || tick < m.lastTick) {
        m = StrokeState{};
        m.station = s.id;
        m.batch = s.batchNumber;
        m.lastStrokeTick = tick - 120;
        m.clock = g;
        m.strokeStart = g - 1;
        m.offset = 1.65 * CueDirection(s, CurrentCue(s, tick));
    } else {
        // One redraw adds at most 0.05 s, and the result is then held between g and g + 0.1: at
        // tick 240, between 2.0 and 2.1.
        const double next = std::clamp(m.clock + std::clamp(step, 0.0, 0.05), g, g + 0.1);
        e = std::clamp(next - m.clock, 0.0, 0.1);
        m.clock = next;
    }
    const uint8_t fresh = uint8_t(s.triedBits & ~m.seenBits);
    if (fresh) {
        // Several new answers make one stroke, for the highest bit: fresh 00000110 gives cue 2.
        int32_t cue = 7;
        while (cue > 0 && !((fresh >> cue) & 1)) --cue;
        m.strokeStart = m.clock;
        m.lastStrokeTick = tick;
        m.strokeCue = cue;
        m.strokeSign = CueDirection(s, cue);
        m.strokePerfect = (s.hitBits >> cue) & 1;
    }
    const double kick = m.strokePerfect ? 3.0 * m.strokeSign * std::exp(-4.0 * (m.clock - m.strokeStart)) : 0.0;
    const double target = 1.65 * CueDirection(s, CurrentCue(s, tick)) + kick;
    const double before = m.offset;
    // A restart leaves e at 0, so neither offset nor travelled moves; 0.05 s closes about 33% of
    // the gap.
    m.offset += (1 - std::exp(-8 * e)) * (target - m.offset);
    m.travelled += (before + m.offset) / 2 * e;
    m.seenBits = s.triedBits;
    m.lastTick = tick;
    return s.triedBits;
}

}  // namespace Tamsek::HandsOn
