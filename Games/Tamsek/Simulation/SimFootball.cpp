// Football moments (goal windows that freeze patience) and the football kid, whose every tick
// the rules file's tick_incident hook decides through the kid context.
#include <algorithm>
#include <cmath>

#include "Engine/Scripting/Sandbox.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

namespace {
// Opens goal windows in which waiting guests lose no patience, and moves the football kid and his
// ball as the rules file directs. ScheduleFootball picks a start tick clear of shift events, and
// TickFootball tests the conditions again at that tick before it opens the window. TickKidScript
// gives the hook a set of functions that act directly on the Sim, with WalkKid doing the movement.
// Once scriptError is set, the kid's hook is no longer called.
constexpr float kPi = 3.14159265f;
using LeasePtr = std::shared_ptr<Vorn::Scripts::Lease>;

// The bound lambdas hold a raw Sim pointer, so they are registered through this wrapper, which
// ties them to the lease of the current hook call.
template <class F>
void Bind(sol::table& ctx, const char* name, const LeasePtr& lease, F fn) {
    ctx.set_function(name, Vorn::Scripts::Guarded<F>::Wrap(lease, std::move(fn)));
}
}  // namespace

// Tests the span from a to b against each event, widened by the gap on both sides. With a gap of
// 1200 ticks and an event from 5000 to 6000, a window may end at 3800 or start at 7200, but not
// overlap what lies between.
bool Sim::IsEventWindowFree(int64_t a, int64_t b) const {
    const Shift& shift = data->shift;
    const int64_t g = SecondsToTicks(data->football.eventGap);
    for (const EventRunner& r : eventRunners) {
        if (r.event < 0 || static_cast<size_t>(r.event) >= shift.events.size()) continue;
        const ShiftEvent& ev = shift.events[r.event];
        int64_t begin = 0, end = 0;
        if (ev.powerCut) {
            begin = r.startTick;
            end = r.startTick + SecondsToTicks(ev.durationSeconds);
        } else {
            begin = r.warnTick;
            end = r.startTick;
            // A customer without its own gap counts as 3 s: three customers with the single gap 2
            // end the event 2 + 3 + 3 = 8 s after its start.
            for (size_t i = 0; i < ev.customers.size(); ++i)
                end += SecondsToTicks(i < ev.gaps.size() ? ev.gaps[i] : 3.0f);
        }
        if (a < end + g && begin - g < b) return false;
    }
    return true;
}

void Sim::ScheduleFootball(int64_t a) {
    const Shift& shift = data->shift;
    const FootballTuning& f = data->football;
    footballNextTick = 0;
    if (!shift.worldEvents) return;
    // Outside endless shifts there is at most one goal window per shift.
    if (!shift.endless && goalCount > 0) return;
    const int64_t d = SecondsToTicks(f.duration);
    const int64_t last = shift.endless ? a + SecondsToTicks(f.window) : phaseDeadline - SecondsToTicks(f.closingGap) - d;
    uint64_t n = 0;
    // Picks evenly among the free starts, one second apart, without storing them. The nth free
    // start replaces the choice with chance 1/n, so the first is always taken and, of three, each
    // ends up with a third.
    for (int64_t t = a; t <= last; t += 120) {
        if (!IsEventWindowFree(t, t + d)) continue;
        ++n;
        if (NextRandom(footballRng) % n == 0) footballNextTick = t;
    }
    // Keeps an endless shift trying when no start was free. This tick is not checked here;
    // TickFootball checks it when it comes.
    if (shift.endless && n == 0) footballNextTick = last + SecondsToTicks(f.cooldown);
}

