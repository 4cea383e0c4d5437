// What a developer launch opens and what it must leave alone: every day unlocked without
// manufacturing progress, a developer host's day choice, the four test-kitchen lessons played
// through real chef input by crews of one, two and eight, and the online practice flow.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/RoomTestProbe.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;

// Shared by all the scenarios below. It refers to the session without owning it, so the session
// must outlive it, and the profile and role one scenario leaves behind are what the next one
// starts from.
struct Fixture {
    Session& s;
    fs::path file;
    // The save file's text before any scenario ran; comparing the whole text catches any change to
    // the file.
    std::string reference;
    Check check;

    // Looked up on each call, so it gives the session's current sim after another StartShift.
    Sim& sim() { return *s.sim; }
};

void Stand(Sim& sim, Point at, float facing) {
    Chef& c = sim.chefs[0];
    // Both positions are set so that the jump does not count as movement between two ticks.
    c.position = c.previousPosition = at;
    c.velocity = {0, 0};
    c.facing = facing;
    // Drops the target chosen at the old place, so a press cannot act on a station the chef has
    // left.
    c.target = -1;
}

void AtStation(Sim& sim, int station) {
    const Station& st = sim.stations[size_t(station)];
    // A station's facing points out of its front, so half a turn more makes the chef look back at
    // it: for a station facing 0 the chef faces pi.
    Stand(sim, Sim::StationFrontPoint(st), st.facing + kPi);
}

// One tick with the grab button pressed.
void Press(Sim& sim) {
    Frames frames{};
    frames[0].interact = 1;
    StepClearing(sim, 1, frames);
}

void HoldWork(Sim& sim, int ticks) {
    Frames frames{};
    frames[0].work = 1;
    StepClearing(sim, ticks, frames);
}

Point BesideTable(const Sim& sim) {
    const Kitchen& k = sim.Layout();
    // Without a table the point falls back to a fixed spot in the layout, so the lesson fails its
    // checks instead of indexing an empty list.
    const Point table = sim.tables.empty() || k.tables.empty() ? Point{k.x1 + 3.15f, k.y0 + 2.0f} : sim.TablePointOf(0);
    // One unit towards lower x, so a chef with facing 0 looks at the table: a table at (5, 2)
    // gives (4, 2).
    return {table.x - 1.0f, table.y};
}

// The last entry is the guest added most recently. The pointer goes into the sim's own list, so
// fetch it again after running ticks.
const Customer* Newest(const Sim& sim) { return sim.customers.empty() ? nullptr : &sim.customers.back(); }

// Follows one table through its states: 2 once the tea is served, 3 at the extra request, 5 when
// it needs clearing and 0 when it is free again. Each wait starts from the state the step before
// it reached.
void PatioLesson(Fixture& f) {
    Sim& sim = f.sim();
    const DataSet& data = f.s.data;
    bool owned = true;
    for (const char* id : {"patio_table", "patio_shade", "table_caddy"}) {
        const int32_t index = IndexOf(data.upgradeIndex, id);
        // An id missing from the data gives a negative index and counts as not owned, rather than
        // being searched for.
        owned = owned && index >= 0 &&
                std::find(sim.ownedUpgrades.begin(), sim.ownedUpgrades.end(), index) != sim.ownedUpgrades.end();
    }
    // The table count must be one above the shift's own number. larger_pots is in the saved
    // profile, so finding it here would mean that campaign purchases leaked into the lesson.
    f.check(owned && int(sim.tables.size()) == data.shift.tables + 1 && !sim.HasUpgrade("larger_pots"),
            "table upgrades are borrowed independently of campaign purchases");

    Stand(sim, BesideTable(sim), 0);
    Press(sim);
    const bool served = !sim.tables.empty() && sim.tables[0].state == 2 && sim.chefs[0].HandsEmpty();
    f.check(served, "prepared tea serves the practice guest through real interaction");
    RunIdleTicks(sim, 1452);
    const Customer* guest = Newest(sim);
    f.check(!sim.tables.empty() && sim.tables[0].state == 3 && guest && guest->tableExtra,
            "patio test reliably reaches the mid-meal extra request");

    // The order matters: the cup is taken first, filled at the kettle and finished at the
    // assembly. A station the kitchen lacks is skipped, and the check on the finished dish then
    // reports it.
    for (const char* kind : {"rack_cups", "kettle", "assembly"}) {
        const int station = FindStation(sim, data, kind);
        if (station < 0) continue;
        AtStation(sim, station);
        Frames frames{};
        frames[0].interact = 1;
        const bool assembly = std::string(kind) == "assembly";
        if (assembly) frames[0].work = 1;
        // Cup and kettle need a single press, while the assembly gets the press and then 144 ticks
        // of held work.
        StepClearing(sim, assembly ? 144 : 1, frames);
    }
    const Dish* made = sim.Item(sim.chefs[0].hands[0]);
    // Fetched again because the guest list may have changed during the ticks above.
    guest = Newest(sim);
    f.check(made && made->finished && guest && !guest->lines.empty() && made->recipe == guest->lines.front().recipe,
            "prepared kettle supports making the extra tea through cup, kettle and assembly inputs");

    Stand(sim, BesideTable(sim), 0);
    Press(sim);
    RunIdleTicks(sim, 996);
    f.check(!sim.tables.empty() && sim.tables[0].state == 5, "extra tea is followed by the real departure and clearing phase");
    HoldWork(sim, 84);
    // Revenue and served must still be zero although two teas were handed over, which shows that
    // practice earns nothing.
    f.check(sim.IsLessonDone() && !sim.tables.empty() && sim.tables[0].state == 0 && sim.revenue == 0 && sim.served == 0,
            "table practice completes without money or campaign credit");
}

