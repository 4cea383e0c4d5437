// The hands-on review shots and cooking-motion frames of the store capture. Every gesture goes
// through the session's own input (the key tables, the pointer, the seats) and is checked.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/Platform/Input.h"
#include "Games/Tamsek/Capture/StoreCapture.h"
#include "Games/Tamsek/Menus/HandsOn.h"
#include "Games/Tamsek/UI/Text.h"
#include "Games/Tamsek/Session/ScreenViews.h"
#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// These are GLFW key codes, used as indexes into the input state's key tables. D answers a cue to
// the right and A a cue to the left.
constexpr int kKeyE = 69, kKeyD = 68, kKeyA = 65, kKeyRight = 262;

// Drops what should act for one tick only, so that a press already handed to the simulation isn't
// sent again by the next step.
void ClearEdges(InputFrame& f) {
    f.ClearButtons();
    f.cueStep = 0;
}

// Sets both the held state and the press edge, as a real key event would. The edge stays up until
// Release, ClearKeys or the caller lowers it, so a long hold must clear keyPressed itself after
// its first step.
void Press(int key) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyDown[key] = true;
    in.keyPressed[key] = true;
    ++in.keyPresses;
}

void Release(int key) {
    Vorn::Input::InputState& in = Vorn::Input::State();
    in.keyDown[key] = false;
    in.keyPressed[key] = false;
}

// Lowers every key but leaves the keyPresses count as it is.
void ClearKeys() {
    Vorn::Input::InputState& in = Vorn::Input::State();
    for (bool& k : in.keyDown) k = false;
    for (bool& k : in.keyPressed) k = false;
}

// The tick of gesture j of a station's batch: the middle of its beat.
int64_t HitTick(const Station& s, int j) { return s.cueStart + j * s.beat + s.beat / 2; }
// Tells which way gesture j has to go, not how well it was done: a set bit means right, a clear
// bit left. With directions = 5 (binary 101), gestures 0 and 2 go right and gesture 1 goes left.
bool Perfect(const Station& s, int j) { return (s.directions >> j) & 1u; }

// Counts set bits among the lowest n only, and stops at 32 so the shift stays within the word. For
// bits = 11 (binary 1011) and n = 3 the answer is 2, since bit 3 is left out.
int CountBits(uint32_t bits, int n) {
    int count = 0;
    for (int j = 0; j < n && j < 32; ++j) count += (bits >> j) & 1u;
    return count;
}

// Gives the id of the first station in list order whose cue belongs to the chef, or -1 when the
// chef is working nowhere. The captures use it to prove that a hold or a leave command took
// effect.
int32_t FirstWorkedBy(const Sim& sim, int32_t chef) {
    for (const Station& s : sim.stations)
        if (s.cueChef == chef) return s.id;
    return -1;
}

// Runs the simulation with idle input until its clock reads untilTick, without polling the seats,
// so keys that are down have no effect meanwhile. It does nothing if that tick has already come,
// and the guard ends the loop if the clock stops moving.
void TickEmpty(Session& session, int64_t untilTick) {
    Sim& sim = *session.sim;
    std::array<InputFrame, kSeats> frames{};
    for (int guard = 0; sim.tick < untilTick && guard < 100000; ++guard) sim.Tick(frames);
}

// E held through the chefs' own frames for 24 ticks, the press edge in the first only.
void HoldThroughFrames(Session& session, std::initializer_list<int32_t> chefs) {
    Sim& sim = *session.sim;
    for (int t = 0; t < 24; ++t) {
        std::array<InputFrame, kSeats> frames{};
        for (int32_t c : chefs) {
            frames[size_t(c)].interact = t == 0 ? 1 : 0;
            frames[size_t(c)].work = 1;
        }
        sim.Tick(frames);
    }
}

// Sends one correct gesture straight to TickChef instead of through Tick, so two chefs can answer
// in turn at the same point of the clock. Step, station and batch number tie the answer to the cue
// being shown.
void Gesture(Sim& sim, int32_t chef, int32_t station, int j) {
    const Station& s = sim.stations[size_t(station)];
    InputFrame f;
    f.cueDirection = Perfect(s, j) ? 1 : -1;
    f.cueStep = uint8_t(j);
    f.cueStation = int16_t(station);
    f.cueBatch = s.batchNumber;
    sim.TickChef(sim.chefs[size_t(chef)], f);
}