void Sim::TickFootball() {
    const Shift& shift = data->shift;
    const FootballTuning& f = data->football;
    if ((clockHeld && !shift.goalLesson) || finished || phase != 1) return;
    if (footballNextTick != 0 && tick >= footballNextTick) {
        // Cleared before the conditions are tested, so a failed attempt is spent: a campaign shift
        // does not retry it, while an endless one schedules anew below.
        footballNextTick = 0;
        // Drawn whatever the conditions say, so each attempt uses one number for the chance.
        const float draw = NextRandomFloat(footballRng);
        const int64_t d = SecondsToTicks(f.duration);
        bool someoneWaits = false;
        for (const Customer& c : customers)
            if ((c.state == 1 || c.state == 2) && c.patienceDeadline > tick) someoneWaits = true;
        if (shift.worldEvents && f.chance > draw && someoneWaits && !powerCut && incident == 0 &&
            (shift.endless || tick + d <= phaseDeadline - SecondsToTicks(f.closingGap)) && IsEventWindowFree(tick, tick + d)) {
            ++goalCount;
            goalStart = tick;
            goalWindowEnd = tick + d;
            Emit(EvGoalWindow, PackPoint(Layout().service), 0, 0);
        }
        if (shift.endless) ScheduleFootball(tick + d + SecondsToTicks(f.cooldown));
    }
    // Moving the deadline one tick per tick holds the remaining time still: a guest with 600 ticks
    // left still has 600 when the window closes. Guests already out of patience are not revived.
    if (GoalWindowOpen())
        for (Customer& c : customers)
            if ((c.state == 1 || c.state == 2) && c.patienceDeadline > tick) ++c.patienceDeadline;
}

// Moves the kid one tick along his path and returns true once the last waypoint is reached. False
// means still walking, no path, or blocked.
bool Sim::WalkKid(Point target, float speed) {
    if (kidPath.empty() || kidPathTarget.x != target.x || kidPathTarget.y != target.y) {
        PlanPath(kidPath, incidentPoint, target, 0.2f);
        kidPathTarget = target;
        kidPathStep = 0;
    }
    if (kidPath.empty()) return false;
    if (!std::isfinite(speed)) speed = 0.1f;
    // Speed is per second, so 3 moves 0.025 per tick. The lower clamp keeps him moving even if the
    // script passes zero or a negative speed.
    float left = std::clamp(speed, 0.1f, 10.0f) / 120.0f;
    while (static_cast<size_t>(kidPathStep) < kidPath.size()) {
        const Point p = kidPath[static_cast<size_t>(kidPathStep)];
        const float dx = p.x - incidentPoint.x, dy = p.y - incidentPoint.y;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // Counts as reached, which also avoids dividing by a distance near zero below.
        if (dist < 0.002f) {
            ++kidPathStep;
            continue;
        }
        if (left <= 0) break;
        const float step = std::min(dist, left);
        const Point next{incidentPoint.x + dx / dist * step, incidentPoint.y + dy / dist * step};
        // Dropping the path makes the next call plan a new one from where he stands.
        if (IsBlocked(next, 0.2f)) {
            kidPath.clear();
            kidPathStep = 0;
            return false;
        }
        incidentPoint = next;
        kidFacing = std::atan2(dy, dx);
        kidWalking = 1;
        // Unused distance carries past a waypoint: with 0.025 to go and the waypoint 0.01 away,
        // 0.015 is left for the next leg.
        left -= step;
        if (dist - step < 0.001f) ++kidPathStep;
        else break;
    }
    if (!ballKicked) {
        ballPoint = {incidentPoint.x + 0.25f * std::cos(kidFacing), incidentPoint.y + 0.25f * std::sin(kidFacing)};
        ballHeight = 0.16f;
    }
    return static_cast<size_t>(kidPathStep) >= kidPath.size();
}

