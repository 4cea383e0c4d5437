// The close-ups from their view alone (no session, no GL): which seats play here and where their
// panels go for each online role, who may play, and the cue input the pointer writes.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Menus/CloseUps.h"

namespace {

using namespace Tamsek;

// A kitchen of eight stations, one a seat; seats 0 to crew - 1 active.
std::unique_ptr<Sim> Kitchen(int32_t crew) {
    auto sim = MakeSim();
    sim->handsOnEnabled = 1;
    sim->chefCount = crew;
    for (int32_t s = 0; s < kSeats; ++s) sim->chefs[size_t(s)].active = s < crew;
    sim->stations.resize(kSeats);
    // Without a cue chef of -1, a station could pass for one that a seat is already playing.
    for (Station& st : sim->stations) st.cueChef = -1;
    return sim;
}

// Gives the seat a running batch at the station with its own index. Three steps of 120 ticks make
// up the 360 at which the cue ends, so a tick maps easily to a step.
void Cue(Sim& sim, int32_t seat) {
    Station& st = sim.stations[size_t(seat)];
    st.cueChef = seat;
    st.batchNumber = 4;
    st.batchKind = 1;
    st.steps = 3;
    st.beat = 120;
    st.cueStart = 0;
    st.cueEnd = 360;
    st.cueActive = 1;
}

// Each row names the cued seats, the local seats expected, and the slot and count whose PanelRect
// the asked seat's panel must match. The second half follows the slots over two assignments.
TEST(CloseUps, SeatsSlotsAndPanelsFollowTheOnlineRole) {
    const DataSet data;
    struct Case {
        const char* name;
        int32_t online, clientSeat, crew;
        std::vector<int32_t> cued, local;
        int32_t panelSeat, panelSlot, panelCount;
    } cases[] = {
        {"a big local crew keeps slots", 0, 0, 6, {1, 2, 4}, {0, 1, 2, 3, 4, 5}, 4, 2, 6},
        {"a small local crew splits by seat", 0, 0, 3, {2}, {0, 1, 2}, 2, 2, 3},
        {"a host plays seat 0", 1, 0, 6, {0, 3}, {0}, 3, 0, 1},
        {"a client plays its own seat", 2, 3, 4, {3}, {3}, 3, 0, 1},
        {"a client without a seat yet", 2, -1, 4, {0}, {0}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        auto sim = Kitchen(c.crew);
        for (int32_t seat : c.cued) Cue(*sim, seat);
        HandsOn::CloseUpsView view{data, sim.get()};
        view.online = c.online;
        view.clientSeat = c.clientSeat;
        view.localCrew = c.crew;
        HandsOn::CloseUps closeUps;
        EXPECT_EQ(closeUps.LocalSeats(view), c.local) << c.name;
        // Must come before Panel: in the crew of six, seats 1, 2 and 4 take slots 0, 1 and 2, and
        // that is why seat 4 expects slot 2.
        closeUps.AssignSlots(view);
        // The host row asks for seat 3 though the host plays seat 0, showing that the seat makes
        // no difference to the panel online.
        const UI::Rect got = closeUps.Panel(view, c.panelSeat), want = HandsOn::PanelRect(c.panelSlot, c.panelCount);
        EXPECT_EQ(got.x, want.x) << c.name;
        EXPECT_EQ(got.y, want.y) << c.name;
        EXPECT_EQ(got.width, want.width) << c.name;
        // Slots belong to big offline crews, so in the other rows they must all stay at -1, even
        // with seats cued.
        if (c.online != 0 || c.crew <= 4)
            for (int8_t slot : closeUps.panelSlots) EXPECT_EQ(slot, -1) << c.name;
    }

    // Slots stay with their seats and a freed slot goes to the next seat that starts.
    auto sim = Kitchen(6);
    for (int32_t seat : {1, 2, 4}) Cue(*sim, seat);
    HandsOn::CloseUpsView view{data, sim.get()};
    view.localCrew = 6;
    HandsOn::CloseUps closeUps;
    closeUps.AssignSlots(view);
    // Seat 2 stops and frees slot 1 while seats 1 and 4 keep 0 and 2. Seat 5 then gets slot 1, not
    // the unused slot 3.
    sim->stations[2].cueChef = -1;
    Cue(*sim, 5);
    closeUps.AssignSlots(view);
    EXPECT_EQ(closeUps.panelSlots, (std::array<int8_t, kSeats>{-1, 0, -1, -1, 2, 1, -1, -1}));
}

// Each row starts from a solo kitchen where seat 0 has a cue, which may play, and changes just
// what it names, so a refusal comes from that change.
TEST(CloseUps, WhoMayPlay) {
    const DataSet data;
    struct Case {
        const char* name;
        bool want;
        void (*change)(HandsOn::CloseUpsView&, Sim&);
    } cases[] = {
        {"a solo chef with a cue", true, [](HandsOn::CloseUpsView&, Sim&) {}},
        {"no cue for the chef", false, [](HandsOn::CloseUpsView&, Sim& s) { s.stations[0].cueChef = -1; }},
        {"the recipe book open", false, [](HandsOn::CloseUpsView& v, Sim&) { v.recipeBook = true; }},
        {"the emote wheel open", false, [](HandsOn::CloseUpsView& v, Sim&) { v.emoteOpen = true; }},
        {"a lost controller", false, [](HandsOn::CloseUpsView& v, Sim&) { v.padLost = true; }},
        {"two local chefs", false, [](HandsOn::CloseUpsView& v, Sim&) { v.localCrew = 2; }},
        {"hands-on off", false, [](HandsOn::CloseUpsView&, Sim& s) { s.handsOnEnabled = 0; }},
        {"a finished shift", false, [](HandsOn::CloseUpsView&, Sim& s) { s.finished = 1; }},
        {"a host with a crew", true,
         [](HandsOn::CloseUpsView& v, Sim&) {
             v.online = 1;
             // A crew of three would bar play offline; as a host it must not.
             v.localCrew = 3;
         }},
        {"a client on its seat", true,
         [](HandsOn::CloseUpsView& v, Sim& s) {
             v.online = 2;
             v.clientSeat = 2;
             Cue(s, 2);
         }},
        {"a paused host's client", false,
         [](HandsOn::CloseUpsView& v, Sim& s) {
             v.online = 2;
             v.clientSeat = 2;
             v.hostPaused = true;
             // The cue is given here too, so the refusal can come from the host's pause and not
             // from a missing cue.
             Cue(s, 2);
         }},
        {"a paused host offline means nothing", true, [](HandsOn::CloseUpsView& v, Sim&) { v.hostPaused = true; }},
    };
    for (const Case& c : cases) {
        auto sim = Kitchen(1);
        Cue(*sim, 0);
        HandsOn::CloseUpsView view{data, sim.get()};
        c.change(view, *sim);
        EXPECT_EQ(HandsOn::CloseUps().CanPlay(view), c.want) << c.name;
    }
    HandsOn::CloseUpsView none{data, nullptr};
    EXPECT_FALSE(HandsOn::CloseUps().CanPlay(none)) << "outside a shift";
}

// Covers the part of Pointer that runs without a drag: stamping the seats that have a cue and
// clearing the direction of the rest.
TEST(CloseUps, ThePointerWritesTheCueOfEachPlayingSeat) {
    const DataSet data;
    auto sim = Kitchen(3);
    Cue(*sim, 1);
    sim->tick = 130;  // cue 1 of the batch
    std::array<InputFrame, kSeats> frames{};
    // Starts each direction at 1, so a value that was kept can be told from one that was cleared.
    for (InputFrame& f : frames) f.cueDirection = 1;
    HandsOn::CloseUpsView view{data, sim.get()};
    view.localCrew = 3;
    view.frames = &frames;
    // The input state is shared by the whole process; with the button up no stroke can change the
    // directions.
    Vorn::Input::State().mouseDown[0] = false;
    HandsOn::CloseUps closeUps;
    closeUps.Pointer(view, true);
    EXPECT_EQ(frames[1].cueStation, 1);
    EXPECT_EQ(frames[1].cueBatch, 4u);
    // 130 ticks at 120 a beat is one whole beat, so step 1 of 0 to 2.
    EXPECT_EQ(frames[1].cueStep, 1);
    EXPECT_EQ(frames[1].cueDirection, 1) << "no stroke: the seat's direction stays";
    EXPECT_EQ(frames[0].cueDirection, 0) << "a seat without a cue is cleared";

    // Seat 1 still has its cue here, so its direction is cleared because input is disabled.
    closeUps.Pointer(view, false);
    for (const InputFrame& f : frames) EXPECT_EQ(f.cueDirection, 0) << "disabled: every direction cleared";
}

}  // namespace
