// A host and a guest session in one process, joined over loopback, both chefs walking circles:
// how smoothly each chef moves on each screen under the transport's simulated impairment.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <imgui.h>

#include "Engine/App/GameFactory.h"
#include "Engine/Platform/Util.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// Runs a host and a guest session in one thread, steers both chefs in circles and judges their
// motion frame by frame. RunOnlineCheck builds the sessions in a private folder, opens and joins
// the room, readies both, starts the shift and waits for the positions to settle before it walks.
// During the walk three Counters sort each step by its length against the expected one, and
// Percent turns the counts into the shares tested at the end. A failure leaves as an exception, so
// the folder is removed only after a pass.
struct Counter {
    int32_t frames = 0, stalls = 0, jumps = 0, backwards = 0;
    // With expected at 0.10, a step under 0.033 is a stall and one over 0.25 a jump, so a frame is
    // never both. Backwards is counted apart and can coincide with either.
    void Count(Point from, Point to, float expected, Point dir, bool steered) {
        const float dx = to.x - from.x, dz = to.y - from.y;
        const float step = std::hypot(dx, dz);
        ++frames;
        if (step < 0.33f * expected) ++stalls;
        else if (step > 2.5f * expected) ++jumps;
        // The dot product is the step along the steered direction. With dir (1, 0) and expected
        // 0.10, a dx of -0.03 lies below -0.025 and counts; a pull back of 0.02 does not.
        if (steered && std::hypot(dir.x, dir.y) > 0.5f && dx * dir.x + dz * dir.y < -0.25f * expected) ++backwards;
    }
};

// Both limits are real time from glfwGetTime, not the summed frame times, which are capped per
// frame.
constexpr double kWalkSeconds = 10.0;
constexpr double kWalkCeilingSeconds = 60.0;
// Headroom over the 200 frames that a verdict needs.
constexpr int32_t kWantedFrames = 300;

// No frames gives 0 instead of a division by zero; the test for 200 frames keeps that 0 from
// passing as a good result.
double Percent(int32_t n, int32_t frames) { return frames == 0 ? 0.0 : n * 100.0 / frames; }

[[noreturn]] void Fail(const std::string& reason) {
    throw Vorn::Games::FailedVerdict("Tamsek online check: " + reason);
}

// A private folder under TMPDIR: nobody else can plant files or links in it.
std::filesystem::path PrivateFolder() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "tamsek-online-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so pattern has to be a mutable string
    // and holds the created folder afterwards.
    if (!mkdtemp(pattern.data())) Fail("could not make a temporary folder in " + base.string());
    return pattern;
}

}  // namespace

// The two sessions of the check draw nothing: they are built without the interface context, so
// they load no fonts into the atlas of the frame under way.
struct CheckWithoutInterface {
    // Read before the constructor's body clears the context, since member initialisers run first.
    ImGuiContext* saved = ImGui::GetCurrentContext();
    CheckWithoutInterface() { ImGui::SetCurrentContext(nullptr); }
    ~CheckWithoutInterface() { ImGui::SetCurrentContext(saved); }
};

