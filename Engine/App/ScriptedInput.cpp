/*
 * Turns the text of an input script into steps and plays them against a GLFW window, frame by
 * frame. Parsing refuses the whole script at the first step it cannot read, so playing can rely on
 * valid key codes and button indices. Each call to Step first counts down and sends the releases
 * that are due, then carries on a click or a wait in progress, and only then starts further steps.
 * A step that sends a press, text or a click ends that frame's turn; the counters kept between
 * calls do the rest.
 */
#include "Engine/App/ScriptedInput.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Engine/App/IGame.h"
#include "Engine/Platform/HeldPad.h"

namespace Vorn::App {

namespace {

// Names match exactly, case included: "escape" gives -1, which the parser takes as a refusal.
int KeyCode(const std::string& name) {
    static const std::pair<const char*, int> kNamed[] = {
        {"Escape", GLFW_KEY_ESCAPE}, {"Enter", GLFW_KEY_ENTER}, {"Space", GLFW_KEY_SPACE},
        {"Tab", GLFW_KEY_TAB},       {"Up", GLFW_KEY_UP},       {"Down", GLFW_KEY_DOWN},
        {"Left", GLFW_KEY_LEFT},     {"Right", GLFW_KEY_RIGHT}, {"Backspace", GLFW_KEY_BACKSPACE},
        {"Delete", GLFW_KEY_DELETE}, {"Home", GLFW_KEY_HOME},   {"End", GLFW_KEY_END},
        {"Ctrl", GLFW_KEY_LEFT_CONTROL}, {"Shift", GLFW_KEY_LEFT_SHIFT},
    };
    for (const auto& [n, code] : kNamed)
        if (name == n) return code;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return GLFW_KEY_A + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return GLFW_KEY_0 + (name[0] - '0');
    // A lone "F" has already matched as a letter. "F12" reads 1, then 1 * 10 + 2 = 12, and gives
    // GLFW_KEY_F1 + 11; "F0" and "F13" fall through to -1.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            n = n * 10 + (name[i] - '0');
        }
        if (n >= 1 && n <= 12) return GLFW_KEY_F1 + n - 1;
    }
    return -1;
}

// The index is the result, so the names must stay in the order of GLFW's gamepad button numbers:
// "b" is 1, "left" is 14. Step uses it directly as an index into the pad's buttons.
int PadButton(const std::string& name) {
    static const char* const kNames[] = {"a",     "b",     "x",  "y",  "lb", "rb",    "back", "start",
                                         "guide", "ls",    "rs", "up", "right", "down", "left"};
    for (int i = 0; i < int(sizeof kNames / sizeof kNames[0]); ++i)
        if (name == kNames[i]) return i;
    return -1;
}

bool Number(const std::string& word, double lo, double hi, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    // The whole word must be consumed, which refuses "1x". NaN fails both comparisons, so it is
    // refused too.
    return end == word.c_str() + word.size() && out >= lo && out <= hi;
}

}  // namespace

