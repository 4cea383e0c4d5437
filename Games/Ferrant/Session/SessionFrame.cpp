// The session's IGame slots: keys, the frame step with pointer and pad, the render pass with
// the interface canvas, the hitch report and the small informational slots.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/App/AppShell.h"
#include "Engine/Audio/Device.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Refusal.h"
#include "Engine/Platform/Window.h"
#include "Games/Ferrant/Session/Input.h"
#include "Games/Ferrant/Session/Session.h"

namespace fs = std::filesystem;

namespace Ferrant {

namespace {

// Milliseconds on the steady clock, so differences stay valid when the wall clock is changed. The
// value means nothing alone; the timings below subtract one reading from another.
double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A cursor at -1000000 or below on either axis counts as not known yet, and NaN fails the
// comparison too. Modest negatives such as -50, a pointer left of the window, still count as
// known.
bool CursorKnown(const Vorn::Input::InputState& in) { return in.cursorX > -1000000.0 && in.cursorY > -1000000.0; }

// A joystick that is present but has no gamepad name is passed over, since PollPad reads buttons
// and axes through the gamepad layout.
bool ConnectedGamepad(int id) {
    return Vorn::Pads::JoystickPresent(id) && Vorn::Pads::GamepadName(id) != nullptr;
}

}  // namespace

std::string Session::TitleSuffix() { return {}; }

std::string Session::ReadyText() {
    return std::string("Ferrant on Vorn ") + kVersion + ", " +
           (contentPackage ? std::string("verified LuaJIT package") : std::to_string(watched.size()) + " scripts");
}

// The given settings are copied first and the copy is clamped, so the caller's object keeps its
// values.
void Session::ApplySettings(const Vorn::Settings::UserSettings& given) {
    settings = given;
    settings.Clamp();
}

Vorn::Settings::UserSettings Session::GetSettings() {
    Vorn::Settings::UserSettings out = settings;
    out.display = display;
    return out;
}

bool Session::IsPaused() { return false; }

bool Session::CapturesMouse() { return false; }

void Session::DrawUi() {}

// Hands the pending path over and empties it in one step, so each request is reported once; an
// empty string means no screenshot is wanted.
std::string Session::TakeScreenshotPath() { return std::exchange(screenshotRequest, std::string()); }

// Consumes key presses from the shared input state. A pending quit comes first and leaves the keys
// unread; F3 works even over the crash card; after that the keys go either to the card or to the
// scripts' key hook, not to both.
void Session::HandleKeys(GLFWwindow* window) {
    if (quitRequested && window) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        return;
    }
    Vorn::Input::InputState& in = Vorn::Input::State();
    // Reading a press also clears it, so one press is acted on once even if several places ask for
    // the same key.
    auto take = [&](int key) {
        const bool pressed = in.keyPressed[key];
        in.keyPressed[key] = false;
        return pressed;
    };
    if (take(GLFW_KEY_F3)) settingsOpen = !settingsOpen;

    if (!scriptError.empty()) {
        // Every crash key is taken this frame; the first in this order acts.
        const bool f5 = take(GLFW_KEY_F5);
        // The single | is deliberate: || would stop at the first pressed key and leave the others
        // set for later.
        const bool enter = take(GLFW_KEY_ENTER) | take(GLFW_KEY_KP_ENTER) | take(GLFW_KEY_SPACE);
        const bool copy = take(GLFW_KEY_C);
        const bool escape = take(GLFW_KEY_ESCAPE);
        // Keys pressed at the card are not played once the scripts are back.
        for (const KeyName& row : KeyNames) in.keyPressed[row.key] = false;
        // F5 counts here in the editor alone. Elsewhere it has been taken but falls through, so F5
        // and Enter pressed together recover instead of reloading.
        if (editor && f5) RunAction("reload");
        else if (enter) RunAction("recover");
        else if (copy) RunAction("copy");
        else if (escape) RunAction("quit");
        return;
    }
    // The editor test comes first, so outside the editor this line leaves F5 unconsumed. The
    // reload runs before the loop, so keys pressed in the same frame reach the script set in place
    // afterwards.
    if (editor && take(GLFW_KEY_F5)) ReloadScripts();
    for (const KeyName& row : KeyNames) {
        // The key is taken before the host is checked, so presses made while no scripts are loaded
        // are dropped rather than saved up.
        if (!take(row.key) || !host) continue;
        // A named key press switches the session back from pad to keyboard; PollPad sets the flag
        // again on pad activity.
        padInUse = false;
        CallKey(row.name);
    }
}

