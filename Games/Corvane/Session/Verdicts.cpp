// The end of a hidden tour: the run's counters, and the verdict of the course's checks.
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Games/Corvane/Session/Session.h"
#include "Engine/Platform/Refusal.h"
#include "Games/Corvane/Session/Tours.h"

namespace Corvane {

namespace {
// The result is cut at 1023 characters, with the last byte kept for the terminator. The values go
// straight to snprintf, so they must match the format, and a std::string has to be passed as its
// c_str().
std::string Format(const char* format, auto... values) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, format, values...);
    return buf;
}

void Judge(const std::string& title, const std::string& checks, const std::vector<std::string>& failures,
           const char* passed) {
    // The checks line is printed whether the tour passed or not, and flushed before the throw, so
    // the numbers behind a failure are already out when the error travels up.
    std::printf("%s\n", checks.c_str());
    if (failures.empty()) {
        std::printf("%s\n", passed);
        std::fflush(stdout);
        return;
    }
    std::fflush(stdout);
    std::string message = title + " tour failed:";
    // All failures go into one exception, one per line under the title, so a single run shows
    // everything that was missed.
    for (const std::string& f : failures) message += "\n  - " + f;
    throw std::runtime_error(message);
}
}  // namespace

std::string Session::ProbeUi() {
    // While playing the focus is left empty, giving "screen=play focus="; menuFocus is shown only
    // on the pause screen.
    return std::string("screen=") + (paused ? "pause" : "play") + " focus=" + (paused ? menuFocus : std::string());
}

void Session::ReportRun() {
    // A ghost that could not be written ends the report here, before any stats are printed.
    if (!recordParWrite.Ok())
        throw Vorn::Util::OutputRefusal("--game-arg corvane.record_par", "pacemaker ghost", recordParPath,
                                        recordParWrite.code, recordParWrite.message);
    const RunStats& r = world.stats;
    // The longest plant is turned into milliseconds and cut, not rounded: 0.1257 prints as 125.
    std::printf(
        "CORVANE stats: plants=%d maxPlantMs=%d launches=%d vjetSteps=%d sparks=%d sideVaults=%d lateralM=%.2f "
        "wallKicks=%d refunds=%d popOffs=%d maxZ=%.2f shots=%d charged=%d spread=%d rolls=%d diveKicks=%d relays=%d "
        "bossCrits=%d bossClear=%d kills=%d shards=%d\n",
        r.plants, static_cast<int>(r.longestPlant * 1000.0f), r.launches, r.vjetSteps, r.sparks, r.sideVaults,
        r.lateralMetres, r.wallKicks, r.refunds, r.popOffs, r.highest, r.shots, r.charged, r.spread, r.rolls,
        r.diveKicks, r.relaysBroken, r.criticals, world.bossDefeated ? 1 : 0, r.kills, r.shards);
    std::fflush(stdout);
}