// Splits at every ';' before looking at the words, so typed text can hold neither a semicolon nor
// white space. On failure the steps read so far are dropped.
std::optional<std::vector<ScriptStep>> ParseInputScript(const std::string& text, std::string* error) {
    std::vector<ScriptStep> steps;
    std::stringstream all(text);
    std::string part;
    while (std::getline(all, part, ';')) {
        std::stringstream words(part);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Empty parts are skipped, so a trailing ';' or ";;" is allowed.
        if (w.empty()) continue;
        ScriptStep step;
        bool ok = false;
        double a = 0, b = 0;
        if (w[0] == "wait" && w.size() == 2 && Number(w[1], 0, 1e6, a)) {
            step.kind = ScriptStep::Wait;
            // Fractions are accepted and cut off: "wait 2.7" waits 2 frames. The limit of 1e6
            // keeps the conversion within int.
            step.value = int(a);
            ok = true;
        } else if (w[0] == "key" && w.size() == 2) {
            step.kind = ScriptStep::Key;
            step.value = KeyCode(w[1]);
            ok = step.value >= 0;
        } else if (w[0] == "pad" && w.size() == 2) {
            step.kind = ScriptStep::Pad;
            step.value = PadButton(w[1]);
            ok = step.value >= 0;
        } else if (w[0] == "click" && w.size() == 3 && Number(w[1], 0, 1e5, a) && Number(w[2], 0, 1e5, b)) {
            step.kind = ScriptStep::Click;
            step.x = a;
            step.y = b;
            ok = true;
        } else if (w[0] == "hold" && w.size() == 3 && Number(w[2], 1, 1e6, a)) {
            step.kind = ScriptStep::Hold;
            step.value = KeyCode(w[1]);
            step.frames = int(a);
            ok = step.value >= 0;
        } else if (w[0] == "type" && w.size() == 2) {
            step.kind = ScriptStep::Type;
            step.text = w[1];
            ok = true;
            // Only printable ASCII passes, 33 to 126. Bytes above that fail whether char is signed
            // or not.
            for (const char c : w[1]) ok = ok && c > ' ' && c < 127;
        } else if (w[0] == "probe" && w.size() == 1) {
            step.kind = ScriptStep::Probe;
            ok = true;
        }
        if (!ok) {
            if (error) *error = "test.input: cannot read the step \"" + part + "\"";
            return std::nullopt;
        }
        steps.push_back(step);
    }
    return steps;
}