// Advances one frame in a fixed order: window measures, clock, music, hot reload, pointer, pad,
// crash card bookkeeping, then the frame hook. The frame hook therefore sees input and sizes from
// this frame, and a changed script is loaded before the input hooks run.
void Session::Update(float dtIn, const Vorn::Input::PlayerInput&, bool active) {
    ++frameNumber;
    MakeCurrent(this);
    const double t0 = NowMs();
    // Time spent outside the session since the last RenderWorld ended. The first frame has no
    // earlier end and reports 0.
    times.before = times.lastEnd > 0 ? t0 - times.lastEnd : 0;
    if (hitchMs > 0 && host) times.luaKbStart = lua_gc(host->lua.lua_state(), LUA_GCCOUNT, 0);

    if (GLFWwindow* window = glfwGetCurrentContext()) {
        int fbw = 0, fbh = 0;
        Vorn::Window::FramebufferSize(window, fbw, fbh);
        // A window with an empty framebuffer, as when minimised, keeps the last usable size, so
        // later divisions or layouts do not meet a zero.
        if (fbw > 0 && fbh > 0) {
            width = fbw;
            height = fbh;
        }
        float xs = 1, ys = 1;
        glfwGetWindowContentScale(window, &xs, &ys);
        // The horizontal scale stands for both axes. It is held to 1..4, so a reported 0.75
        // becomes 1, and a value that is not finite also becomes 1.
        uiScale = std::isfinite(xs) ? std::clamp(double(xs), 1.0, 4.0) : 1.0;
        const Vorn::Window::SafeArea area = Vorn::Window::SafeAreaInsets(window);
        safe[0] = area.x;
        safe[1] = area.y;
        safe[2] = std::max(0.0, double(area.width));
        safe[3] = std::max(0.0, double(area.height));
    }

    // A stall cannot make the game leap: a 3 second frame counts as 0.1 s, and negative or
    // non-finite steps count as 0. Pad repeats, reload checks and the save notice run on this
    // clamped time, not on real time.
    const double dt = std::clamp(std::isfinite(dtIn) ? double(dtIn) : 0.0, 0.0, 0.1);
    clock += dt;
    // Full volume maps to 0.85 and half to 0.425. Muting stores 0 and leaves the volume setting
    // alone, so unmuting brings the old level back.
    if (audioDevice) audioDevice->masterVolume.store(soundOn ? std::clamp(volume, 0.0f, 1.0f) * 0.85f : 0.0f);
    const double tMusic = NowMs();
    // Without live output the scripts may take the music clock (snd.music_step).
    if (!(musicClockByScript && !audio)) music->Update(dt, audioDevice.get());
    times.music = NowMs() - tMusic;

    StepHotReload(dt);

    PointerEvents();
    PollPad(active);
    const double tInput = NowMs();
    // Everything since the music step lands here: the hot reload check, with any reload it causes,
    // and the pointer and pad hooks. Lua time spent in those hooks is thus counted as input, not
    // as lua.
    times.input = tInput - tMusic - times.music;

    if (!scriptError.empty()) {
        ++crashFrames;
        const std::string shots = Option("ferrant.shots");
        // Testing for equality makes the request once as the count climbs past 5, not on every
        // later frame of the card.
        if (crashFrames == 5 && !shots.empty()) {
            std::error_code ec;
            fs::create_directories(shots, ec);  // a missing folder must not end the run
            screenshotRequest = shots + "/crash_card.ppm";
        }
        const std::string recover = Option("ferrant.test_recover");
        // With the value "3" the card recovers on its third frame. Text that is not a number reads
        // as 0 and so recovers on the first.
        if (!recover.empty() && crashFrames >= std::atoi(recover.c_str())) {
            // Erased before acting, so a script that fails again after the recovery stays on the
            // card instead of looping.
            spec.gameArgs.erase("ferrant.test_recover");
            RunAction("recover");
        }
    }

    if (host) CallFrame(dt);
    const double tEnd = NowMs();
    times.lua = tEnd - tInput;
    times.update = tEnd - t0;
}