// Judging only reads the counters and changes nothing, so it can be asked in the middle of a run
// as well as at its end. The branches are tried in order and the first match returns: route, turf,
// the two courses known by file name, then the courtyard cases for anything else.
TourJudgement Session::JudgeTour(int frames) const {
    TourJudgement j;
    const RunStats& r = world.stats;
    const World& w = world;
    // A failed check is noted and judging goes on, so later checks are still made.
    auto check = [&](bool ok, const char* text) {
        if (!ok) j.failures.push_back(text);
    };
    const int bossClear = w.bossDefeated ? 1 : 0;

    if (w.level.HasRoute()) {
        const auto& stops = w.level.delivery.stops;
        j.checks = "Delivery " + w.level.delivery.key + " " + std::to_string(w.splits.size()) + "/" +
                   std::to_string(stops.size()) + " splits";
        for (float split : w.splits) j.checks += Format(" %.2f", split);
        // "high" is a flag, not a height: it turns 1 once the run's highest point reaches 6 m.
        j.checks += Format(" best %.2f falls %d high %d vents %d rings %d rails %d latM %.2f kicks %d vaults %d", best,
                           w.falls, r.highest >= 6.0f ? 1 : 0, r.vents, r.rings, r.rails, r.lateralMetres, r.wallKicks,
                           r.sideVaults);
        // Marks a result without title or pass text, which VerifyTour prints and throws in its own
        // shorter form.
        j.route = true;
        // One shared failure covers all of these limits, so the printed checks line is where to
        // see which one was missed. Only the wording depends on the course key, not the limits.
        if (w.splits.size() < 2 || r.sideVaults < 2 || r.wallKicks < 2 || r.lateralSteps < 20 || r.rails < 2 ||
            r.rings < 3 || r.vents < 1)
            j.failures.push_back(w.level.delivery.key == "harbor_run"
                                     ? "Delivery incomplete or unexpected rooftop route, wall transfer or recovery"
                                     : "Grand delivery course incomplete or missing expected traversal mechanics");
        return j;
    }

    if (w.IsTurf()) {
        // The number of murals comes from the level, so adding a tag spot raises what the tour
        // must tag.
        const int spots = static_cast<int>(w.level.tag_spots.size());
        check(r.rails >= 1 && r.corners >= 1, "Turf failed: curved rail grind / Corner Boost did not trigger");
        check(r.tricks >= 3, "Turf failed: expected >=3 Quorl/Vask tricks landed");
        check(r.manuals >= 1, "Turf failed: Jet-Manual combo link did not trigger");
        check(w.score >= 1500, "Turf failed: banked combo score < 1500");
        check(w.tagsDone >= spots, "Turf failed: not all graffiti murals tagged");
        // Both are needed: reaching heat 3 with the boss still standing fails, and so does a
        // defeat at lower heat.
        check(w.heat >= 3 && w.bossDefeated, "Turf failed: Heat 3 Iron Aegis Riot Mech showdown incomplete");
        j.title = "Corvane Veder Funk Turf";
        // Best combo, cans and rep are printed for information only; no check reads them.
        j.checks = Format("CORVANE VEDER FUNK TURF checks: score=%d bestCombo=%d corners=%d manuals=%d tricks=%d cans=%d "
                          "tags=%d/%d rep=%d heat=%d boss=%d",
                          w.score, w.bestCombo, r.corners, r.manuals, r.tricks, r.cans, w.tagsDone, spots, w.rep, w.heat,
                          bossClear);
        j.passed = "CORVANE Veder Funk Turf E2E PASSED (Curved Rails, Corner Boosts, Jet-Manual, Tricks, Murals & Heat 3 "
                   "Riot Mech)!";
        return j;
    }

    // Matched by exact file name. A renamed course file would fall through to the courtyard cases
    // and be judged by those.
    if (course == "harbor_blitz.lua") {
        check(r.diveKicks >= 1, "Porto Harbor Blitz failed: Dive-Kick rebound did not land");
        check(r.rails >= 1, "Porto Harbor Blitz failed: East High-Wire Rail Grind did not trigger");
        check(r.relaysBroken >= 3, "Porto Harbor Blitz failed: not all 3 Porto Rooftop Relays broken");
        check(r.criticals >= 1 && w.bossDefeated,
              "Porto Harbor Blitz failed: Iron Aegis Back-Core flank/defeat incomplete");
        j.title = "Corvane Porto Harbor Blitz";
        j.checks = Format("CORVANE PORTO HARBOR BLITZ checks: dive=%d rails=%d relays=%d/3 crits=%d boss=%d",
                          r.diveKicks, r.rails, r.relaysBroken, r.criticals, bossClear);
        j.passed = "CORVANE Porto Harbor Blitz E2E PASSED (Wrist Gauntlet, Dive-Kick, Rail Grind, 3 Relays & Porto Iron "
                   "Aegis)!";
        return j;
    }

    if (course == "parkour_course.lua") {
        check(r.rings >= 1, "Parkour Pass failed: Boost Ring did not trigger");
        check(r.lateralMetres >= 2.0f, "Parkour Pass failed: Lateral Wall-Run did not trigger");
        // The distance is asked for as well as the count, so touching the rail for a moment is not
        // enough.
        check(r.rails >= 1 && r.grindDistance >= 4.0f, "Parkour Pass failed: Skyway Grind Rail did not trigger");
        check(r.vents >= 1, "Parkour Pass failed: Skyway Launch Vent did not trigger");
        j.title = "Corvane Parkour Pass";
        // Gates are shown against the level's checkpoints but are not judged.
        j.checks = Format("CORVANE PARKOUR PASS checks: rings=%d latM=%.2f rails=%d (%.1fm) pads=%d gates=%d/%d", r.rings,
                          r.lateralMetres, r.rails, r.grindDistance, r.vents, r.gates,
                          static_cast<int>(w.level.checkpoints.size()));
        j.passed = "CORVANE Parkour Test Pass E2E PASSED (Boost Rings, Lateral Wall-Run, Rail Grind & Launch Vent)!";
        return j;
    }

    // The cases below mix two sources: the tour's own flags, which record that a stage was
    // reached, and the run's counters, which show how. A case with several checks can therefore
    // fail more than once.
    check(tour.roof1, "Case 1 failed: did not land on Tier 1 roof via System Wall + SideVault");
    check(r.longestPlant >= 0.14f, "Case 1 failed: WallPlant crouch anticipation skipped");
    check(r.sparks >= 3, "Case 1 failed: expected >=3 5Hz golden wall spark pulses");
    // The gauge is a fraction, so 0.85 is the 85% of the message.
    check(tour.roofGauge >= 0.85f, "Case 1 failed: rapid rooftop gauge refill did not reach >=85%");
    check(tour.roof2, "Case 2 failed: consecutive 2-tier wall-run + second SideVault failed");
    check(tour.harbor, "Case 3 failed: roof-to-roof Dash-Jump did not clear boulevard onto Harbor Roof");
    check(r.lateralMetres >= 3.5f, "Case 4 failed: extended lateral wall-run distance < 3.5 m");
    check(r.wallKicks >= 2 && r.refunds >= 1 && tour.alley,
          "Case 4 failed: wall-to-wall kick alley ascent / fresh-wall gauge refund failed");
    check(tour.popOff && r.popOffs >= 1, "Case 5 failed: empty-gauge MidWallPopOff did not trigger on 24 m Spire");
    check(tour.combat, "Case 6 failed: Ardevan buster rapid/charge takedown & shard pickup did not complete");
    // A shorter tour is not blamed for an unfinished mission, though C7_Mission is still printed
    // as 0.
    if (frames >= 1200)
        check(tour.mission,
              "Case 7 failed: Quillon Dive-Kick/Roll/Spreader + 3 Relays + Iron Aegis Back-Core takedown did not clear "
              "mission");
    j.title = "Corvane E2E";
    // The refill is rounded to a whole percent, so 0.857 prints as 86 where a plain cast would
    // give 85.
    j.checks = Format("CORVANE E2E checks: C1_Roof1=%d (refill=%d%%) C2_Roof2=%d (vaults=%d) C3_Harbor=%d C4_Alley=%d "
                      "(lat=%.2fm kicks=%d refunds=%d) C5_PopOff=%d C6_Combat=%d C7_Mission=%d (rolls=%d spread=%d dive=%d "
                      "relays=%d crits=%d boss=%d)",
                      tour.roof1 ? 1 : 0, static_cast<int>(std::lround(tour.roofGauge * 100.0f)), tour.roof2 ? 1 : 0,
                      r.sideVaults, tour.harbor ? 1 : 0, tour.alley ? 1 : 0, r.lateralMetres, r.wallKicks, r.refunds,
                      tour.popOff ? 1 : 0, tour.combat ? 1 : 0, tour.mission ? 1 : 0, r.rolls, r.spread, r.diveKicks,
                      r.relaysBroken, r.criticals, bossClear);
    j.passed = "CORVANE E2E tour PASSED all 7 traversal, Quillon combat & Iron Aegis boss cases!";
    return j;
}