ScriptedInput::ScriptedInput(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {
    // The script's own pad in joystick slot 0, named as the common pad so the games show its
    // glyphs; its triggers rest released.
    for (const ScriptStep& s : steps_)
        if (s.kind == ScriptStep::Pad && !pad_) {
            // Created only when the script has a pad step, and once however many there are. Step
            // relies on this when it uses pad_ without a null check.
            pad_ = std::make_unique<Pads::HeldPad>(0, "Xbox Controller", "78696e70757401000000000000000000");
            // GLFW trigger axes run from -1 to 1, so an axis left at 0 would read as half pulled.
            pad_->state.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = -1;
            pad_->state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;
        }
}

// Defined here because the header only declares HeldPad, and unique_ptr needs the complete type to
// delete it.
ScriptedInput::~ScriptedInput() = default;

std::unique_ptr<ScriptedInput> ScriptedInput::FromSpec(const Games::GameSpec& spec) {
    const auto it = spec.gameArgs.find("test.input");
    // Without dev the script is not even parsed, so a malformed one raises no error there.
    if (!spec.dev || it == spec.gameArgs.end()) return nullptr;
    std::string error;
    auto steps = ParseInputScript(it->second, &error);
    if (!steps) throw std::runtime_error(error);
    return std::make_unique<ScriptedInput>(std::move(*steps));
}

// next_ passes the end as soon as the last step starts, so the waits, releases and click stages
// still pending must be checked as well.
bool ScriptedInput::Done() const {
    return next_ >= steps_.size() && waiting_ == 0 && keyUp_ < 0 && padUpIn_ == 0 && clickStage_ == 0 &&
           held_.empty();
}

void ScriptedInput::Step(IGame& game, GLFWwindow* window, bool focused) {
    // Losing the focus also freezes the countdowns: a held key stays down and its remaining frames
    // are kept.
    if (!focused) return;
    // The callbacks installed now: the interface's, chained to the engine's key tables.
    const GLFWkeyfun key = glfwSetKeyCallback(window, nullptr);
    // GLFW hands out the current callback only as the result of setting another, so it is put back
    // at once.
    glfwSetKeyCallback(window, key);
    const GLFWmousebuttonfun button = glfwSetMouseButtonCallback(window, nullptr);
    glfwSetMouseButtonCallback(window, button);
    // The modifiers a press carries are the held ones, as GLFW reports them.
    const auto mods = [&] {
        int m = 0;
        for (const auto& [code, left] : held_) {
            if (code == GLFW_KEY_LEFT_CONTROL) m |= GLFW_MOD_CONTROL;
            if (code == GLFW_KEY_LEFT_SHIFT) m |= GLFW_MOD_SHIFT;
        }
        return m;
    };
    const auto press = [&](int code) {
        if (key) key(window, code, glfwGetKeyScancode(code), GLFW_PRESS, mods());
    };

    if (keyUp_ >= 0 && --keyUpIn_ <= 0) {
        if (key) key(window, keyUp_, glfwGetKeyScancode(keyUp_), GLFW_RELEASE, mods());
        keyUp_ = -1;
    }
    for (size_t i = 0; i < held_.size();) {
        if (--held_[i].second > 0) {
            ++i;
            continue;
        }
        const int code = held_[i].first;
        // Removed before the release is sent, so that releasing Ctrl does not report Ctrl as still
        // held. The erase moves the next entry to i, which is why i does not advance.
        held_.erase(held_.begin() + std::ptrdiff_t(i));
        if (key) key(window, code, glfwGetKeyScancode(code), GLFW_RELEASE, mods());
    }
    // One countdown serves all the buttons: a second pad step restarts it, and they go up
    // together.
    if (padUpIn_ > 0 && --padUpIn_ == 0)
        for (unsigned char& b : pad_->state.buttons) b = GLFW_RELEASE;
    if (clickStage_ == 1) {
        if (button) button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        clickStage_ = 2;
        // Returning here keeps later steps back until the click is complete; the releases above
        // still run.
        return;
    }
    if (clickStage_ == 2) {
        if (button) button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
        clickStage_ = 0;
        return;
    }
    if (waiting_ > 0) {
        // "wait 2" started on frame 10 uses up frames 11 and 12, and the next step plays on frame
        // 13.
        --waiting_;
        return;
    }
    // A zero wait, a probe and a hold on a key already down go straight on to the next step in the
    // same frame.
    while (next_ < steps_.size()) {
        const ScriptStep& s = steps_[next_++];
        switch (s.kind) {
            case ScriptStep::Wait:
                waiting_ = s.value;
                if (waiting_ > 0) return;
                break;
            case ScriptStep::Key:
                press(s.value);
                keyUp_ = s.value;
                keyUpIn_ = 2;
                return;
            case ScriptStep::Hold: {
                // A key held already stays down, as long as the longer of the two holds.
                bool down = false;
                for (auto& [code, left] : held_)
                    if (code == s.value) {
                        // With 3 frames left, "hold Z 5" raises the count to 5; with 8 left it
                        // stays 8.
                        left = std::max(left, s.frames);
                        down = true;
                    }
                if (down) break;
                press(s.value);
                // Added after the press, so a Ctrl or Shift press does not carry its own modifier.
                // With 3 frames, a press on frame 10 is released on frame 13.
                held_.emplace_back(s.value, s.frames);
                return;
            }
            case ScriptStep::Type: {
                const GLFWcharfun typed = glfwSetCharCallback(window, nullptr);
                glfwSetCharCallback(window, typed);
                // Only the character callback is called; no key press goes with the letters.
                if (typed)
                    for (const char c : s.text) typed(window, static_cast<unsigned char>(c));
                return;
            }
            case ScriptStep::Pad:
                pad_->state.buttons[s.value] = GLFW_PRESS;
                padUpIn_ = 3;
                return;
            case ScriptStep::Click: {
                // The server's pointer for the interface, which reads it each frame, and the
                // callbacks for the engine's own record (a warp sends them nothing).
                glfwSetCursorPos(window, s.x, s.y);
                const GLFWcursorposfun moved = glfwSetCursorPosCallback(window, nullptr);
                glfwSetCursorPosCallback(window, moved);
                if (moved) moved(window, s.x, s.y);
                clickStage_ = 1;
                return;
            }
            case ScriptStep::Probe: {
                const std::string line = "[probe] " + game.ProbeUi() + "\n";
                std::fputs(line.c_str(), stdout);
                // Flushed at once, so a process reading the output through a pipe gets the line
                // while the run goes on.
                std::fflush(stdout);
                break;
            }
        }
    }
}

}  // namespace Vorn::App
