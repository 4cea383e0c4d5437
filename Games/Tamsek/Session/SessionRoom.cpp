// The session's side of online rooms: opening and leaving, the ready room's levels and readiness,
// the host's roster and a guest's welcome; the room's own steps are in OnlineRoom.cpp, and what
// it asks of the session is answered here (RoomAnswers).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "Games/Tamsek/Session/RoomAnswers.h"
#include "Games/Tamsek/Session/Session.h"
#include "Games/Tamsek/Session/ShiftFlow.h"

namespace Tamsek {

namespace {

constexpr const char* kNoRelay = "Vornet is unavailable. Please try again later.";

// The player's room credential: all 64 bits from the system's random source, never 0.
uint64_t NewNetId() {
    // Zero is what NetId reads as "no credential yet", so a drawn zero is thrown away and read
    // again.
    uint64_t id = 0;
    std::ifstream in("/dev/urandom", std::ios::binary);
    while (id == 0 && in) in.read(reinterpret_cast<char*>(&id), sizeof id);
    // If the source cannot be opened the loop never runs and id stays 0; throwing keeps that 0
    // from being saved as a credential.
    if (id == 0) throw std::runtime_error("could not read the system's random source");
    return id;
}

// The floor spots of a kitchen as a shift start places them: ten points on a circle round the
// middle and, with a patio, four outside, each kept when nothing blocks it.
void RecomputeFloorSpots(Sim& sim) {
    const Kitchen& k = sim.kitchen;
    const Point mid{(k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2};
    std::vector<Point> candidates;
    for (int i = 0; i < 10; ++i) {
        // 0.628 radians is about a tenth of a full turn, so i = 0 to 9 gives points some 36
        // degrees apart, the last at 5.652, one step short of the first.
        const float a = float(i) * 0.628f;
        candidates.push_back({mid.x + 1.4f * std::cos(a), mid.y + 1.4f * std::sin(a)});
    }
    if (k.exterior)
        for (int i = 0; i < 4; ++i) candidates.push_back({k.x1 + 1.2f, k.y0 + 0.6f + float(i) * 1.2f});
    sim.floorSpots.clear();
    for (const Point& c : candidates)
        if (!sim.IsBlocked(c, 0.32f)) sim.floorSpots.push_back(c);
    // The resize keeps the entries already there by index and gives -1 only to slots it adds; a
    // shorter spot list drops the tail.
    sim.floorItems.resize(sim.floorSpots.size(), -1);
}

}  // namespace

// The session hands roomAnswers to the room when hosting, joining and ticking, and the room calls
// back through these methods. A tick may therefore leave the room or replace the sim before it
// returns to the session.
void RoomAnswers::LeaveRoom() { s.LeaveRoom(); }
void RoomAnswers::StartShift() { s.StartShift(); }
int32_t RoomAnswers::LocalCrew() const { return s.localCrew; }
// The credential is made on first use and saved at once, so later calls return the same one. If
// NewNetId throws, the profile keeps its 0 and nothing is saved.
uint64_t RoomAnswers::NetId() {
    if (s.profile.net_id == 0) {
        s.profile.net_id = NewNetId();
        SaveProfile(s);
    }
    return s.profile.net_id;
}
const CampaignProfile& RoomAnswers::Profile() const { return s.profile; }
Screen RoomAnswers::ShownScreen() const { return s.screen; }
void RoomAnswers::ShowScreen(Screen screen) { s.screen = screen; }
bool RoomAnswers::Paused() const { return s.paused; }
void RoomAnswers::Unpause() { s.paused = false; }
bool RoomAnswers::InviteShown() const { return s.presenceLink.InviteShown(); }
// Null until a kitchen exists. The session keeps ownership, and ApplyHostShift may replace the
// sim, so a pointer taken before that call must not be used after it.
Sim* RoomAnswers::LiveSim() { return s.sim.get(); }
const OnlineTuning& RoomAnswers::Tuning() const { return s.data.online; }
bool RoomAnswers::CheckHostLevel(const std::string& path) { return s.CheckHostLevel(path); }
void RoomAnswers::ApplyHostShift() { s.ApplyHostShift(); }
void RoomAnswers::AddToast(const std::string& text, float seconds) { s.AddToast(text, seconds); }
void RoomAnswers::IncidentToasts() { s.IncidentToasts(); }
void RoomAnswers::OfferRevive() { s.OfferRevive(); }
void RoomAnswers::TakeFrames(std::array<InputFrame, kSeats>& frames) { s.seats.TakeFrames(frames); }
// Taking the emote clears it, so one choice is handed out once. 0 means none; UpdateEmoteWheel
// stores the sector plus one.
int32_t RoomAnswers::TakeEmote() {
    const int32_t emote = s.seatKeys.emoteRequest;
    s.seatKeys.emoteRequest = 0;
    return emote;
}

void Session::OpenRoom() {
    LeaveRoom();
    localCrew = 1;
    seats.ResetLocalInput();
    const std::vector<std::string> days = PlayableShifts();
    if (!days.empty()) {
        // With five days a remembered index of 7 becomes 4, and a locked day falls back to the
        // first. An empty list is skipped above because clamp needs its upper bound not to be
        // below the lower.
        shiftIndex = std::clamp(shiftIndex, 0, int32_t(days.size()) - 1);
        if (!ShiftUnlocked(days[size_t(shiftIndex)])) shiftIndex = 0;
        shiftPath = days[size_t(shiftIndex)];
    }
    if (room.Options().relayRoom && room.Options().relayAddress.empty()) {
        room.SetStatus(kNoRelay);
        return;
    }
    HostRoom(room.Options().relayRoom);
    // Online() is 1 for a host, 2 for a guest and 0 with no room. When hosting fails, the screen
    // and the status stay as they are, so the reason can still be read.
    if (room.Online() != 1) return;
    room.OpenLobby();
    flow.introTip = -1;
    screen = Screen::ReadyRoom;
    room.SetStatus({});
}

void Session::HostRoom(bool relay) { room.HostRoom(roomAnswers, relay); }

void Session::JoinRoom() { room.JoinRoom(roomAnswers); }

void Session::LeaveRoom() {
    room.Leave(sim.get());
    readyRoom.dayListOpen = false;
}

// Returns true when index is now the room's level, even if it already was. Only a change of path
// marks the roster as changed, so picking the same level again does not disturb the room.
bool Session::ChooseRoomLevel(int32_t index) {
    if (room.Online() != 1) return false;
    const std::vector<std::string> days = PlayableShifts();
    if (index < 0 || index >= int32_t(days.size()) || !ShiftUnlocked(days[size_t(index)])) return false;
    shiftIndex = index;
    if (days[size_t(index)] != shiftPath) {
        shiftPath = days[size_t(index)];
        room.RosterChanged();
    }
    readyRoom.dayListOpen = false;
    return true;
}

void Session::NextRoomLevel() {
    if (room.Online() != 1) return;
    const int32_t n = int32_t(PlayableShifts().size());
    // Tries the levels after the current one and wraps, ending on the current one: with n = 4 and
    // shiftIndex 2 the order is 3, 0, 1, 2. With no levels the loop never runs, so nothing is
    // divided by zero.
    for (int32_t k = 1; k <= n; ++k)
        if (ChooseRoomLevel((shiftIndex + k) % n)) return;
}

void Session::SetHandsOn(bool on) {
    if (room.Online() == 2 || on == handsOnPlay) return;
    handsOnPlay = on;
    room.SetRoomHandsOn(on);
    if (room.Online() == 1) room.RosterChanged();
}

void Session::OpenShop(Screen returnTo) {
    shopReturn = returnTo;
    screen = Screen::Shop;
    screenTime = 0;
    room.ClearOwnReady();
}

bool Session::AllReady() const { return room.AllReady(sim.get()); }

void Session::StartWhenReady() {
    if (!AllReady()) return;
    readyRoom.dayListOpen = false;
    room.CloseLobby();
    // The shift starts before the message goes out, because SendShiftStart reads the sim that the
    // guests are to follow.
    StartShift();
    room.SendShiftStart(*sim, shiftPath);
}

void Session::UpdateRoomRoster(float dt) {
    if (room.Online() != 1 || !sim) return;
    // Runs on each call, not just when a roster is due. A negative balance is raised to 0 first,
    // since -1 cast to unsigned would become 4294967295.
    room.ShareWallet(uint32_t(std::max(0, profile.SpendableStars())), OwnedUpgradeIndices());
    if (!room.RosterDue(dt)) return;
    room.SendRoomState(*sim, shiftPath);
}

// The host's path must be in this session's own shift list before ApplyHostShift loads it;
// otherwise the room is ended and the caller has to stop.
bool Session::CheckHostLevel(const std::string& path) {
    if (std::find(shiftList.begin(), shiftList.end(), path) != shiftList.end()) return true;
    room.EndForUnknownLevel();
    return false;
}

void Session::ApplyHostShift() {
    if (!CheckHostLevel(room.HostShiftPath())) return;
    // The kitchen is rebuilt only for another level, another run or a missing sim. For the run
    // already in play, the snapshot is applied to the existing sim.
    if (room.HostShiftPath() != shiftPath || !sim || !sim->data || sim->runId != room.HostRunId()) {
        if (screen == Screen::Story || screen == Screen::Credits) sound.Trigger(Vorn::Audio::StopAllCommand);
        shiftPath = room.HostShiftPath();
        DataSet::Load(data, spec, shiftPath);
        sim = MakeSim();
        sim->StartShift(data, std::max(1, room.RoomSeats()), {}, room.HostRunId(), nullptr);
        // The comparison above relies on this id: if it differed from the host's, the next call
        // would rebuild the kitchen again.
        sim->runId = room.HostRunId();
        renderer.BuildKitchen(data, sim->Layout());
    }
    room.ApplySnapshot(*sim);
    feedback.sim = sim.get();
    feedback.Start();
    if (sim) cues.Arm(*sim);
    if (!room.Joined()) return;

    // The host's arrangement becomes this kitchen, and the floor spots follow it: they are not sent.
    Kitchen& k = sim->kitchen;
    for (size_t i = 0; i < sim->stations.size() && i < k.stations.size(); ++i) {
        k.stations[i].x = sim->stations[i].position.x;
        k.stations[i].y = sim->stations[i].position.y;
        k.stations[i].facing = sim->stations[i].facing;
    }
    sim->layout = nullptr;
    RecomputeFloorSpots(*sim);
    // The build above used the level's own arrangement; this one shows the stations where the host
    // has them.
    renderer.BuildKitchen(data, sim->Layout());

    room.Welcomed(data.online);
    localCrew = 1;
    // A guest browsing the shop stays there while the room is in its lobby, but a running shift
    // takes them to the kitchen.
    screen = room.InLobby() ? (screen == Screen::Shop ? Screen::Shop : Screen::ReadyRoom) : Screen::Play;
    paused = false;
    flow.introTip = -1;
    readyRoom.dayListOpen = false;
}

void Session::TickOnline(float dt) { room.TickOnline(roomAnswers, dt); }

void Session::TrimRemoteHistory() {
    if (sim) room.TrimRemoteHistory(*sim);
}

void Session::SmoothRemoteChefs(float dt) {
    if (sim) room.SmoothRemoteChefs(*sim, data.online, dt);
}

}  // namespace Tamsek