void PowerLesson(Fixture& f) {
    Sim& sim = f.sim();
    const Point breaker = sim.BreakerPoint();
    // Half a unit below the breaker in y with a facing of a quarter turn, so the chef looks
    // towards higher y, straight at it.
    Stand(sim, {breaker.x, breaker.y - 0.5f}, 1.5708f);
    HoldWork(sim, 960);
    f.check(sim.IsLessonDone() && !sim.powerCut && sim.incident == 0,
            "power test can be completed by holding the real breaker control");
}

void FootballLesson(Fixture& f) {
    Sim& sim = f.sim();
    // Steps one tick at a time to stop on the tick the machine falls, and gives up after 3120 so
    // that a kid who never hits one fails the check instead of looping forever.
    for (int i = 0; i < 3120 && sim.machineStation < 0; ++i) RunIdleTicks(sim, 1);
    const bool down = sim.machineStation >= 0;
    f.check(down, "football drill launches the actual kid and knocks down a machine");
    // A long wait with nobody helping: the incident itself must end, yet the lesson must stay open
    // until a chef puts the machine back.
    RunIdleTicks(sim, 2880);
    f.check(!sim.IsLessonDone() && sim.incident == 0, "football drill waits for manual recovery after the kid leaves");
    if (!down || sim.machineStation < 0) return;
    // Copied because machineStation returns to -1 once the machine is back, while its old place is
    // still needed to carry it there.
    const int home = sim.machineStation;
    Stand(sim, sim.machinePoint, 0);
    Press(sim);
    f.check(sim.machineStation >= 0 && sim.machineCarrier == 0, "football drill can pick up the unlocked machine");
    const Station& st = sim.stations[size_t(home)];
    Stand(sim, Sim::StationFrontPoint(st), st.facing + 3.14159f);
    Press(sim);
    RunIdleTicks(sim, 48);
    f.check(sim.IsLessonDone() && sim.machineStation < 0, "football drill completes only after the machine is put back");
}

void FireLesson(Fixture& f) {
    Sim& sim = f.sim();
    RunIdleTicks(sim, 372);
    const Kitchen& k = sim.Layout();
    // The extinguisher is stored as an offset from the kitchen's (x1, y1) corner. The chef stands
    // half a unit below it in y and looks up at it.
    Stand(sim, {k.x1 + k.extinguisher.x, k.y1 + k.extinguisher.y - 0.5f}, 1.5708f);
    Press(sim);
    f.check(sim.toolHolder == 0, "fire test allows taking the real extinguisher");
    // With no burning station the chef stays where he is and the final check fails, instead of an
    // index of -1 being used.
    if (sim.incidentStation >= 0) {
        const Station& st = sim.stations[size_t(sim.incidentStation)];
        // Facing the station matters here, because the extinguisher works in the direction the
        // chef looks.
        Stand(sim, Sim::StationFrontPoint(st), st.facing + kPi);
    }
    HoldWork(sim, 504);
    f.check(sim.IsLessonDone() && sim.incident == 0, "fire test completes with directional extinguisher input");
}

