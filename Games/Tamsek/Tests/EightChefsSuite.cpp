// Every campaign day and the endless shift with a full crew of eight: party kitchens with walkable
// spawns, the four-chef service balance, eight carried dishes through the snapshot codec, a busy
// snapshot inside one datagram once compressed, and compressed state that must be refused.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Online/ByteCodec.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Room/Wire.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Tests/Fixtures.h"
#include "Games/Tamsek/Tests/Suites.h"

namespace Tamsek::Tests {

namespace fs = std::filesystem;

namespace {

// Limit in bytes for the packet after compression; the plain snapshot is not held to it.
constexpr size_t kPayloadBudget = 8192;

void PartyStart(const Vorn::Games::GameSpec& spec, const std::string& id, Check check) {
    DataSet data;
    DataSet::Load(data, spec, "shifts/" + id + ".lua");
    Sim sim;
    sim.StartShift(data, 8, {}, 912, nullptr);

    // The flag gathers the layout name and all spawn tests, so each shift reports a single result.
    bool spawns = sim.Layout().id == data.shift.restaurant + "_party";
    const float r = data.chefRadius;
    for (int i = 0; i < 8; ++i) {
        const Point p = sim.chefs[size_t(i)].position;
        // The chef is asked to move to where it already stands. A spawn inside an obstacle would
        // be pushed out, so a position unchanged within 1e-4 means the spot is free.
        const Point pushed = sim.MoveWithCollision(p, r);
        spawns = spawns && std::fabs(pushed.x - p.x) < 1e-4f && std::fabs(pushed.y - p.y) < 1e-4f;
        for (int j = 0; j < i; ++j) {
            const Point q = sim.chefs[size_t(j)].position;
            // Two circles of radius r are apart when their centres are more than 2 * r apart: with
            // a radius of 0.3 that is 0.6. As j stays below i, each pair is tested once.
            spawns = spawns && std::hypot(p.x - q.x, p.y - q.y) > 2 * r;
        }
    }
    check(spawns, "all campaign/endless eight-chef starts have distinct walkable spawns in party kitchens");
    // Profiles are indexed by crew size. Eight chefs have to play with the numbers of entry 4.
    const ShiftProfile& four = data.shift.profiles[4];
    check(sim.profile.maxOrders == four.maxOrders && sim.profile.maxItems == four.maxItems &&
              sim.profile.arrivalScale == four.arrivalScale && sim.profile.patienceScale == four.patienceScale,
          "eight-chef option retains authored four-chef service balance");

    // A shift without recipes gives -1, so its dishes have no container.
    const int container = data.shift.recipes.empty() ? -1 : data.recipes[size_t(data.shift.recipes[0])].container;
    for (int i = 0; i < 8; ++i) {
        Chef& c = sim.chefs[size_t(i)];
        c.name = "Chef " + std::to_string(i + 1);
        c.look[1] = uint8_t(i);
        Dish& d = sim.CreateDish(container, 0);
        sim.MoveDish(d.id, ItemPlace{ItemPlace::Chef, int16_t(i), 0});
    }
    check(sim.CheckItemLinks(), "all eight chefs can own independent carried dishes");

    std::vector<uint8_t> bytes;
    Vorn::Net::ByteWriter w(bytes);
    KitchenSnapshot::Write(w, sim);
    Sim copy;
    // The copy starts with the same arguments, so it has the same kitchen and crew before the
    // snapshot is read into it.
    copy.StartShift(data, 8, {}, 912, nullptr);
    Vorn::Net::ByteReader r8(bytes);
    // Read runs first, then the reader must be free of errors and have no bytes left. A field
    // written but never read would show up as a remainder.
    const bool read = KitchenSnapshot::Read(r8, copy) && r8.Ok() && r8.Remaining() == 0;
    // The last chef is the one compared, since a codec that stopped after fewer chefs would leave
    // index 7 wrong.
    check(read && copy.chefCount == 8 && copy.chefs[7].hands[0] == sim.chefs[7].hands[0] && copy.chefs[7].name == "Chef 8" &&
              copy.items.size() == sim.items.size(),
          "all eight chefs and carried items survive the snapshot codec");

    const int kind = data.shift.customerTypes.empty() ? 0 : data.shift.customerTypes[0];
    for (int i = 0; i < 160; ++i) {
        sim.AdmitCustomer(kind);
        // Each new customer is moved on to state 3 at once, so the list fills with old orders
        // instead of waiting ones. The empty test is needed because back() on an empty list is
        // undefined.
        if (!sim.customers.empty()) sim.customers.back().state = 3;
    }
    std::vector<uint8_t> plain = Wire::Begin(Wire::PacketType::Snapshot);
    Vorn::Net::ByteWriter pw(plain);
    KitchenSnapshot::Write(pw, sim);
    const std::vector<uint8_t> packed = Wire::Compress(plain);
    check(packed.size() <= kPayloadBudget,
          "busy eight-chef snapshot including 160 prior orders fits the existing Vornet payload budget");
    // Expand rewrites its argument in place, so it gets a copy. The result must equal the plain
    // packet in full, including the header that Begin wrote.
    std::vector<uint8_t> back = packed;
    check(Wire::Expand(back) && back == plain, "compressed eight-chef snapshot round-trips byte for byte");
}

void RefusedState(Check check) {
    std::vector<uint8_t> oversize = Wire::Begin(Wire::PacketType::Compressed);
    Vorn::Net::ByteWriter w(oversize);
    // The packet declares 2 * 1024 * 1024 = 2097152 bytes and carries no compressed data at all.
    w.WriteU32(2097152);
    check(!Wire::Expand(oversize), "oversize compressed state is rejected before allocation");
    std::vector<uint8_t> junk = Wire::Begin(Wire::PacketType::Compressed);
    Vorn::Net::ByteWriter j(junk);
    // The declared size is a modest 8 bytes, so here the refusal has to come from the content and
    // not from the size.
    j.WriteU32(8);
    for (int i = 0; i < 8; ++i) j.WriteU8(uint8_t(0xA5 + i));
    check(!Wire::Expand(junk), "malformed compressed state is rejected");
}


// A fresh start through the chef creator into the tutorial's opening, the intro cards and untimed
// practice of an unseen day, and the day planner with the layout editor.
void StoryCardsAndLayout(const Vorn::Games::GameSpec& spec, Check check) {
    const fs::path file = TempFolder() / "tamsek_layout_intro_test.ini";
    // A save left by an earlier run would make the story start with an existing chef, so the file
    // is removed first.
    fs::remove(file);
    auto session = std::make_unique<Session>(false, Vorn::Games::GameSpec(spec), file.string());
    Session& S = *session;
    S.profile = CampaignProfile();
    S.PlayFromTitle();
    check(S.screen == Screen::Chef, "fresh story begins with 3D chef creation");
    S.profile.chef_name = "Tova";
    S.profile.chef_skin = 4;
    S.profile.chef_pattern = 2;
    S.ApplyChefProfile();
    S.PlayFromTitle();
    // A dev spec leads to the lobby instead of the story, so the tutorial is started by hand
    // there. Both routes must meet at the check below.
    if (S.spec.dev) {
        check(S.screen == Screen::Lobby, "fresh Debug chef can choose any day before playing the tutorial");
        S.shiftPath = "shifts/tutorial.lua";
        S.StartShift();
    }
    check(S.screen == Screen::Story && S.data.shift.tutorial, "first kitchen introduces the actual tutorial customer");
    S.FinishStory();
    // The profile is loaded again from disk, so this tests the save and not the session's memory.
    check(CampaignProfile::Load(file).chef_pattern == 2, "extra chef customization persists");

    S.shiftPath = "shifts/b02.lua";
    S.StartShift();
    check(S.flow.introTip == 0 && S.screen == Screen::Play, "unseen shift opens paused on its first card");
    const int64_t tick = S.sim->tick;
    S.Update(1.0f / 60, Vorn::Input::PlayerInput{}, true);
    check(S.sim->tick == tick, "intro cards freeze the sim clock");
    S.NextIntroTip();
    check(S.flow.introTip == 1, "cards advance one at a time");
    // One card has already been passed, so counting from 1 makes the remaining calls. With three
    // cards, introTip goes from 1 to 2 and then below zero.
    for (size_t i = 1; i < S.data.shift.intro.size(); ++i) S.NextIntroTip();
    check(S.flow.introTip < 0 && S.profile.IntroSeen("b02"), "last card dismisses and marks the shift seen");
    check(CampaignProfile::Load(file).IntroSeen("b02"), "seen intros persist to the save file");
    // The distance to the deadline is compared, not the deadline itself. The phase stands still
    // when both values move together.
    const int64_t gap = S.sim->phaseDeadline - S.sim->tick;
    RunIdleTicks(*S.sim, 600);
    check(S.sim->clockHeld && S.sim->phaseDeadline - S.sim->tick == gap && S.sim->admitted == 0,
          "untimed practice freezes arrivals and phase countdown");
    // The countdown of 3 is shorter than the 3.1 passed in, so time alone would open the window.
    // It stays shut because the practice is not done.
    S.loop.windowCountdown = 3;
    S.OpenWindow(3.1f);
    check(S.sim->clockHeld, "window stays closed until cooking practice is completed or skipped");
    S.sim->handsOnDone = 1;
    // The countdown is set again so that handsOnDone is the only thing changed between the two
    // attempts.
    S.loop.windowCountdown = 3;
    S.OpenWindow(3.1f);
    check(!S.sim->clockHeld, "open-window countdown begins normal service timing");
    S.StartShift();
    check(S.flow.introTip < 0, "seen shifts skip straight into play");

    S.profile.intro.clear();
    S.profile.upgrades.clear();
    S.shiftIndex = 0;
    S.localCrew = 1;
    S.screen = Screen::Lobby;
    S.LoadShift("shifts/b01.lua");
    // This is a reference to the editor's own list, so writing to it below is the edit itself.
    std::vector<StationPlacement>& placements = S.layoutEditor.editedKitchen.stations;
    check(S.screen == Screen::Arrange && !placements.empty(), "the planner arranges the picked kitchen");
    // Service stations are passed over, and M is the first station of another kind. The same index
    // is used later in the sim's layout and stations.
    size_t M = 0;
    while (M < placements.size() && S.data.stations[size_t(placements[M].def)].kind == StationKind::Service) ++M;
    check(M < placements.size(), "plan has a movable station");
    if (M >= placements.size()) {
        session.reset();
        fs::remove(file);
        return;
    }
    const Kitchen& k = S.layoutEditor.editedKitchen;
    // A negative x means that nothing has been found yet. It stops the outer loop, while the break
    // leaves the inner one.
    Point drop{-1, -1};
    for (float x = k.x0 + 0.6f; x < k.x1 && drop.x < 0; x += 0.25f)
        for (float y = k.y0 + 0.6f; y < k.y1; y += 0.25f)
            if (CanPlaceStation(k, placements, M, x, y, 0)) {
                drop = {x, y};
                break;
            }
    check(drop.x > 0, "editor finds a legal drop on open floor");
    // The next station is taken, wrapping round at the end: with M at 5 of 6 stations this is
    // station 0.
    const StationPlacement& other = placements[(M + 1) % placements.size()];
    check(!CanPlaceStation(k, placements, M, other.x, other.y, 0), "editor refuses drops onto other stations");
    placements[M].x = drop.x;
    placements[M].y = drop.y;
    // The test writes the position directly instead of dragging, so it has to mark the arrangement
    // as changed itself.
    S.layoutEditor.arrangeDirty = true;
    // The kitchen's name is copied before EndArrange, so the checks do not depend on what the
    // editor holds afterwards.
    const std::string arranged = S.layoutEditor.arrangeKitchen;
    S.EndArrange(true);
    check(S.screen == Screen::Lobby && S.profile.layout.count(arranged) == 1,
          "keeping persists the arrangement and returns to the planner");
    check(CampaignProfile::Load(file).layout.count(arranged) == 1, "arrangement survives a save reload");
    S.shiftPath = "shifts/b01.lua";
    S.StartShift();
    check(M < S.sim->Layout().stations.size() && std::fabs(S.sim->Layout().stations[M].x - drop.x) < 0.01f,
          "the next attempt cooks in the player's kitchen");
    S.EnterArrange();
    // The position is copied by value, because a reference would follow any change and the
    // comparison below would always hold.
    const Point live = S.sim->stations[M].position;
    S.layoutEditor.editedKitchen.stations[M].x += 0.25f;
    S.EndArrange(false);
    check(S.sim->stations[M].position.x == live.x && S.sim->stations[M].position.y == live.y,
          "discarding layout edits leaves the live kitchen untouched");
    // This time the layout is kept, not discarded, in the middle of a shift. The session must go
    // back to Play rather than the lobby, with the same tick and intact item links.
    S.EnterArrange();
    const int64_t before = S.sim->tick;
    S.EndArrange(true);
    check(S.screen == Screen::Play && S.sim->tick == before && S.sim->CheckItemLinks(),
          "arranging mid-day preserves live simulation and item ownership");
    // The session is destroyed before its save file is removed, so it can no longer write to it.
    session.reset();
    fs::remove(file);
}

// With anyComponent set the component is ignored and the station's kind alone decides.
bool HasKind(const Sim& w, StationKind kind, int component, bool anyComponent) {
    for (const Station& s : w.stations) {
        const StationDef& d = w.DefOf(s);
        if (d.kind != kind) continue;
        if (anyComponent || d.component == component) return true;
    }
    return false;
}

bool HasSupply(const Sim& w, int container, int component) {
    for (const Station& s : w.stations) {
        const StationDef& d = w.DefOf(s);
        if (d.kind != StationKind::Supply) continue;
        // A component of 0 or more decides alone and the container is ignored. Otherwise the
        // container is compared, and with both negative any supply station will do.
        if (component >= 0 ? d.component == component : (container < 0 || d.container == container)) return true;
    }
    return false;
}

// A menu is covered when the kitchen has an assembly and a service station, supplies for each
// recipe's containers, an oven where one is needed, and for each ingredient a supply and a station
// that prepares it.
bool MenuCovered(const Sim& w, const DataSet& d) {
    bool ok = HasKind(w, StationKind::Assembly, -1, true) && HasKind(w, StationKind::Service, -1, true);
    for (int32_t r : d.shift.recipes) {
        const RecipeDef& recipe = d.recipes[size_t(r)];
        ok = ok && HasSupply(w, recipe.container, -1);
        if (recipe.containerLarge >= 0) ok = ok && HasSupply(w, recipe.containerLarge, -1);
        if (recipe.oven) ok = ok && HasKind(w, StationKind::Oven, -1, true);
        // The large portion has its own list of needs, so both lists are walked with the same
        // rule.
        for (const auto* list : {&recipe.need, &recipe.needLarge})
            for (const NeedEntry& n : *list) {
                const int c = n.component;
                // An ingredient of -1 accepts any supply and any pot, fryer or drinks station. A
                // real one must match the component in both places.
                ok = ok && HasSupply(w, -1, c) &&
                     (HasKind(w, StationKind::Pot, c, c < 0) || HasKind(w, StationKind::Fryer, c, c < 0) ||
                      HasKind(w, StationKind::Drinks, c, c < 0));
            }
    }
    return ok;
}

void DuoBalanceAndShiftFiles(const Vorn::Games::GameSpec& spec, const DataSet& shared, Check check) {
    CampaignProfile profile;
    ShiftResult result;
    result.stars = 1;
    result.revenue = 10;
    result.earned = 10;
    result.passed = 1;
    result.runId = 9;
    check(profile.RecordResult(result, "g06") && profile.endless, "g06 clear unlocks endless");

    std::vector<std::string> ids = shared.campaign;
    ids.push_back("endless");
    for (const std::string& id : ids) {
        DataSet d;
        DataSet::Load(d, spec, "shifts/" + id + ".lua");
        const ShiftProfile &p2 = d.shift.profiles[2], &p4 = d.shift.profiles[4];
        // Order and item limits may be equal for two and four chefs, but the arrival scale must be
        // strictly lower. The three revenue goals must rise, except in an endless shift.
        check(p2.maxOrders <= p4.maxOrders && p2.maxItems <= p4.maxItems && p2.arrivalScale < p4.arrivalScale &&
                  (d.shift.endless || (p2.revenue1 < p2.revenue2 && p2.revenue2 < p2.revenue3)),
              id + " has gentler duo demand and campaign goals");
        Sim s;
        s.StartShift(d, 8, {}, 1, nullptr);
        const std::string kitchen = s.Layout().id;
        const size_t stations = s.stations.size();
        // The shift starts with eight seats and only then is the crew set to 2. The balance must
        // change to entry 2, while chefCount, layout and stations stay as they were.
        s.SetCrewSize(2);
        check(s.chefCount == 8 && s.crewSize == 2 && s.profile.maxOrders == p2.maxOrders && s.profile.revenue1 == p2.revenue1 &&
                  s.Layout().id == kitchen && s.stations.size() == stations,
              "duo balance preserves all eight seats and kitchen geometry");
    }

    {
        DataSet k01;
        DataSet::Load(k01, spec, "shifts/k01.lua");
        Sim a, b;
        // Both sims start with equal arguments and get the same empty input, so the crew size of a
        // is the only difference.
        a.StartShift(k01, 4, {}, 1, nullptr);
        b.StartShift(k01, 4, {}, 1, nullptr);
        a.SetCrewSize(2);
        Frames frames{};
        for (int i = 0; i < 21600; ++i)
            for (Sim* sim : {&a, &b}) {
                InputFrames::Clear(frames);
                sim->Tick(frames);
                for (Customer& c : sim->customers) {
                    if (c.state != 1 && c.state != 2) continue;
                    // Waiting customers are moved on after each tick and their table's state is
                    // changed with them. Nobody cooks here, so without this the waiting guests
                    // would pile up and could hide the difference in arrivals.
                    c.state = 3;
                    if (c.table >= 0 && size_t(c.table) < sim->tables.size()) sim->tables[size_t(c.table)].state = 2;
                }
            }
        check(a.admitted < b.admitted, "two-player arrival rate creates fewer actual customers than four-player demand");
    }

    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(spec.dir) / "Scripts" / "shifts")) {
        if (entry.path().extension() != ".lua") continue;
        DataSet d;
        DataSet::Load(d, spec, "shifts/" + entry.path().filename().string());
        check(!d.shift.profiles[1].layout.empty(), "shift profile has a layout");
        // Only curated shifts have their menu checked, with a new sim for each crew of one to
        // four.
        if (d.shift.curated)
            for (int c = 1; c <= 4; ++c) {
                Sim w;
                w.StartShift(d, c, {}, 1, nullptr);
                check(MenuCovered(w, d), d.shift.id + " curated menu can produce every recipe for " + std::to_string(c) + " chefs");
            }
        ++files;
    }
    // The folder may hold shifts outside the campaign, such as the tutorial, so the campaign's
    // length is only a lower bound.
    check(files >= shared.campaign.size(), "all shift files load");
}

}  // namespace

void EightChefs(const Vorn::Games::GameSpec& spec, const DataSet& data, Check check) {
    std::vector<std::string> shifts = data.campaign;
    // The endless shift is added to a copy of the campaign list, so the shared data stays
    // unchanged.
    shifts.push_back("endless");
    for (const std::string& id : shifts) PartyStart(spec, id, check);
    RefusedState(check);
    StoryCardsAndLayout(spec, check);
    DuoBalanceAndShiftFiles(spec, data, check);
}

}  // namespace Tamsek::Tests
