// End of a scripted run: the verdict that fails a tour which did not really play its shift, and
// the run report on standard output.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <iostream>
#include <stdexcept>

#include "Games/Tamsek/Session/Session.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Refusal.h"

namespace Tamsek {

namespace {

// Callers rely on the throw to leave TourVerdict, so code after a failed check never runs and can
// use what the check has proved, such as a non-null sim.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

}  // namespace

// Runs its checks in order and throws at the first one not met; a normal return is the pass. Broad
// checks come first, so a message about one shift means the tour did run, admit customers and act.
void Session::TourVerdict(int kind, int, int, int) {
    if (kind == 0) {
        // Kind 0 is settled before the sim is looked at, so a run with neither a tour nor a touch
        // tour passes even with no sim.
        if (spec.touchTour) tours.touch.Verdict(*this, glfwGetCurrentContext());
        return;
    }
    if (!sim) Fail("Tamsek tour: no sim ran");
    const Sim& k = *sim;
    // The bound is inclusive: 999 ticks fail and 1000 pass. For kinds other than 0 and 2 this is
    // the last check.
    if (k.tick < 1000) Fail("Tamsek tour: sim barely ran (" + std::to_string(k.tick) + " ticks)");
    if (kind != 2) return;
    const Shift& shift = data.shift;
    if (shift.sandbox) {
        // A sandbox shift is judged by its lesson alone and returns here, ahead of the admission
        // and action counts below.
        if (k.clockHeld && k.IsLessonDone()) return;
        Fail("Tamsek test-kitchen tour: the practice task was not completed through player actions");
    }
    if (k.admitted < 1) Fail("Tamsek level tour: no customers were admitted");
    int32_t total = 0;
    // Actions are summed over the whole driver array, so 3 from one driver and 2 from another give
    // 5, which is short of the 8 needed.
    for (const TourDriver& d : tours.drivers) total += d.actions;
    if (total < 8) Fail("Tamsek level tour: driver completed only " + std::to_string(total) + " actions");
    // From five players up, the tour must also show that the whole crew was seated and took part.
    // A total of 8 actions could come from one busy chef.
    if (localCrew > 4) {
        if (k.crewSize != localCrew)
            Fail("Tamsek crew tour: the kitchen seated " + std::to_string(k.crewSize) + " of " +
                 std::to_string(localCrew) + " chefs");
        // The bound is the smaller of crew and seats, which keeps the index within the seats. The
        // message counts chefs from 1, so an idle driver 4 is reported as chef 5.
        for (int32_t i = 0; i < std::min(localCrew, kSeats); ++i)
            if (tours.drivers[size_t(i)].actions == 0)
                Fail("Tamsek crew tour: chef " + std::to_string(i + 1) + " never acted");
        if (k.served < 4 || k.hearts < 1)
            Fail("Tamsek crew tour: the crew served " + std::to_string(k.served) + " guests and has " +
                 std::to_string(k.hearts) + " hearts left");
    }
    if (shift.id == "b01" && !(k.finished && k.served >= shift.goalServes && k.result.passed))
        Fail("Tamsek first-day tour: welcome goal was not completed");
    // The served count must be exactly 1, so a second serving fails the lesson just as none does.
    if (shift.tutorial && !(k.finished && k.TutorialStep() == 9 && k.served == 1))
        Fail("Tamsek tutorial tour: lesson was not completed through player actions");
    if (shift.id == "g02") {
        if (!tours.stats.servedByRecipe.count("hawawshi"))
            Fail("Tamsek grill tour: no hawawshi was baked in the oven and served");
        if (k.incidentCount < 1) Fail("Tamsek grill tour: no fire broke out during service");
        // Slot 3 of fixed is the fire count, as the report below labels it. A fire that was fixed
        // while toolUsed stayed false still fails.
        if (!tours.stats.toolUsed || tours.stats.fixed[3] < 1)
            Fail("Tamsek grill tour: the fire was not put out with the extinguisher");
    }
    if (shift.id == "q02") {
        if (tours.stats.tableServes < 1) Fail("Tamsek patio tour: no dish was served at a patio table");
        if (tours.stats.tablesCleared < 1) Fail("Tamsek patio tour: no dirty table was cleared");
        // Both halves are needed: a refusal must have been seen, and no scoop may have gone in on
        // top of a full sandwich.
        if (tours.stats.refused < 1 || tours.stats.overfilled > 0)
            Fail("Tamsek patio tour: a sandwich with its ful did not refuse a second scoop");
        int32_t fixed = 0;
        // Slots 1 to 4 are power, kid, fire and spill; one fix of whichever kind came up is
        // enough.
        for (int32_t kindFixed = 1; kindFixed <= 4; ++kindFixed) fixed += tours.stats.fixed[size_t(kindFixed)];
        if (k.incidentCount < 1 || fixed == 0) Fail("Tamsek patio tour: the day's incident was not fixed by a chef");
    }
    if (shift.id == "k01" || shift.id == "lab") {
        int32_t windowServes = 0;
        for (const Chef& c : k.chefs) windowServes += c.serves;
        // Either count will do: a chef with one serve passes the shift even while the sim's served
        // total is 0.
        if (k.served < 1 && windowServes == 0) Fail("Tamsek level tour: production ran but nothing was served");
    }
}

void Session::RunReport() {
    // The recording is written at the run's end, where a file that cannot be written fails the run
    // as any output the user named does.
    if (!recorder.path.empty() && !recorder.samples.empty()) {
        // The object is named so that it lives to the end of the block, through WriteWav and the
        // throw; an unnamed temporary would be gone after its own statement.
        const Vorn::Lifecycle::Doing doing("writing the sound recording to " + recorder.path);
        Vorn::Util::AtomicResult written;
        if (!recorder.WriteWav(&written))
            throw Vorn::Util::OutputRefusal("--game-arg tamsek.audio-record", "sound recording", recorder.path, written.code,
                                            written.message);
    }
    std::ostream& out = std::cout;
    // The recording above needs no sim, so it is already written when a run without one leaves
    // here with its single line.
    if (!sim) {
        out << "Tamsek: no sim.\n";
        out.flush();
        return;
    }
    if (auto it = spec.gameArgs.find("tamsek.layout-json"); it != spec.gameArgs.end()) LayoutJson(it->second);
    const Sim& k = *sim;
    int64_t tourSteps = 0;
    // A finished step that also counted as an action adds two: a driver at step 2 with 1 action
    // contributes 3.
    for (const TourDriver& d : tours.drivers) tourSteps += d.stepIndex + d.actions;
    out << "Tamsek: tick=" << k.tick << " phase=" << int(k.phase) << " orders=" << k.customers.size()
        << " admitted=" << k.admitted << " served=" << k.served << " walkouts=" << k.walkouts
        << " revenue=" << k.revenue << " hearts=" << k.hearts << " items=" << k.items.size()
        << " tourSteps=" << tourSteps << " incident=" << int(k.incident) << " lessonDone=" << (k.incidentDone ? 1 : 0)
        << "\n";
    for (const Chef& c : k.chefs) {
        // Skipped seats print no line, so the chef numbers in the report can have gaps; the number
        // shown is the seat, not a running count.
        if (!c.present || !c.active) continue;  // seats beyond the crew keep their defaults
        out << "  chef" << c.seat << " (" << c.position.x << "," << c.position.y << ") carried=" << c.hands[0]
            << " target=" << c.target << "\n";
    }
    if (tours.kind != 0) {
        // Drivers without a route are listed as well, as step=0/0 done=0, so the driver lines
        // always match the array's length.
        for (size_t i = 0; i < tours.drivers.size(); ++i)
            out << "  driver" << i << " step=" << tours.drivers[i].stepIndex << "/" << tours.drivers[i].route.size()
                << " done=" << tours.drivers[i].actions << "\n";
        out << "  tour served:";
        for (const auto& [id, count] : tours.stats.servedByRecipe) out << " " << id << "=" << count;
        out << " tableServes=" << tours.stats.tableServes << " tablesCleared=" << tours.stats.tablesCleared
            << " incidents=" << k.incidentCount << " fixed(power,kid,fire,spill)=" << tours.stats.fixed[1] << ","
            << tours.stats.fixed[2] << "," << tours.stats.fixed[3] << "," << tours.stats.fixed[4]
            << " tool=" << (tours.stats.toolUsed ? 1 : 0) << " refused=" << tours.stats.refused
            << " overfilled=" << tours.stats.overfilled << "\n";
        for (const Station& s : k.stations) {
            // A station is left out when it has state 0 and no portions; one with state 0 but food
            // left in it is still shown.
            if (s.state == 0 && s.portions <= 0) continue;
            // A negative def has no entry in data.stations, so it must not be used as an index;
            // such a station prints without a name.
            const std::string id = s.def >= 0 ? data.stations[size_t(s.def)].id : std::string();
            out << "  station " << id << " state=" << int(s.state) << " portions=" << s.portions
                << " workt=" << s.progress << "\n";
        }
    }
    out.flush();
}

}  // namespace Tamsek
