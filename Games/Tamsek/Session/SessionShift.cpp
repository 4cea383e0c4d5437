/*
 * Takes a shift from its start to its results. StartShift loads the day's data, builds a
 * simulation on it, seats the local crew and any online peers, and then resets the session state
 * left by the previous run. At the end, OfferRevive either holds the shift open for a revive or
 * passes on to FinishShift, which records the result, saves the profile and picks the next screen.
 * Studio previews and sandbox days leave FinishShift before the profile is touched. The upgrade
 * and unlock helpers read the loaded data together with the profile, so that data has to be
 * current when they run.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Engine/Online/Hooks.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Util.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

namespace {

// Indexed by seat minus one, so the seven entries serve seats 1 to 7. One flag sets both build and
// twoHands: seat 2 reads entry 1 and gets 1 for both.
constexpr uint8_t kHandFlags[7] = {0, 1, 0, 1, 0, 1, 0};

bool InCampaign(const DataSet& data, const std::string& id) {
    return std::find(data.campaign.begin(), data.campaign.end(), id) != data.campaign.end();
}

// The room's chefs take their seats in a new kitchen: only the seats of the local crew and of
// the peers play, and every peer's input starts over with the new run.
void SeatPeers(Session& session) {
    Sim& kitchen = *session.sim;
    // The seats past the local crew are emptied first and the peers' seats turned on afterwards,
    // so a seat that no peer holds stays out of play.
    for (int32_t seat = std::min(session.localCrew, 8); seat < kitchen.chefCount; ++seat) {
        kitchen.chefs[size_t(seat)].active = 0;
        kitchen.chefs[size_t(seat)].present = 0;
    }
    for (const RoomPeer& peer : session.room.Peers()) {
        // A peer with no seat, or with one beyond this kitchen's chefs, is passed over; without
        // the check the index would run outside the chef list.
        if (peer.seat >= 0 && peer.seat < kitchen.chefCount) {
            Chef& c = kitchen.chefs[size_t(peer.seat)];
            c.active = c.present = 1;
            c.name = peer.name;
            // The mask keeps a peer's pattern within 0 to 3: a received 6 becomes 2.
            c.look = {peer.look.headwear, peer.look.apron, peer.look.skin, uint8_t(peer.look.pattern & 3)};
            c.build = peer.look.build;
            c.twoHands = peer.look.twoHands;
        }
    }
    session.room.RestartGuestInputs(kitchen.runId);
    int32_t playing = 0;
    for (int32_t seat = 0; seat < kitchen.chefCount; ++seat)
        playing += kitchen.chefs[size_t(seat)].active && kitchen.chefs[size_t(seat)].present;
    // StartShift sized the crew for a full room, so the real count replaces it here. With one
    // local chef, room for three peers and one peer seated, the shift starts for 4 and is set to
    // 2.
    kitchen.SetCrewSize(playing);
}

}  // namespace

// Gives 0 only for null, which means that no crew was asked for. Other text lands in 1 to 8: "3x"
// gives 3, "12" gives 8, and "abc" or an empty text gives 1.
int CrewFromText(const char* value) {
    if (!value) return 0;
    const long n = std::strtol(value, nullptr, 10);  // 0 when it does not start with a number
    return n >= 8 ? 8 : (n < 1 ? 1 : int(n));
}

int Session::ForcedCrew() {
    // The environment is read on the first call only; later changes to the variable have no effect
    // in this process.
    static const int crew = CrewFromText(std::getenv("TAMSEK_PLAYERS"));
    return crew;
}

void Session::AddToast(const std::string& text, float seconds) { toasts.push_back({text, seconds}); }

// On failure the player sees a toast and the caller gets false, but the changes stay in the
// profile in memory, so a later save can still write them.
bool SaveProfile(Session& session) {
    std::string error;
    if (session.profile.Save(session.savePath, &error)) return true;
    std::fprintf(stderr, "Tamsek: campaign not saved: %s\n", error.c_str());
    session.AddToast("Campaign not saved: " + error, 3.0f);
    return false;
}

// Walks the data's upgrade list rather than the profile's, so the result keeps the data's order
// whatever order the upgrades were bought in. Owned upgrades whose needs are unmet are left out.
std::vector<int32_t> Session::ShiftUpgrades() const {
    std::vector<int32_t> out;
    for (const UpgradeDef& u : data.upgrades) {
        if (std::find(profile.upgrades.begin(), profile.upgrades.end(), u.id) == profile.upgrades.end()) continue;
        if (!data.CheckUpgradeNeeds(u)) continue;
        const int32_t index = IndexOf(data.upgradeIndex, u.id);
        if (index >= 0) out.push_back(index);
    }
    return out;
}

// Unlike ShiftUpgrades, this keeps the profile's order and does not check needs; ids that the data
// no longer knows are dropped.
std::vector<int32_t> Session::OwnedUpgradeIndices() const {
    std::vector<int32_t> out;
    for (const std::string& id : profile.upgrades) {
        const int32_t index = IndexOf(data.upgradeIndex, id);
        if (index >= 0) out.push_back(index);
    }
    return out;
}

std::string Session::RestaurantName(const UpgradeDef& upgrade) {
    static const std::unordered_map<std::string, std::string> names = {
        {"breakfast", "Breakfast"}, {"koshary", "Koshary"}, {"grill", "the Grill"}, {"qada", "El Qa'da"}};
    const auto it = names.find(upgrade.opens);
    return it == names.end() ? std::string() : it->second;
}

bool Session::HouseUnlocked(const UpgradeDef& upgrade) {
    if (upgrade.opens == "house" || spec.dev) return true;
    for (const std::string& id : data.campaign) {
        const std::string path = "shifts/" + id + ".lua";
        // Summaries are kept by path, so a day's script is loaded just for the first question
        // about it, until the map is cleared.
        auto it = flow.shiftSummaries.find(path);
        if (it == flow.shiftSummaries.end()) {
            DataSet day;
            DataSet::Load(day, spec, path);
            it = flow.shiftSummaries
                     .emplace(path, ShiftFlow::ShiftSummary{day.shift.id, day.shift.name, day.shift.restaurant})
                     .first;
        }
        // The first campaign day set in this house decides the answer; later days there are not
        // looked at.
        if (it->second.house == upgrade.opens) return ShiftUnlocked(path);
    }
    return false;
}

void Session::StartShift() {
    // Must be worked out before quickStart is cleared further down, or a quick start would count
    // as campaign play.
    flow.campaignPlay = !flow.quickStart && tours.kind == 0;
    // The story player's hold flag does not exist in this sound device; the stop-all does.
    if (sound.running.load() || !recorder.path.empty()) sound.Trigger(Vorn::Audio::StopAllCommand);

    DataSet::Load(data, spec, shiftPath);
    sim = MakeSim();
    flow.reviveState = 0;
    flow.revived = false;
    reviveSpent = false;
    playHud.Reset();
    pointer.walk = {};

    // Only a host, Online() equal to 1, keeps seats for peers. The sum stops at eight: 2 local
    // chefs and room for 7 peers give 8, not 9.
    const int32_t crew = std::min(localCrew + (room.Online() == 1 ? room.MaxPeers() : 0), 8);
    // Tours and other scripted runs (hidden or frame-limited) play the same shift every time.
    const uint64_t seed = tours.kind != 0 || spec.fixedStep
                              ? 0
                              : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000000ull;
    flow.runCounter += 1;
    // The counter keeps two starts apart even if the clock gives the same reading. With a seed of
    // 0 the counter alone is the run's seed.
    flow.lastRunSeed = seed + flow.runCounter;
    const bool sandbox = data.shift.sandbox;
    // A sandbox day takes the patio props and no saved layout, so the player's own purchases and
    // placements do not enter it.
    const std::vector<int32_t> upgrades = sandbox ? PatioProps() : ShiftUpgrades();
    sim->StartShift(data, crew, upgrades, flow.lastRunSeed, sandbox ? nullptr : &profile.layout);
    sim->handsOnEnabled = handsOnPlay && !data.shift.tutorial;
    room.SetRoomHandsOn(handsOnPlay);

    Chef& me = sim->chefs[0];
    me.name = profile.chef_name;
    // Any negative colour becomes 255. The explicit test matters for values below -1, since a
    // plain cast would turn -2 into 254.
    me.look = {uint8_t(profile.chef_hat), uint8_t(profile.chef_color < 0 ? 255 : profile.chef_color),
               uint8_t(profile.chef_skin), uint8_t(profile.chef_pattern)};
    me.build = profile.chef_build != 0;
    // A negative style follows the build; 0 and above overrides it. Build 1 with style -1 gives
    // two hands, build 1 with style 0 does not.
    me.twoHands = profile.chef_style < 0 ? profile.chef_build != 0 : profile.chef_style != 0;
    for (int seat = 1; seat < std::min(localCrew, 8); ++seat) {
        Chef& c = sim->chefs[size_t(seat)];
        c.name = kSousChefNames[size_t(seat - 1)];
        c.build = kHandFlags[seat - 1];
        c.twoHands = kHandFlags[seat - 1] != 0;
    }

    // Comes after StartShift, because it edits the chefs which that call sets up.
    if (room.Online() == 1) SeatPeers(*this);
    renderer.BuildKitchen(data, sim->Layout());
    if (!flow.quickStart && (tours.kind == 0 || sandbox) && (data.shift.incidentLesson != 0 || data.shift.tableLesson))
        sim->clockHeld = 1;
    if (flow.campaignPlay && !studioState.studioPreview && room.Online() != 2 && !profile.IntroSeen("hands_on") &&
        (data.shift.endless || InCampaign(data, data.shift.id)))
        sim->StartHandsOnLesson();
    flow.introTip =
        (sandbox || flow.quickStart || tours.kind != 0 || profile.IntroSeen(data.shift.id) || data.shift.intro.empty())
            ? -1
            : 0;

    flow.bannerTimer = 0;
    flow.timeScale = 1.0f;
    flow.quickStart = false;
    screen = Screen::Play;
    paused = false;
    screenTime = 0;

    InputFrames::Clear(seats.frames);
    CloseSettings();
    recipeBook = allOrders = false;
    seatKeys.emoteOpen = false;
    seatKeys.emoteSector = -1;
    seatKeys.emoteRequest = 0;
    seatKeys.padLostPause = false;
    seatKeys.lostPadSeat = -1;
    toasts.clear();
    std::fill(loop.cueCooldowns.begin(), loop.cueCooldowns.end(), 0);
    // The previous simulation was destroyed when the new one was assigned, so the feedback's raw
    // pointer has to be moved to the new one before it starts.
    feedback.sim = sim.get();
    feedback.Start();
    if (sim) cues.Arm(*sim);

    if (!flow.campaignPlay) return;
    if (data.shift.tutorial && room.Online() == 0) {
        if (!studioState.studioPreview) StartStory("cinematics/opening.lua", Screen::Play);
        return;
    }
    if (!sim->refusedPlacements.empty()) AddToast("Some stations are back in their usual spots today.", 5.0f);
}

void Session::FinishShift() {
    if (!sim) return;
    if (studioState.studioOpen) {
        paused = true;
        studioState.studioStatus = "Preview finished. Stop restores the draft; no campaign progress was saved.";
        return;
    }
    if (data.shift.sandbox) {
        if (room.Online() == 2) screen = Screen::ReadyRoom;
        else OpenTestKitchen();
        return;
    }
    if (data.shift.tutorial) {
        profile.tutorial_done = true;
        SaveProfile(*this);
        PlayStoryLine("opening.regular.thanks");
    } else if (profile.RecordResult(sim->result, data.shift.id)) {
        SaveProfile(*this);
    }
    CheckShiftTrophies();
    screen = Screen::Results;
    screenTime = 0;
    if (room.Online() == 1) room.BroadcastSnapshot(*sim);  // the crew sees the end
    if (data.shift.id == "q06" && sim->result.passed && flow.campaignPlay && tours.kind == 0 &&
        !profile.IntroSeen("story.ending")) {
        // If the scene cannot load, StartStory returns without changing the screen or marking the
        // ending as seen. Results then stays up and a later pass can try again.
        StartStory("cinematics/ending.lua", Screen::Results);
        SaveProfile(*this);
    }
}

void Session::OfferRevive() {
    // Once a revive has been offered in this shift, further calls do nothing until StartShift
    // resets the state.
    if (flow.reviveState != 0) return;
    // Only an installed ad service that has a revive ready makes the offer; else the shift ends.
    const bool inTime = sim && (sim->phase == 1 || (sim->phase == 2 && sim->tick < sim->phaseDeadline));
    const auto& ads = Vorn::Ads::Instance();
    if (sim && sim->hearts <= 0 && inTime && !reviveSpent && room.Online() == 0 && !data.shift.tutorial &&
        !data.shift.sandbox && ads.ready && ads.ready("revive")) {
        flow.reviveState = 1;
        seats.ResetLocalInput();
        return;
    }
    FinishShift();
}

}  // namespace Tamsek