// Checks one file per step instead of all of them, spreading the disk reads over frames while the
// whole list still takes about half a second. With 10 files a check is due after 0.05 s; a long
// list is limited to one check per frame and takes longer.
void Session::StepHotReload(double dt) {
    if (watched.empty()) return;
    reloadTimer += dt;
    if (reloadTimer < 0.5 / double(watched.size())) return;
    reloadTimer = 0;
    // The list may have changed length at a reload, so the index is advanced and wrapped before
    // use. An index of 9 with 4 files left gives 10 % 4 = 2.
    reloadIndex = (reloadIndex + 1) % int(watched.size());
    const Vorn::Scripts::FileStamp now(watched[reloadIndex].path);
    if (now == watched[reloadIndex]) return;
    ReloadScripts();
}

// Turns the polled mouse state into events by comparing it with the last frame's buttons. On the
// crash card a fresh left press goes to the card's buttons; otherwise the scripts get pointer and
// key hooks.
void Session::PointerEvents() {
    const Vorn::Input::InputState& in = Vorn::Input::State();
    const bool known = CursorKnown(in);
    if (known) {
        pointerX = in.cursorX;
        pointerY = in.cursorY;
    }
    // Losing the cursor position counts as releasing the left button, so the scripts get their
    // "up" at the last known position.
    const bool left = in.mouseDown[0] && known;
    const bool right = in.mouseDown[1], middle = in.mouseDown[2];
    const double wheel = std::isfinite(in.wheelDelta) ? in.wheelDelta : 0.0;
    const bool freshLeft = left && !leftHeld;
    const bool wasLeft = leftHeld;
    leftHeldLast = leftHeld;
    leftHeld = left;

    if (!scriptError.empty()) {
        if (freshLeft) {
            // The card's buttons are compared in scaled coordinates, so the pointer is multiplied
            // first: at scale 2 a cursor at x 100 tests as 200. A scale of zero or less is treated
            // as 1.
            const double sx = in.cursorScaleX > 0 ? in.cursorScaleX : 1.0;
            const double sy = in.cursorScaleY > 0 ? in.cursorScaleY : 1.0;
            for (const CrashButton& b : crashButtons) {
                if (!b.Contains(pointerX * sx, pointerY * sy)) continue;
                const std::string action = b.action;  // the action may rebuild the list
                RunAction(action);
                break;
            }
        }
    } else if (host) {
        const double x = pointerX, y = pointerY;
        // One left button call per frame: "move" while held, "down" with the mouse_l key on the
        // press, "up" on the release, and "hover" with the button up and the cursor known.
        if (left && wasLeft) CallPointer("move", x, y);
        else if (left) {
            CallPointer("down", x, y);
            CallKey("mouse_l");
        } else if (wasLeft) CallPointer("up", x, y);
        else if (known) CallPointer("hover", x, y);
        if (right && !rightHeldLast) CallKey("mouse_r");
        if (middle && !middleHeldLast) CallKey("mouse_m");
        if (wheel != 0 && known) CallKey(wheel > 0 ? "wheel_up" : "wheel_down");
        // Right and middle share one drag. Pressing middle while right is held continues with
        // "rmove", and "rup" comes once both are released.
        const bool other = right || middle, otherBefore = rightHeldLast || middleHeldLast;
        if (other && known) CallPointer(otherBefore ? "rmove" : "rdown", x, y);
        else if (!other && otherBefore) CallPointer("rup", x, y);
        if (wheel != 0 && known) CallWheel(x, y, wheel);
    }
    // Updated on the crash card as well, so a button held there is not taken for a new press when
    // the scripts return.
    rightHeldLast = right;
    middleHeldLast = middle;
}