// A pad of the family plays the seat (for the prompts the pictures show).
struct PadSeat {
    // The whole seat map is copied before anything is changed, and the destructor puts it back, so
    // the pad lasts exactly as long as the enclosing scope. Without the keyboard, seat 0 is left
    // to the pad alone.
    PadSeat(Session& s, int32_t family, bool keyboard) : session(s), saved(s.seats) {
        SeatMap& seats = s.seats;
        seats.pads[0].connected = true;
        seats.pads[0].family = family;
        seats.padSeat[0] = 0;
        seats.seatDevice[0] = 0;
        if (!keyboard) seats.keyboardSeat = -1;
    }
    ~PadSeat() { session.seats = saved; }
    Session& session;
    SeatMap saved;
};

}  // namespace

namespace HandsOnCapture {

// The polled frames are copied first and the session's own edges cleared before the tick. A press
// therefore reaches the simulation once, while anything the pointer code left in the frames
// beforehand can still go out with this step.
void InputStep(Session& session) {
    session.PollSeats();
    const std::array<InputFrame, kSeats> frames = session.seats.frames;
    for (InputFrame& f : session.seats.frames) ClearEdges(f);
    session.sim->Tick(frames);
}

// Puts a station into its cooking state without playing the steps that lead there: the chef is
// given a dish holding one unit of the station's component, stood in front of it and made to load
// it. If several stations share the definition, the last one in the list is used. Throws when
// there is none.
int32_t LoadStation(Session& session, const std::string& def, int32_t chef) {
    Sim& sim = *session.sim;
    int32_t index = -1;
    for (const Station& s : sim.stations)
        if (s.def >= 0 && session.data.stations[size_t(s.def)].id == def) index = s.id;
    if (index < 0) throw std::runtime_error("Missing Hands-On capture station");
    Station& s = sim.stations[size_t(index)];
    Dish& d = sim.CreateDish(-1, 0);
    if (s.component >= 0) d.AddCount(s.component, 1);
    sim.MoveDish(d.id, ItemPlace{ItemPlace::Chef, int16_t(chef), -1});
    Chef& c = sim.chefs[size_t(chef)];
    // The chef stands 0.86 units out along the station's facing and looks back at it. For a
    // station facing 0 that is x + 0.86, with the chef turned by pi. The previous position is set
    // too, so that the jump leaves no distance travelled.
    c.position = {s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
    c.previousPosition = c.position;
    c.velocity = {};
    c.target = index;
    c.facing = s.facing + 3.1415927f;
    std::string text;
    sim.PickUpOrServe(c, text);
    // Some stations need a start action once loaded. It is finished at once here, with the work
    // kind set just for the call.
    if (s.state == uint8_t(CookState::Loaded)) {
        c.work = uint8_t(WorkKind::StartCook);
        sim.FinishWork(c, s);
        c.work = 0;
    }
    c.workLatch = 0;
    return index;
}

// Stands the first chef at a station and makes one pick-up or serve there with whatever the chef
// holds. The range check comes first because the lesson's station id may be -1.
void MoveChefTo(Session& session, int32_t station) {
    Sim& sim = *session.sim;
    if (station < 0 || size_t(station) >= sim.stations.size()) throw std::runtime_error("Missing Hands-On capture station");
    const Station& s = sim.stations[size_t(station)];
    Chef& c = sim.chefs[0];
    c.position = {s.position.x + 0.86f * std::cos(s.facing), s.position.y + 0.86f * std::sin(s.facing)};
    c.previousPosition = c.position;
    c.velocity = {};
    c.target = station;
    c.facing = s.facing + 3.1415927f;
    std::string text;
    sim.PickUpOrServe(c, text);
}

}  // namespace HandsOnCapture

// Each block builds on the state the earlier ones left: stations, scored gestures and the clock
// carry over until the next StartTourShift. A motion value of "salad" or "1" writes the lobby
// shots and the animation frames, then returns; any other value, the empty one included, takes the
// review shots.
void StoreCapture::HandsOnShots(const std::string& motion) {
    using namespace HandsOnCapture;
    Session& s = session;
    // The session setting and the interface language must change together, and both go back to 0
    // afterwards. If the shot throws, CaptureInterface resets the interface language.
    const auto arabic = [&](const std::string& name, int w, int h) {
        s.settingValues.language = UI::Language = 1;
        WriteShot(name, true, w, h);
        s.settingValues.language = UI::Language = 0;
    };

    StartTourShift(s, "b02", 2);
    ShowScreen(s, int(Screen::Lobby));
    WriteShot("qa-hands-on-lobby", true, 1920, 1080);
    arabic("qa-hands-on-lobby-arabic", 1280, 720);
    ShowScreen(s, int(Screen::Play));

    if (motion == "salad" || motion == "1") {
        std::vector<std::string> stations = {"salad_board"};
        if (motion == "1") stations = {"salad_board", "pot_ful", "pot_sauce"};
        for (const std::string& name : stations) {
            StartTourShift(s, name == "pot_sauce" ? "k01" : "b02", 1);
            const int32_t station = LoadStation(s, name, 0);
            s.seats.keyboardSeat = 0;
            ClearKeys();
            InputStep(s);
            Press(kKeyE);
            for (int k = 0; k < 24; ++k) {
                InputStep(s);
                // The press edge is lowered after the first step while the key stays down, so the
                // 24 steps read as one long hold and not as 24 presses.
                Vorn::Input::State().keyPressed[kKeyE] = false;
            }
            Release(kKeyE);
            InputStep(s);
            if (FirstWorkedBy(*s.sim, 0) != station)
                throw std::runtime_error("Animation capture failed to enter through real E hold");
            // This gives 171 pictures with four ticks between them, 684 ticks in all, which has to
            // cover the whole batch for the score check below to pass.
            for (int n = 0; n <= 170; ++n) {
                for (int k = 0; k < 4; ++k) {
                    const Station& st = s.sim->stations[size_t(station)];
                    for (int j = 0; j < int(st.steps); ++j)
                        if (HitTick(st, j) == s.sim->tick) Press(Perfect(st, j) ? kKeyD : kKeyA);
                    InputStep(s);
                    Release(kKeyD);
                    Release(kKeyA);
                }
                char frame[64];
                std::snprintf(frame, sizeof frame, "motion-%s-%04d", name.c_str(), n);
                WriteShot(frame, true, 1280, 720);
            }
            const Station& st = s.sim->stations[size_t(station)];
            // Exactly three gestures must have scored. A station that has no steps is refused
            // first, since nothing was cooked there.
            if (st.steps == 0 || CountBits(st.hitBits, st.steps) != 3)
                throw std::runtime_error("Animation capture did not score all three real input gestures");
        }
        ClearKeys();
        return;
    }

    const int32_t S = LoadStation(s, "salad_board", 0);
    const int32_t P = LoadStation(s, "pot_ful", 1);
    {
        PadSeat pad(s, 1, true);
        WriteShot("qa-hands-on-discovery", true, 2560, 1440);
        arabic("qa-hands-on-discovery-arabic", 1280, 720);
    }
    {
        // The chefs are moved to their spawn points, with no target, for this picture alone. The
        // saved copy puts them back at their stations, which the hold that follows depends on.
        const std::array<Chef, kSeats> chefs = s.sim->chefs;
        const Kitchen& k = s.sim->Layout();
        for (int32_t i = 0; i < 2 && size_t(i) < k.spawns.size(); ++i) {
            Chef& c = s.sim->chefs[size_t(i)];
            c.position = c.previousPosition = k.spawns[size_t(i)];
            c.target = -1;
        }
        WriteShot("qa-hands-on-badges", true, 1920, 1080);
        s.sim->chefs = chefs;
    }
    HoldThroughFrames(s, {0, 1});
    WriteShot("qa-hands-on-get-ready", true, 1920, 1080);
    TickEmpty(s, HitTick(s.sim->stations[size_t(S)], 0));
    WriteShot("qa-hands-on-two-chefs", true, 1920, 1080);
    arabic("qa-hands-on-arabic", 1280, 720);

    {
        // A mouse slice across the ingredient as the panel draws it.
        s.seats.keyboardSeat = 0;
        // WriteShot may have left another size here, and the panel has to be laid out for the same
        // 1920 x 1080 that the design fit and the window use.
        io->DisplaySize = ImVec2(1920, 1080);
        const Station& st = s.sim->stations[size_t(S)];
        const UI::Rect panel = s.closeUps.Panel(HandsOnView(s), 0);
        const Point at = HandsOn::ToolPoint(panel, st, s.sim->tick, HandsOn::SceneOf(*s.sim, st));
        const UI::DesignFit fit = UI::FitDesignSpace(1920, 1080);
        const float way = Perfect(st, 0) ? 1.0f : -1.0f;  // the stroke runs the way the cue asks
        // The stroke is made to pass through the tool point, from 40 units before it to 20 beyond.
        // With the point at x = 500 and a cue to the right, the pointer goes from 460 to 520; for
        // a cue to the left, from 540 to 480.
        s.closeUps.gesture.previous = {at.x - 40 * way, at.y};
        s.closeUps.gesture.cutAnchor = {-1, -1};
        s.closeUps.gesture.cutLastDx = 0;
        Vorn::Input::InputState& in = Vorn::Input::State();
        in.cursorX = fit.offset.x + (at.x + 20 * way) * fit.scale;
        in.cursorY = fit.offset.y + at.y * fit.scale;
        in.cursorScaleX = in.cursorScaleY = 1.0;
        in.mouseDown[0] = true;
        FitWindow(window, 1920, 1080);
        // Cleared first so that a direction found after the pointer call can only have come from
        // the slice. The clock still stands at the middle of beat 0, which is why bit 0 is the one
        // checked after the step.
        s.seats.frames[0].cueDirection = 0;
        s.HandsOnPointer(true);
        if (s.seats.frames[0].cueDirection == 0) throw std::runtime_error("Mouse slice failed to cross its rendered ingredient");
        InputStep(s);
        in.mouseDown[0] = false;
        s.HandsOnPointer(false);
        in.cursorX = in.cursorY = Vorn::Input::kNoCursor;
        if (!(s.sim->stations[size_t(S)].hitBits & 1u)) throw std::runtime_error("Mouse slice did not score on the host");
        WriteShot("qa-hands-on-cut-feedback", true, 1920, 1080);
    }
    {
        // Keys for the second chef's pot; the recipe book keeps its arrow.
        std::array<bool, kSeats> active{};
        // The right arrow is pressed while cooking input is read, and its edge must still be there
        // afterwards for the recipe book to use.
        Press(kKeyRight);
        s.seats.PollDevices(active, true, true);
        s.HandsOnPointer(true);
        if (!Vorn::Input::State().keyPressed[kKeyRight]) throw std::runtime_error("Hands-On input stole recipe navigation");
        Release(kKeyRight);
        s.seats.keyboardSeat = 1;
        const Station& pot = s.sim->stations[size_t(P)];
        // Picks the beat the pot is in now. With cueStart 100, beat 60 and the clock at 190, j is
        // 1 and its middle is tick 190. At tick 200 j is still 1 and the press goes in at once,
        // because TickEmpty can't go back. The lower bound of 1 avoids dividing by zero.
        int j = int((s.sim->tick - pot.cueStart) / std::max<int64_t>(pot.beat, 1));
        if (j < 0) j = 0;
        TickEmpty(s, HitTick(pot, j));
        Press(Perfect(pot, j) ? kKeyD : kKeyA);
        s.seats.frames[1].cueDirection = 0;
        s.seats.PollDevices(active, true, true);
        s.HandsOnPointer(true);
        if (s.seats.frames[1].cueDirection == 0) throw std::runtime_error("Keyboard stirring missed its chef");
        InputStep(s);
        s.seats.keyboardSeat = 0;
        ClearKeys();
        if (!(pot.hitBits & (1u << j))) throw std::runtime_error("Keyboard stirring did not score on the host");
        WriteShot("qa-hands-on-stir-feedback", true, 1920, 1080);
    }
    {
        s.room.SetRole(2);
        const int32_t seat = s.room.ClientSeat();
        s.room.SetClientSeat(1);
        WriteShot("qa-pixel-online-ful", true, 1920, 1080);
        arabic("qa-pixel-online-ful-arabic", 1280, 720);
        s.room.SetClientSeat(seat);
        s.room.SetRole(0);
    }
    // Only the crew size the screens read is changed; the shift still has its two chefs. It goes
    // back to 2 before the simulation runs again.
    s.localCrew = 4;
    WriteShot("qa-pixel-local-four-slots", true, 1280, 720);
    s.localCrew = 2;
    // Gesture 0 on the board was scored by the mouse above, so these two complete its three. Both
    // chefs answer on the board's timing.
    for (int j = 1; j <= 2; ++j) {
        TickEmpty(s, HitTick(s.sim->stations[size_t(S)], j));
        Gesture(*s.sim, 0, S, j);
        Gesture(*s.sim, 1, P, j);
    }
    WriteShot("qa-hands-on-full-bonus", true, 2560, 1440);
    arabic("qa-hands-on-full-bonus-arabic", 1280, 720);
    s.room.SetRole(1);
    ShowScreen(s, int(Screen::ReadyRoom));
    WriteShot("qa-hands-on-room", true, 1920, 1080);
    ShowScreen(s, int(Screen::Play));
    s.room.SetRole(0);

    // The first hands-on lesson, played with the keyboard.
    StartTourShift(s, "b02", 1);
    s.sim->StartHandsOnLesson();
    WriteShot("qa-hands-lesson-ingredients", true, 1920, 1080);
    arabic("qa-hands-lesson-ingredients-arabic", 1280, 720);
    MoveChefTo(s, s.sim->HandsOnStation());
    WriteShot("qa-hands-lesson-load", true, 1920, 1080);
    // Read after the first move, since loading is part of the lesson and the cooking station is
    // taken from the simulation's state at that point.
    const int32_t lesson = s.sim->handsOnStation;
    MoveChefTo(s, lesson);
    WriteShot("qa-hands-lesson-start", true, 1920, 1080);
    s.seats.keyboardSeat = 0;
    ClearKeys();
    InputStep(s);
    Press(kKeyE);
    for (int k = 1; k <= 24; ++k) {
        InputStep(s);
        Vorn::Input::State().keyPressed[kKeyE] = false;
        // Step 12 of 24 shows the hold half done.
        if (k == 12) WriteShot("qa-hands-lesson-hold", true, 1920, 1080);
    }
    Release(kKeyE);
    InputStep(s);
    if (lesson < 0 || FirstWorkedBy(*s.sim, 0) != lesson)
        throw std::runtime_error("E hold did not start the lesson through session input");
    TickEmpty(s, HitTick(s.sim->stations[size_t(lesson)], 0));
    WriteShot("qa-hands-lesson-input", true, 2560, 1440);
    arabic("qa-hands-lesson-input-arabic", 1280, 720);
    for (int j = 0; j < 3; ++j) {
        const Station& st = s.sim->stations[size_t(lesson)];
        TickEmpty(s, HitTick(st, j));
        Press(Perfect(st, j) ? kKeyD : kKeyA);
        InputStep(s);
        ClearKeys();
    }
    {
        const Station& st = s.sim->stations[size_t(lesson)];
        std::array<InputFrame, kSeats> none{};
        // Idle ticks let the batch close after its last gesture. The loop ends when the lesson is
        // marked done, two ticks past the end of the grace time, or after 2000 ticks, so a lesson
        // that never finishes reaches the check below.
        for (int guard = 0; !s.sim->handsOnDone && s.sim->tick <= st.cueEnd + st.grace + 2 && guard < 2000; ++guard)
            s.sim->Tick(none);
    }
    if (!s.sim->handsOnDone) throw std::runtime_error("WASD lesson did not complete through real session input");
    WriteShot("qa-hands-lesson-complete", true, 1920, 1080);
    arabic("qa-hands-lesson-complete-arabic", 1280, 720);

    // A pad player at the sauce pot, then the leave button.
    StartTourShift(s, "k01", 1);
    const int32_t sauce = LoadStation(s, "pot_sauce", 0);
    HoldThroughFrames(s, {0});
    TickEmpty(s, HitTick(s.sim->stations[size_t(sauce)], 0));
    // Made after the hold and kept to the end of the method, so the later leave command is also
    // polled with the keyboard off its seat.
    PadSeat pad(s, 2, false);
    WriteShot("qa-pixel-sauce-pad", true, 2560, 1440);
    arabic("qa-pixel-sauce-arabic", 1280, 720);
    s.paused = true;
    WriteShot("qa-pixel-pause", true, 1280, 720);
    s.paused = false;
    const UI::Rect panel = s.closeUps.Panel(HandsOnView(s), 0);
    // The same sizes WriteShot works out for a 1280 x 720 shot, so the pointer lands on the button
    // in a scaled-down picture too. At a scale of 0.5 this is 640 x 360.
    const int w = std::max(8, int(1280 * sizeScale)), h = std::max(8, int(720 * sizeScale));
    const UI::DesignFit fit = UI::FitDesignSpace(float(w), float(h));
    io->MousePos = ImVec2(fit.offset.x + (panel.x + panel.width - 80) * fit.scale,
                          fit.offset.y + (panel.y + panel.height - 21) * fit.scale);
    WriteShot("qa-pixel-leave-hover", true, 1280, 720);
    // The interface sees the mouse only while WriteShot draws its frames, so hover, press and
    // release each need a shot of their own, in this order. The drop command is looked for after
    // the release.
    io->MouseDown[0] = true;
    WriteShot("qa-pixel-leave-press", true, 1280, 720);
    io->MouseDown[0] = false;
    WriteShot("qa-pixel-leave-release", true, 1280, 720);
    // ImGui's mark for a mouse that isn't there, so the last picture shows no hover.
    io->MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    if (!s.seats.frames[0].drop) throw std::runtime_error("Cooking leave button did not submit a real player command");
    InputStep(s);
    if (FirstWorkedBy(*s.sim, 0) >= 0) throw std::runtime_error("Leaving cooking did not restore the kitchen view");
    WriteShot("qa-pixel-return-to-kitchen", true, 1920, 1080);
}

}  // namespace Tamsek