bool Session::TourSettled() const {
    // Every check counts up and never back, so a tour that passes them all now passes at its end
    // (the mission case is asked for whatever the frame). A tour taking shots, or asked for its
    // last frame or a profile, still has work; so has a route asked to keep its records or a
    // pacemaker ghost, until its finish has written them.
    if (!animSheetFolder.empty() || !shotsFolder.empty() || spec.wholeRun) return false;
    // Mission state 2 is the finish. A route that neither keeps records nor writes a ghost skips
    // this wait and is judged on its counters alone.
    if (world.level.HasRoute() && (saveFileGiven || !recordParPath.empty()) && world.missionState != 2) return false;
    // INT_MAX is above the 1200-frame limit, so the mission case is always included here.
    return JudgeTour(INT_MAX).failures.empty();
}

void Session::VerifyTour(int kind, int frames, int, int) {
    // Other kinds of tour have no verdict and return without printing anything. The last two
    // parameters are unnamed and play no part.
    if (kind < 2 || kind > 4) return;
    // A filmstrip run only captures poses, so it reports their number and is never judged against
    // the course.
    if (!animSheetFolder.empty()) {
        std::printf("CORVANE Animation Filmstrip Tour captured %d poses into %s\n", tour.poses, animSheetFolder.c_str());
        std::fflush(stdout);
        return;
    }
    const TourJudgement j = JudgeTour(frames);
    if (j.route) {
        std::printf("%s\n", j.checks.c_str());
        std::fflush(stdout);
        // Routes throw the bare failure text, without the "tour failed:" title and list that Judge
        // builds. The checks line has been flushed by then.
        if (!j.failures.empty()) throw std::runtime_error(j.failures[0]);
        return;
    }
    Judge(j.title, j.checks, j.failures, j.passed.c_str());
}

}  // namespace Corvane
