/*
 * Merges pads from a system reader with GLFW's joysticks under one range of joystick ids. Poll
 * drives it: it starts the reader, lets Refresh seat pads in slots at intervals, then stores a
 * reading for each seated pad. While the reader is enabled, the query functions answer from a
 * seated pad first, then report a hidden id as absent, and otherwise ask GLFW. All of this shares
 * one Reader that has no lock, so callers must keep to one thread. The report functions run the
 * same steps and turn the result into text.
 */
#include "Engine/Platform/Gamepads.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "Engine/Platform/Present.h"

namespace Vorn::Pads {
namespace {

constexpr const char* kXInputGuidMark = "78696e707574";  // "xinput" in hex, GLFW's XInput GUID prefix
constexpr uint64_t kRefreshMs = 250;

struct Reader {
    bool enabled = false;
    bool started = false;
    bool startFailed = false;
    // The index is the joystick id that callers see; a null pad marks a free slot.
    Slot slots[SlotCount];
    // Ids whose GLFW joystick comes through XInput. They are masked while the reader is on, so a
    // controller seen by both routes is not offered twice.
    bool hidden[SlotCount] = {};
    // Zero means no refresh yet, which makes the next Poll refresh at once.
    uint64_t lastRefresh = 0;
    // Null selects the platform's own source. Neither pointer is owned, so a replacement must
    // outlive its use here.
    JoystickSource* joysticks = nullptr;
    WgiSource* wgi = nullptr;
};

Reader& R() {
    static Reader r;
    return r;
}

JoystickSource& Joy() { return R().joysticks ? *R().joysticks : GlfwJoysticks(); }
WgiSource& Wgi() { return R().wgi ? *R().wgi : SystemWgi(); }

// This platform's GLFW asserts on an id outside 0..15 or a null state, where a release build
// answers "no"; the replacements give that answer themselves so a bad id from a game or script
// cannot end the process.
bool ValidId(int id) { return id >= 0 && id < SlotCount; }

// A joystick without a GUID counts as not XInput, so it is not hidden.
bool ThroughXInput(int id) {
    const char* guid = Joy().Guid(id);
    return guid && std::strncmp(guid, kXInputGuidMark, std::strlen(kXInputGuidMark)) == 0;
}

void ReleaseSlot(Slot& s) {
    s.pad = nullptr;
    s.reading = WgiReading{};
}

void ReleaseAll() {
    Reader& r = R();
    for (Slot& s : r.slots) ReleaseSlot(s);
    std::fill(std::begin(r.hidden), std::end(r.hidden), false);
}

int SeatedCount() {
    int n = 0;
    for (const Slot& s : R().slots) n += s.pad != nullptr;
    return n;
}

void Append(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // The result is the length the whole line would have had, not what fitted. A 600-character
    // line gives 600, so the append below is clamped to the 511 characters in the buffer.
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) out.append(line, std::min<size_t>(size_t(n), sizeof line - 1));
}

std::string Report() {
    Reader& r = R();
    JoystickSource& joy = Joy();
    std::string out;
    int present = 0, xinput = 0;
    for (int id = 0; id < SlotCount; ++id) {
        if (!joy.Present(id)) continue;
        ++present;
        xinput += ThroughXInput(id);
    }
    const int xinputSlots = Wgi().XInputSlotsInUse();
    Append(out, "GLFW sees %d controller(s), %d of them Xbox-type; XInput reports %d of its %d slots in use.\n", present,
           xinput, xinputSlots, 4);
    for (int id = 0; id < SlotCount; ++id) {
        if (!joy.Present(id)) continue;
        const char* name = joy.Name(id);
        Append(out, "  GLFW joystick %2d: %s%s%s\n", id, name ? name : "?",
               ThroughXInput(id) ? "  [through XInput]" : "  [through DirectInput]",
               joy.IsGamepad(id) ? "" : "  (no gamepad mapping)");
    }

    const bool wasEnabled = r.enabled;
    r.enabled = true;
    if (!StartWgi()) {
        out += "Windows.Gaming.Input could not be started on this system.\n";
    } else {
        Refresh();
        const int seated = SeatedCount();
        Append(out, "Windows.Gaming.Input sees %d Xbox-type controller(s)%s\n", seated,
               seated > xinputSlots ? ": more than XInput. --pads wgi would give each one a seat." : ".");
        for (int id = 0; id < SlotCount; ++id)
            if (r.slots[id].pad) Append(out, "  with --pads wgi: joystick %2d: Xbox Controller\n", id);
    }
    Append(out, "The reader is %s for this run.\n", wasEnabled ? "on (--pads wgi)" : "off (the default)");
    r.enabled = wasEnabled;
    // Refresh has seated pads and set hidden flags even with the reader off; dropping them leaves
    // no seats behind. The start attempt is still remembered.
    if (!wasEnabled) ReleaseAll();
    return out;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

void SetEnabled(bool on) {
    R().enabled = on;
    if (!on) ReleaseAll();
}

bool Enabled() { return R().enabled; }

// The source is started once and the outcome kept, so later calls repeat the first answer until
// SetSources clears it.
bool StartWgi() {
    Reader& r = R();
    if (!r.started) {
        r.started = true;
        r.startFailed = !Wgi().Start();
    }
    return !r.startFailed;
}

void Refresh() {
    Reader& r = R();
    std::vector<WgiPad> listed;
    // A failed listing returns before anything changes, so pads keep their seats through it.
    if (!Wgi().List(listed)) return;
    std::vector<WgiPad> pads;
    for (WgiPad p : listed)
        if (p && pads.size() < size_t(SlotCount)) pads.push_back(p);

    // Missing pads leave before new ones are seated, so a freed slot can be used in this same
    // pass. Pads still listed keep their id.
    for (Slot& s : r.slots)
        if (s.pad && std::find(pads.begin(), pads.end(), s.pad) == pads.end()) ReleaseSlot(s);

    for (WgiPad p : pads) {
        const bool seated = std::any_of(std::begin(r.slots), std::end(r.slots), [p](const Slot& s) { return s.pad == p; });
        if (seated) continue;
        // Seat from the top so the low ids stay free for GLFW's own joysticks.
        for (int id = SlotCount - 1; id >= 0; --id) {
            // Ids held by GLFW are skipped too: if it has a joystick at the top id, the first new
            // pad gets the one below. When no slot is free the pad stays unseated and is tried
            // again at the next refresh.
            if (r.slots[id].pad || Joy().Present(id)) continue;
            r.slots[id].pad = p;
            r.slots[id].reading = WgiReading{};
            break;
        }
    }

    for (int id = 0; id < SlotCount; ++id) r.hidden[id] = Joy().Present(id) && ThroughXInput(id);
}

void Poll() {
    Reader& r = R();
    if (!r.enabled || !StartWgi()) return;
    const uint64_t now = Wgi().TickMs();
    // With a last refresh at 1000, a poll at 1249 skips this and one at 1250 runs it. The time is
    // stored even when the listing failed, so a retry also waits out the interval.
    if (r.lastRefresh == 0 || now - r.lastRefresh >= kRefreshMs) {
        Refresh();
        r.lastRefresh = now;
    }
    for (Slot& s : r.slots) {
        if (!s.pad) continue;
        // A failed read becomes a neutral reading, so a button held at the last good read does not
        // stay pressed. The pad keeps its seat.
        if (!Wgi().Read(s.pad, s.reading)) s.reading = WgiReading{};
    }
}

int JoystickPresent(int id) {
    if (!ValidId(id)) return GLFW_FALSE;
    Reader& r = R();
    if (r.enabled && ValidId(id)) {
        // The seat is tested before the hidden flag because GLFW may later fill an id that a pad
        // already holds; the seated pad then wins.
        if (r.slots[id].pad) return GLFW_TRUE;
        if (r.hidden[id]) return GLFW_FALSE;
    }
    return Joy().Present(id) ? GLFW_TRUE : GLFW_FALSE;
}

const char* JoystickName(int id) {
    if (!ValidId(id)) return nullptr;
    Reader& r = R();
    if (r.enabled) {
        if (r.slots[id].pad) return "Xbox Controller";
        if (r.hidden[id]) return nullptr;
    }
    return Joy().Name(id);
}

const char* GamepadName(int id) {
    if (!ValidId(id)) return nullptr;
    Reader& r = R();
    if (r.enabled && ValidId(id)) {
        if (r.slots[id].pad) return "Xbox Controller";
        if (r.hidden[id]) return nullptr;
    }
    return Joy().GamepadName(id);
}

int GamepadState(int id, GLFWgamepadstate* state) {
    if (!ValidId(id) || !state) return GLFW_FALSE;
    Reader& r = R();
    if (r.enabled && ValidId(id)) {
        if (r.slots[id].pad) {
            ReadingToState(r.slots[id].reading, *state);
            return GLFW_TRUE;
        }
        if (r.hidden[id]) return GLFW_FALSE;
    }
    return Joy().GamepadState(id, state) ? GLFW_TRUE : GLFW_FALSE;
}

void ReadingToState(const WgiReading& reading, GLFWgamepadstate& state) {
    std::memset(&state, 0, sizeof state);
    const uint32_t b = reading.buttons;
    // The position is GLFW's button index and the value is the reader's bit. WgiA, bit 2,
    // therefore sets buttons[0]. Reordering entries would remap the buttons.
    const uint32_t map[15] = {
        WgiA, WgiB, WgiX, WgiY, WgiLeftShoulder, WgiRightShoulder, WgiView, WgiMenu,
        0,  // guide: the system reader has no guide button
        WgiLeftThumbstick, WgiRightThumbstick, WgiDPadUp, WgiDPadRight, WgiDPadDown, WgiDPadLeft,
    };
    for (int i = 0; i < 15; ++i) state.buttons[i] = (map[i] && (b & map[i])) ? GLFW_PRESS : GLFW_RELEASE;
    // GLFW's y axes point down and its triggers run -1..1.
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = float(reading.leftX);
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = float(-reading.leftY);
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = float(reading.rightX);
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = float(-reading.rightY);
    // Stretches 0..1 to -1..1: released gives -1, half pressed 0, fully pressed 1.
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = float(2.0 * reading.leftTrigger - 1.0);
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = float(2.0 * reading.rightTrigger - 1.0);
}

// Returns the full report length, not the amount copied, so a result of at least capacity means
// the text was cut. A null buffer just measures.
int Describe(char* buffer, int capacity) {
    const std::string report = Report();
    if (buffer && capacity > 0) {
        const size_t n = std::min(report.size(), size_t(capacity - 1));
        std::memcpy(buffer, report.data(), n);
        buffer[n] = '\0';
    }
    return int(report.size());
}

bool TakeForeground(GLFWwindow* window, bool force) {
    if (!window) return false;
    // No foreground lock to lift here: asking GLFW for focus is the whole of it.
    if (force && !glfwGetWindowAttrib(window, GLFW_FOCUSED)) glfwFocusWindow(window);
    // Reports the focus at this moment; a request made just above may not have been granted yet.
    return glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
}

const Slot& SlotAt(int id) {
    static const Slot none;
    // A bad id gets a shared empty slot, so the reference is valid either way. A real slot is live
    // and changes with later polls.
    return ValidId(id) ? R().slots[id] : none;
}

bool Hidden(int id) { return ValidId(id) && R().hidden[id]; }

std::string ListPadsReport(double seconds) {
    std::vector<char> text(8192);
    Describe(text.data(), int(text.size()));
    const double end = glfwGetTime() + seconds;
    // Blocks for the given time. Events are pumped so that GLFW can notice controllers coming and
    // going before the second report replaces the first.
    while (glfwGetTime() < end) {
        glfwPollEvents();
        Poll();
        SleepMs(20);
    }
    Describe(text.data(), int(text.size()));
    return text.data();
}

// readerOn affects the wording alone; Poll follows the flag set through SetEnabled.
std::string WatchPadsReport(GLFWwindow* window, bool readerOn, double seconds) {
    TakeForeground(window, true);
    const double end = glfwGetTime() + seconds;
    while (glfwGetTime() < end) {
        glfwPollEvents();
        Poll();
        if (window) Present::SwapBuffers(window);
        SleepMs(10);
    }
    // Labels follow GLFW's button order, the same order as the table in ReadingToState.
    static const char* const kButtons[15] = {"A",  "B",  "X",  "Y",  "LB",    "RB",   "Back", "Start",
                                             "Guide", "LS", "RS", "Up", "Right", "Down", "Left"};
    std::string out = "Reader ";
    out += readerOn ? "on" : "off";
    out += "; this window is the foreground window: ";
    out += TakeForeground(window, false) ? "yes" : "no (Windows.Gaming.Input will report nothing)";
    out += "\n";
    int usable = 0;
    for (int id = 0; id < SlotCount; ++id) {
        GLFWgamepadstate state;
        // state starts uninitialised, so it is read only after GamepadState has succeeded.
        if (!JoystickPresent(id) || !GamepadState(id, &state)) continue;
        ++usable;
        const char* name = GamepadName(id);
        out += "  joystick " + std::to_string(id) + " (" + (name ? name : "?") + "): buttons";
        for (int b = 0; b < 15; ++b)
            if (state.buttons[b] == GLFW_PRESS) out += std::string(" ") + kButtons[b];
        char axes[160];
        std::snprintf(axes, sizeof axes, " | left stick %+.2f,%+.2f right stick %+.2f,%+.2f triggers %+.2f,%+.2f",
                      state.axes[0], state.axes[1], state.axes[2], state.axes[3], state.axes[4], state.axes[5]);
        out += axes;
        out += "\n";
    }
    out += std::to_string(usable) + " gamepad(s) the game can use.\n";
    return out;
}

void SetSources(JoystickSource* joysticks, WgiSource* wgi) {
    Reader& r = R();
    // Seats hold pad handles from the old source, so they are dropped before the new one could be
    // asked to read them. Clearing the start flags and the refresh time makes the next Poll, if
    // enabled, start and list the new source at once.
    ReleaseAll();
    r.joysticks = joysticks;
    r.wgi = wgi;
    r.started = false;
    r.startFailed = false;
    r.lastRefresh = 0;
}

}  // namespace Vorn::Pads