// Runs one lesson from start to forced end. Role 0 plays offline with the local crew, so
// StartLesson goes straight to play instead of through the ready room.
void PlayLesson(Fixture& f, int crew, int lesson) {
    Session& s = f.s;
    s.room.SetRole(0);
    s.localCrew = crew;
    s.OpenTestKitchen();
    s.selectedLesson = lesson;
    s.StartLesson();
    Sim& sim = f.sim();
    f.check(s.screen == Screen::Play && s.flow.introTip < 0 && sim.clockHeld && s.data.shift.sandbox &&
                sim.chefCount == crew,
            "each test starts immediately without cards, unlocks or a service clock");
    f.check(std::find(s.shiftList.begin(), s.shiftList.end(), s.shiftPath) != s.shiftList.end(),
            "each practice file is discoverable by network clients");
    f.check(sim.IsPatioReachable() && sim.CheckItemLinks(), "every practice crew has a reachable patio and valid item ownership");

    // The task is set up by the first tick, so nothing about it can be checked before this one.
    RunIdleTicks(sim, 1);
    const int64_t gap = sim.phaseDeadline - sim.tick;
    // Lessons 1 to 3 have the same number as their incident: power 1, football 2, fire 3. Lesson 0
    // has no incident and is recognised by its waiting guest.
    f.check(lesson == 0 ? sim.incident == 0 && !sim.customers.empty() : sim.incident == lesson,
            "requested incident or table task appears on the first simulation tick");
    // The value passed below is larger than this countdown, which gives the window every reason to
    // open; the held clock and the unchanged gap show that it did not.
    s.loop.windowCountdown = 1.0f;
    s.OpenWindow(2.0f);
    f.check(sim.clockHeld && sim.phaseDeadline - sim.tick == gap, "test kitchen cannot accidentally open normal service");

    switch (lesson) {
        case 0: PatioLesson(f); break;
        case 1: PowerLesson(f); break;
        case 2: FootballLesson(f); break;
        default: FireLesson(f); break;
    }

    Sim copy;
    // Started with the same crew and run id but none of the lesson's upgrades or progress, so
    // equal hashes mean the snapshot carried them.
    copy.StartShift(s.data, crew, {}, sim.runId, nullptr);
    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, sim);
    Vorn::Net::ByteReader r(bytes);
    const bool read = KitchenSnapshot::Read(r, copy);
    f.check(read && r.Ok() && r.Remaining() == 0 && KitchenSnapshot::Hash(copy) == KitchenSnapshot::Hash(sim),
            "practice state survives the normal multiplayer snapshot");

    // Copied out before the restart, since the old reference must not be used once StartShift has
    // made a new attempt.
    const uint64_t seed = sim.runId;
    s.StartShift();
    Sim& again = f.sim();
    RunIdleTicks(again, 1);
    f.check(again.runId != seed && again.toolHolder == -1 && !again.incidentDone && !again.tableLessonDone &&
                !again.IsLessonDone(),
            "restart creates a fresh task and returns tools without stale completion");

    // Forces a result with money in it, the case most likely to reach the campaign. The wallet of
    // 137, the one star entry and the one intro checked below are the values DeveloperAccess
    // saved.
    again.revenue = 999;
    again.CheckEnd();
    s.FinishShift();
    f.check(s.screen == Screen::TestKitchen && s.profile.wallet == 137 && s.profile.stars.size() == 1 &&
                s.profile.intro.size() == 1 && ReadWholeFile(f.file) == f.reference,
            "even forced test results leave the on-disk campaign untouched");
}

void DayAccess(Fixture& f) {
    Session& s = f.s;
    f.check(s.ShiftUnlocked("shifts/q01.lua") && s.ShiftStars("g06") == 0 && !s.profile.endless,
            "developer level access does not manufacture campaign progress");
    const std::vector<std::string> days = s.PlayableShifts();
    bool all = !days.empty();
    for (const std::string& day : days) all = all && s.ShiftUnlocked(day);
    f.check(all, "developer mode opens every campaign day and endless");

    // The later lessons compare against this profile, so it is put back at the end after a blank
    // one has been tried.
    const CampaignProfile kept = s.profile;
    s.profile = CampaignProfile();
    // Only the chef is marked as made, so the tutorial and the stars are still empty when the
    // lobby opens.
    s.profile.chef_created = true;
    s.PlayFromTitle();
    f.check(s.screen == Screen::Lobby && s.shiftIndex == 0 && !s.profile.tutorial_done && s.profile.StarCount() == 0,
            "fresh developer profile reaches day selection without fabricating tutorial progress");
    s.room.SetRole(1);
    // The test for an empty list comes first, so the index never becomes -1 and back() is never
    // called on nothing.
    const bool chosen = !days.empty() && s.ChooseRoomLevel(int32_t(days.size()) - 1);
    f.check(chosen && s.shiftPath == days.back(), "developer host can select the final listed level with a fresh save");
    s.room.SetRole(0);
    // The blank profile is still in place, so with the developer flag off nothing has earned these
    // levels. Both the flag and the profile must be restored for the scenarios that follow.
    s.spec.dev = false;
    f.check(!s.ShiftUnlocked("shifts/q06.lua") && !s.ShiftUnlocked("shifts/endless.lua"),
            "ordinary Release launch keeps campaign and endless progression locks");
    s.spec.dev = true;
    s.profile = kept;
    f.check(ReadWholeFile(f.file) == f.reference, "developer level selection never rewrites campaign saves");
}