void Sim::TickKidScript() {
    if (!data || !data->ruleSet || !data->ruleSet->Has(Hook::TickIncident) || !scriptError.empty()) return;
    RuleSet& rules = *data->ruleSet;
    Sim* s = this;
    kidWalking = 0;
    HookResult r = rules.CallHook(Hook::TickIncident, true, [&](lua_State* L, const LeasePtr& lease) {
        sol::state_view lua(L);
        sol::table ctx = EventContext(rules, lua, lease);
        Bind(ctx, "walk", lease, [s](std::string target, double speed) -> bool {
            const Kitchen& k = s->Layout();
            // The target for any name other than "kick" or "exit".
            Point to{k.x1 + 1, k.y1 + k.patioDoorOffset - 2.1f};
            if (target == "kick") to = s->kickPoint;
            else if (target == "exit") to = s->KidGate();
            return s->WalkKid(to, static_cast<float>(speed));
        });
        Bind(ctx, "stage", lease, [s](double stage, double seconds) {
            // Checked before anything is written, so a bad call leaves stage, deadline and path as
            // they were.
            if (!std::isfinite(stage) || std::floor(stage) != stage || stage < 0 || stage > 5 || !std::isfinite(seconds) ||
                seconds < 0 || seconds > 60)
                throw std::runtime_error("Invalid NPC stage/duration");
            s->incidentStage = static_cast<int32_t>(stage);
            s->incidentDeadline = s->tick + SecondsToTicks(static_cast<float>(seconds));
            s->kidPath.clear();
            s->kidPathStep = 0;
        });
        Bind(ctx, "face_target", lease, [s]() {
            if (s->incidentStation < 0) return;
            const Point st = s->stations[s->incidentStation].position;
            s->kidFacing = std::atan2(st.y - s->incidentPoint.y, st.x - s->incidentPoint.x);
        });
        Bind(ctx, "ball_flight", lease, [s](double t) {
            const float a = std::isfinite(t) ? static_cast<float>(std::clamp(t, 0.0, 1.0)) : 0.0f;
            if (!s->ballKicked) {
                s->ballKicked = 1;
                // Backdates the launch to fit the progress passed in: at t = 0.2 of a 0.75 s
                // flight, the kick was 0.15 s ago.
                s->ballLaunchTick = s->tick - SecondsToTicks(static_cast<float>(s->Setting("ball_flight", 0.75)) * a);
            }
            if (s->incidentStation < 0) return;
            const Point st = s->stations[s->incidentStation].position;
            s->ballPoint = {s->kickPoint.x + (st.x - s->kickPoint.x) * a, s->kickPoint.y + (st.y - s->kickPoint.y) * a};
            // A straight rise from 0.16 to 0.8 plus an arc that is zero at both ends; halfway the
            // height is 0.16 + 0.32 + 0.9 = 1.38.
            s->ballHeight = 0.16f + 0.64f * a + 0.9f * std::sin(kPi * a);
        });
        Bind(ctx, "ball_rest", lease, [s](double t) {
            const float c = std::isfinite(t) ? static_cast<float>(std::clamp(t, 0.0, 1.0)) : 0.0f;
            if (s->incidentStation < 0) return;
            const Point st = s->stations[s->incidentStation].position;
            Point d{s->kickPoint.x - st.x, s->kickPoint.y - st.y};
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            if (len > 1e-6f) d = {d.x / len, d.y / len};
            // Rolls the ball from the station back towards the kick point, up to 0.85 away,
            // starting at the height where the flight ended.
            s->ballPoint = {st.x + d.x * 0.85f * c, st.y + d.y * 0.85f * c};
            s->ballHeight = 0.8f - 0.64f * c;
        });
        Bind(ctx, "hit", lease, [s]() { s->DropMachine(); });
        Bind(ctx, "finish", lease, [s]() {
            if (s->incident == 2) s->EndIncident();
        });
        // These values are a snapshot: a call to stage during the hook does not change what the
        // script reads here.
        sol::table n = lua.create_table();
        n["kind"] = static_cast<int32_t>(s->incident);
        n["stage"] = s->incidentStage;
        n["remaining"] = static_cast<double>(s->incidentDeadline - s->tick) / 120.0;
        n["scolded"] = s->kidScolded != 0;
        n["kicked"] = s->ballKicked != 0;
        n["ball_age"] = static_cast<double>(s->tick - s->ballLaunchTick) / 120.0;
        n["impacted"] = s->ballImpacted != 0;
        ctx.push();
        n.push();
        return 2;
    });
    if (r.called && !r.ok) {
        scriptError = r.error;
        // Ends the kid's incident on failure, since the hook that would finish it will not run
        // again.
        if (incident == 2) EndIncident();
    }
}

}  // namespace Tamsek