// Builds a host and a guest session, walks both chefs over loopback and measures how smoothly
// each is seen; throws "Tamsek online check: " + the reason when it fails.
void Session::RunOnlineCheck() {
    // Declared before the sessions and so destroyed after them: even when an exception unwinds,
    // they are torn down with no context current.
    CheckWithoutInterface noInterface;
    const std::filesystem::path folder = PrivateFolder();
    const std::filesystem::path hostFile = folder / "tamsek_online_host.ini";
    const std::filesystem::path guestFile = folder / "tamsek_online_guest.ini";
    std::filesystem::remove(hostFile);
    std::filesystem::remove(guestFile);

    Vorn::Games::GameSpec copy = spec;
    copy.gameArgs.clear();
    copy.uiScreen.clear();
    auto hostSession = std::make_unique<Session>(false, copy, hostFile.string());
    auto guestSession = std::make_unique<Session>(false, copy, guestFile.string());
    Session& h = *hostSession;
    Session& g = *guestSession;
    try {
        for (const std::string& id : h.data.campaign)
            if (!id.empty() && id[0] == 'b') h.profile.stars[id] = 3;
        for (Session* s : {&h, &g}) {
            s->profile.chef_created = true;
            s->profile.tutorial_done = true;
        }
        const std::vector<std::string> days = h.PlayableShifts();
        // Looked up by path, as the index depends on the list; if the path is not in it,
        // shiftIndex keeps its value.
        for (size_t i = 0; i < days.size(); ++i)
            if (days[i] == "shifts/k01.lua") h.shiftIndex = int32_t(i);
        // The guest's join address below repeats this port, so the two must change together.
        h.room.SetDirectPort(47491);
        h.room.SetRelayRoom(false);
        h.OpenRoom();
        if (h.room.Online() != 1) Fail("the host could not open a room: " + h.room.Status());
        g.room.SetRelayRoom(false);
        g.room.SetJoinAddress("127.0.0.1:47491");
        g.JoinRoom();

        const Vorn::Input::PlayerInput none{};
        double last = glfwGetTime();
        // After a hitch of 200 ms this gives 0.05; last still takes the real time, so the other
        // 150 ms are dropped, not made up later.
        auto frameDt = [&] {
            const double now = glfwGetTime();
            const float dt = float(std::clamp(now - last, 0.001, 0.05));
            last = now;
            return dt;
        };
        // One frame of both sessions with the same dt, host first. The sleep makes 800 rounds last
        // at least 9.6 s.
        auto step = [&] {
            const float dt = frameDt();
            h.Update(dt, none, true);
            g.Update(dt, none, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        };
        // Waits for the join and the lobby, but only a missing join fails the check.
        for (int i = 0; i < 800 && !(g.room.Joined() && g.room.InLobby()); ++i) step();
        if (!g.room.Joined()) Fail("the guest never joined");
        for (int i = 0; i < 60; ++i) step();
        bool ready = false;
        for (int i = 0; i < 800; ++i) {
            if (h.AllReady()) {
                ready = true;
                break;
            }
            // Readiness is set again in each round and the profile sent in every tenth, so one
            // lost on the way is followed by another.
            h.room.SetOwnReady(true);
            g.room.SetOwnReady(true);
            if (i % 10 == 0) g.room.SendProfile();
            step();
        }
        if (!ready) Fail("the guest's readiness never reached the host");
        h.StartWhenReady();
        bool arrived = false;
        for (int i = 0; i < 800 && !arrived; ++i) {
            step();
            // Equal run ids show that the guest is in the very shift the host runs.
            arrived = g.screen == Screen::Play && !g.room.ShiftPending() && g.sim && g.sim->runId == h.sim->runId;
        }
        // Looser than the wait above: a guest with the play screen and a kitchen passes even if
        // the run ids never matched in time.
        if (!arrived && !(g.screen == Screen::Play && g.sim)) Fail("the guest never reached the kitchen");

        h.flow.introTip = -1;
        h.paused = false;
        h.sim->handsOnDone = 1;
        const int32_t w = g.room.JoinedSeat();
        // Seat 0 is the host's chef, and w indexes the chefs of both kitchens below.
        if (w < 1 || w >= h.sim->chefCount) Fail("the guest has no seat");
        const std::vector<Point>& spawns = h.sim->Layout().spawns;
        if (!spawns.empty()) {
            const Point p0 = spawns[0], p1 = spawns.size() > 1 ? spawns[1] : spawns[0];
            // Both positions are set together, so the chef does not seem to have travelled to its
            // spawn.
            h.sim->chefs[0].position = h.sim->chefs[0].previousPosition = p0;
            h.sim->chefs[size_t(w)].position = h.sim->chefs[size_t(w)].previousPosition = p1;
        }
        // Until the guest sees both chefs where the host put them (a starved machine takes longer
        // than the usual settle), up to a bound: a chef still arriving would count as a jump.
        const float settled = 0.05f * h.data.moveSpeed;
        auto near = [&](const Point& p, const Point& q) { return std::hypot(p.x - q.x, p.y - q.y) <= settled; };
        // Runs at least 90 rounds even if the positions agree at once; running out after 890 is no
        // failure.
        for (int i = 0; i < 890; ++i) {
            step();
            if (i + 1 >= 90 && near(g.sim->chefs[0].position, h.sim->chefs[0].position) &&
                near(g.sim->chefs[size_t(w)].position, h.sim->chefs[size_t(w)].position))
                break;
        }

        // The host's chef in its own kitchen is the baseline, guestView is that same chef in the
        // guest's kitchen, and guestOwn is the guest's chef in its own.
        Counter hostView, guestView, guestOwn;
        const float speed = h.data.moveSpeed;
        Point a0 = h.sim->chefs[0].position, b0 = g.sim->chefs[0].position, c0 = g.sim->chefs[size_t(w)].position;
        const double start = glfwGetTime();
        double t = 0;
        // Called only to reset last, so the time since the last waiting round is not taken for
        // walking.
        frameDt();
        // Ten seconds of walking, longer while a starved machine has measured too few frames for a
        // verdict, up to a ceiling.
        auto walking = [&] {
            const double walked = glfwGetTime() - start;
            return walked < kWalkSeconds || (hostView.frames < kWantedFrames && walked < kWalkCeilingSeconds);
        };
        while (walking()) {
            const float dt = frameDt();
            t += dt;
            // One turn per second: at t = 0.25 the host's stick is near (0, 1) and the guest's, a
            // quarter turn ahead, near (-1, 0).
            const float a = float(t * 6.2832);
            h.seats.frames[0].moveX = std::cos(a);
            h.seats.frames[0].moveZ = std::sin(a);
            g.seats.frames[0].moveX = -std::sin(a);
            g.seats.frames[0].moveZ = std::cos(a);
            h.Update(dt, none, true);
            g.Update(dt, none, true);
            const Point a1 = h.sim->chefs[0].position, b1 = g.sim->chefs[0].position,
                        c1 = g.sim->chefs[size_t(w)].position;
            const float expected = speed * dt;
            // Leaves out the start from rest, whose short steps would count as stalls.
            if (t > 1.5) {
                hostView.Count(a0, a1, expected, {}, false);
                guestView.Count(b0, b1, expected, {}, false);
                guestOwn.Count(c0, c1, expected, {-std::sin(a), std::cos(a)}, true);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
            a0 = a1;
            b0 = b1;
            c0 = c1;
        }
        const std::string impairment = Vorn::Util::GetEnvOr("VORN_NET_IMPAIR", "none");
        const double hostStalls = Percent(hostView.stalls, hostView.frames);
        const double guestStalls = Percent(guestView.stalls, guestView.frames);
        const double guestJumps = Percent(guestView.jumps, guestView.frames);
        const double ownBack = Percent(guestOwn.backwards, guestOwn.frames);
        const double ownJumps = Percent(guestOwn.jumps, guestOwn.frames);
        const double ownStalls = Percent(guestOwn.stalls, guestOwn.frames);
        std::printf("online check (impairment %s): host chef as the host sees it: %d frames, %.1f%% stalls; as the "
                    "guest sees it: %.1f%% stalls, %.1f%% jumps; guest's own chef: %.1f%% backwards, %.1f%% jumps, "
                    "%.1f%% stalls\n",
                    impairment.c_str(), int(hostView.frames), hostStalls, guestStalls, guestJumps, ownBack, ownJumps,
                    ownStalls);
        // The figures are out before any limit can throw, so a failed run still shows them.
        std::fflush(stdout);
        h.LeaveRoom();
        g.LeaveRoom();
        if (hostView.frames < 200) Fail("too few frames were measured");
        if (hostStalls > 5) Fail("the host's own chef did not walk freely; the measurement is not about the network");
        // Only stalls beyond the baseline count: with 4% on the host, 6% on the guest passes and
        // 8% fails.
        if (guestStalls - hostStalls > 3 || guestJumps > 2) Fail("other chefs stutter on the guest's screen");
        if (ownBack > 1 || ownJumps > 2) Fail("the guest's own chef is pulled back or jumps");
    } catch (const std::exception&) {
        std::fprintf(stderr, "Tamsek online check: its campaign files stay in %s\n", folder.string().c_str());
        throw;
    }
    // The sessions go before their folder does. The error code keeps a folder that cannot be
    // removed from failing a passed check.
    hostSession.reset();
    guestSession.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::printf("Tamsek online check passed.\n");
    std::fflush(stdout);
}

}  // namespace Tamsek