void OnlinePractice(Fixture& f) {
    Session& s = f.s;
    s.localCrew = 1;
    s.room.SetRole(1);
    // Seven peers and the host make the eight seats that the started shift must reserve.
    RoomProbe::Host(s.room).maxPeers = 7;
    RoomProbe::Host(s.room).lobby = true;
    // All votes start as given, so finding them all at 0 proves that choosing a test cleared them.
    RoomProbe::Host(s.room).ready.fill(1);
    s.OpenTestKitchen();
    s.selectedLesson = 3;
    s.StartLesson();
    f.check(s.screen == Screen::ReadyRoom && s.shiftPath == "shifts/test_fire.lua" &&
                std::all_of(RoomProbe::Host(s.room).ready.begin(), RoomProbe::Host(s.room).ready.end(),
                            [](uint8_t r) { return r == 0; }),
            "host chooses a test through the existing ready room and invalidates ready votes");
    s.StartShift();
    RunIdleTicks(f.sim(), 1);
    int present = 0;
    // Adds 1 for each chef who is both present and active; the other seven seats exist but stay
    // empty.
    for (const Chef& c : f.sim().chefs) present += c.present && c.active;
    f.check(f.sim().chefCount == 8 && present == 1 && s.data.shift.sandbox,
            "online test reserves eight seats but uses the connected crew count");
    s.OpenTestKitchen();
    f.check(RoomProbe::Host(s.room).lobby && s.screen == Screen::TestKitchen,
            "switching tests returns the online crew to their room");
    s.room.SetRole(2);
    const std::string path = s.shiftPath;
    // Lesson 0 differs from the fire test chosen by the host, so a guest's choice that got through
    // would change the path.
    s.selectedLesson = 0;
    s.StartLesson();
    f.check(s.shiftPath == path, "guests cannot change the authoritative test selection");

    s.room.SetRole(0);
    s.localCrew = 1;
    s.shiftPath = "shifts/b01.lua";
    s.StartShift();
    f.check(!s.data.shift.sandbox && !f.sim().clockHeld && !f.sim().Layout().exterior,
            "ordinary campaign attempts do not inherit sandbox state");
    // This shift is a real campaign day, so here the file has to differ from the reference, the
    // opposite of what the practice checks demand.
    f.sim().revenue = 100;
    f.sim().served = 4;
    f.sim().CheckEnd();
    s.FinishShift();
    f.check(s.screen == Screen::Results && ReadWholeFile(f.file) != f.reference,
            "campaign results still save after leaving the test kitchen");
}

}  // namespace

void DeveloperAccess(const Vorn::Games::GameSpec& spec, Check check) {
    const fs::path file = TempFolder() / "tamsek_test_kitchen_save.ini";
    // Removes a file left by an earlier run, so the session does not load old progress.
    fs::remove(file);
    auto session = std::make_unique<Session>(false, Vorn::Games::GameSpec(spec), file.string());
    Session& s = *session;
    s.spec.dev = true;
    s.profile.wallet = 137;
    s.profile.stars["b01"] = 2;
    s.profile.upgrades = {"larger_pots"};
    s.profile.MarkIntroSeen("b02");
    s.profile.Save(file);
    // Built only after Save, so the reference holds exactly the progress set above.
    Fixture f{s, file, ReadWholeFile(file), check};

    DayAccess(f);
    // Three crews times four lessons, twelve runs on the same session.
    for (const int crew : {1, 2, 8})
        for (int lesson = 0; lesson < 4; ++lesson) PlayLesson(f, crew, lesson);
    // Must stay last: its campaign result rewrites the save file, and the earlier scenarios all
    // require it to equal the reference.
    OnlinePractice(f);
    session.reset();
    fs::remove(file);
}

}  // namespace Tamsek::Tests