// Turns the pad's state into named presses and repeats, with heldPads as the memory between
// frames. Without scripts or focus everything is let go, so a button still down when focus returns
// counts as a new press.
void Session::PollPad(bool focused) {
    if (!host || !focused) {
        heldPads.clear();
        std::fill(std::begin(axes), std::end(axes), 0.0f);
        return;
    }
    // The chosen pad is kept until it disconnects. Then the lowest connected slot wins, and the
    // slots are searched at most every 0.5 s of session time.
    if (activePad < 0 || !ConnectedGamepad(activePad)) {
        activePad = -1;
        if (clock >= nextPadScan) {
            nextPadScan = clock + 0.5;
            for (int id = 0; id < Vorn::Pads::SlotCount; ++id) {
                if (!ConnectedGamepad(id)) continue;
                activePad = id;
                padStyle = PadStyleFor(Vorn::Pads::GamepadName(id), Vorn::Pads::JoystickName(id));
                break;
            }
        }
    }
    GLFWgamepadstate state{};
    const bool read = activePad >= 0 && Vorn::Pads::GamepadState(activePad, &state);
    if (!read) state = GLFWgamepadstate{};  // nothing pressed, sticks at rest, triggers released
    // GLFW triggers rest at -1 and reach 1 fully pressed, so the zeroed state alone would read as
    // both triggers half pulled.
    if (!read) state.axes[4] = state.axes[5] = -1.0f;

    std::vector<std::string> pressed;
    for (const PadButtonName& b : PadButtonNames)
        if (state.buttons[b.button] == GLFW_PRESS) pressed.emplace_back(b.name);
    for (int i = 0; i < 4; ++i) {
        axes[i] = DeadZone(state.axes[i]);
        if (std::fabs(axes[i]) > 0.25f) padInUse = true;
    }
    // Until the map is updated below, this answers for the previous frame. The stick and trigger
    // tests get that answer along with the new reading.
    auto held = [&](const std::string& name) { return heldPads.count(name) > 0; };
    for (int stick = 0; stick < 2; ++stick) {
        // The directions use the raw stick, not the dead-zoned axes, with non-finite values read
        // as centred.
        const float x = std::isfinite(state.axes[stick * 2]) ? state.axes[stick * 2] : 0.0f;
        const float y = std::isfinite(state.axes[stick * 2 + 1]) ? state.axes[stick * 2 + 1] : 0.0f;
        const std::string base = stick == 0 ? "pad_ls_" : "pad_rs_";
        // GLFW's stick y grows downwards.
        const struct {
            // Each direction gets its own push and the sideways one. A stick at x 0.9, y -0.1
            // tests "right" with along 0.9 and "up" with along 0.1 against cross 0.9.
            const char* dir;
            float along, cross;
        } dirs[] = {{"right", x, y}, {"left", -x, y}, {"down", y, x}, {"up", -y, x}};
        for (const auto& d : dirs)
            if (StickDirectionHeld(d.along, d.cross, held(base + d.dir))) pressed.push_back(base + d.dir);
    }
    if (TriggerHeld(state.axes[4], held("pad_lt"))) pressed.emplace_back("pad_lt");
    if (TriggerHeld(state.axes[5], held("pad_rt"))) pressed.emplace_back("pad_rt");

    for (auto it = heldPads.begin(); it != heldPads.end();) {
        if (std::find(pressed.begin(), pressed.end(), it->first) == pressed.end()) it = heldPads.erase(it);
        else ++it;
    }
    for (const std::string& name : pressed) {
        if (held(name)) continue;
        // The first repeat waits for the longer delay; 0 marks a name that does not repeat, which
        // the loop below skips.
        heldPads[name] = IsRepeatingPadName(name) ? clock + kPadRepeatDelay : 0.0;
        padInUse = true;
        CallKey(name.c_str());
    }
    for (auto& [name, next] : heldPads) {
        if (next <= 0 || clock < next) continue;
        // Counted from now rather than from the missed time, so a slow frame yields one repeat and
        // not a burst.
        next = clock + kPadRepeatEvery;
        CallKeyRepeat(name.c_str());
    }
}

// Draws the world through the draw hook, then the interface canvas over it, into whichever
// framebuffer the caller had bound. The binding is read first because the drawing in between may
// change it.
void Session::RenderWorld(int w, int h) {
    MakeCurrent(this);
    width = std::max(1, w);
    height = std::max(1, h);
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    const double t0 = NowMs();
    renderer.outputFramebuffer = static_cast<unsigned>(framebuffer);
    renderer.UploadReadyPictures(2.0);

    // The scripts start every frame on the screen, with no target and no scissor.
    renderer.Unbind();
    glDisable(GL_SCISSOR_TEST);
    // False without scripts, with the card up or when the hook fails; the frame then gets a plain
    // background and skips the ui hook.
    const bool drew = host && scriptError.empty() && CallDraw();
    renderer.figureQueue.clear();  // figures never drawn this frame are not carried over
    renderer.Flush2D();
    const double tDraw = NowMs();

    // The draw hook may leave another target, viewport or test active, so all the state the canvas
    // relies on is set again here.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    renderer.Unbind();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!drew) {
        glClearColor(0.07f, 0.15f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    canvas.Begin(width, height, -1, 1.0);
    inUiPass = true;
    if (drew) CallUi();
    // Tested after both hooks, so a failure in draw or ui shows the card in the same frame. The
    // card also takes the place of the save notice.
    if (!scriptError.empty()) DrawCrashScreen();
    else if (!saveNotice.empty() && clock < kSaveNoticeSeconds) DrawSaveNotice();
    inUiPass = false;
    canvas.End();
    glEnable(GL_DEPTH_TEST);

    const double tEnd = NowMs();
    times.draw = tDraw - t0;
    times.ui = tEnd - tDraw;
    // Stored before the report is printed, so the cost of printing shows up in the next frame's
    // "before it" time.
    times.lastEnd = tEnd;
    HitchReport();
}

// Prints one line when update, draw and ui together reach hitchMs; 12 + 9 + 4 ms is reported at a
// limit of 20. Time before the frame is printed but does not count towards the limit, and 0 turns
// the report off.
void Session::HitchReport() {
    const double total = times.update + times.draw + times.ui;
    if (hitchMs > 0 && total >= hitchMs) {
        // Without a host the start value is reused and the change prints as +0. A negative change
        // means the collector freed more than the frame allocated.
        const double kb = host ? lua_gc(host->lua.lua_state(), LUA_GCCOUNT, 0) : times.luaKbStart;
        std::string line;
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "FERRANT hitch frame %d: %.1f ms (update %.1f [music %.1f, input %.1f, lua %.1f], draw %.1f, "
                      "ui %.1f; before it %.1f) lua %+.0f KB",
                      frameNumber, total, times.update, times.music, times.input, times.lua, times.draw, times.ui,
                      times.before, kb - times.luaKbStart);
        line = buf;
        const struct {
            const char* what;
            const Renderer::LoadStat& stat;
        } loads[] = {{"pictures", renderer.pictureStats},
                     {"models", renderer.modelStats},
                     {"figures", renderer.figureStats},
                     {"meshes", renderer.meshStats}};
        for (const auto& l : loads) {
            if (l.stat.count == 0) continue;
            line += "; " + std::string(l.what) + " " + std::to_string(l.stat.count);
            std::snprintf(buf, sizeof buf, " (%.1f ms: ", l.stat.totalMs);
            // The names are joined outside the buffer, so a long list is not cut at its 512 bytes.
            line += buf + l.stat.names + ")";
        }
        if (savesThisFrame > 0) {
            std::snprintf(buf, sizeof buf, "; saves %d (%.1f ms)", savesThisFrame, times.saves);
            line += buf;
        }
        if (canvas.glyphsMade > 0) {
            std::snprintf(buf, sizeof buf, "; glyphs made %d%s", canvas.glyphsMade,
                          canvas.atlasResets > 0 ? " (the atlas emptied)" : "");
            line += buf;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    // Reset on quiet frames too; otherwise a hitch would be blamed for loads, glyphs and saves
    // from earlier frames.
    renderer.ResetLoadStats();
    canvas.glyphsMade = 0;
    canvas.atlasResets = 0;
    savesThisFrame = 0;
    times.saves = 0;
}

void Session::DrawDebugRows() {
    ImGui::Text("Ferrant: %d scripts, loaded %d time(s)", int(watched.size()), loadCount);
    const Music::NowInfo now = music->NowPlaying();
    const std::string next = now.next.empty() ? "" : " -> " + now.next;
    ImGui::Text("music: %s beat %.2f (x%.2f, %.0f ms ahead, %u gaps)%s", now.heard.empty() ? "-" : now.heard.c_str(),
                now.heardBeat, now.rate, now.latency * 1000.0, audioDevice ? audioDevice->underruns.load() : 0u,
                next.c_str());
    // The error goes through "%s" because its text may contain percent signs that would be read as
    // a format.
    if (!scriptError.empty()) ImGui::TextWrapped("%s", scriptError.c_str());
}

// Reports the scripts' own idea of the screen: "map" in the state module with a selected of 3 in
// screens.map gives "screen=map focus=3". Anything absent or of the wrong type leaves its part
// empty.
std::string Session::ProbeUi() {
    if (!host || !scriptError.empty()) return "screen=crash focus=";
    // A field of a table, nil when the table is not one.
    const auto field = [](const sol::object& table, const std::string& key) -> sol::object {
        if (table.get_type() != sol::type::table) return sol::lua_nil;
        return table.as<sol::table>()[key];
    };
    // The modules main.lua loaded, from require's cache.
    const auto loaded = [&](const std::string& module) -> sol::object {
        sol::protected_function require = host->lua["require"];
        const sol::protected_function_result r = require(module);
        // A failed require becomes nil, which field passes on, so a screen without a module of its
        // own gives an empty focus instead of an error.
        return r.valid() ? r.get<sol::object>() : sol::object(sol::lua_nil);
    };
    const sol::object screen = field(loaded("state"), "screen");
    const std::string name = screen.get_type() == sol::type::string ? screen.as<std::string>() : std::string();
    const sol::object selected = name.empty() ? sol::object(sol::lua_nil) : field(loaded("screens." + name), "selected");
    return "screen=" + name + " focus=" +
           (selected.get_type() == sol::type::number ? std::to_string(selected.as<int>()) : std::string());
}

void Session::ReportRun() {
    // The recording is saved at the run's end, where a file that cannot be written fails the run as
    // any output the user named does.
    music->SaveRecording();
    if (const Music::RecordingFailure& failed = music->LastSaveFailure(); !failed.path.empty())
        throw Vorn::Util::OutputRefusal("--game-arg ferrant.music_record", "music recording", failed.path, failed.code,
                                        failed.reason);
    std::string line = "FERRANT stats:";
    const std::string stats = CallStats();
    // Without a stats text the bare "FERRANT stats:" line is still printed, so readers of the
    // output find it after any run that gets this far.
    if (!stats.empty()) line += " " + stats;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace Ferrant
