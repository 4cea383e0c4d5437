#pragma once
// A development run's scripted input: the game argument "test.input" holds steps separated by
// ';', played once the window has the focus, each through the window's own callbacks (so the
// interface and the engine's key tables see them as they see a real press) or through a pad of
// the pad layer's own:
//
//   wait N       N frames pass before the next step
//   key NAME     a key goes down, and up again two frames later (Escape, Enter, Space, Tab, Up,
//                Down, Left, Right, Backspace, Delete, Home, End, Ctrl, Shift, F1..F12, A..Z, 0..9)
//   hold NAME N  a key goes down and stays down for N frames while the next steps play (a key
//                held already stays down to the later end); a key pressed while Ctrl or Shift
//                is held carries it, as a real press does
//   type WORD    the letters of WORD arrive as typed text, all in one frame
//   pad NAME     a button of the script's pad goes down for three frames (a, b, x, y, lb, rb, back,
//                start, guide, ls, rs, up, right, down, left)
//   click X Y    the pointer moves to window units X, Y, the left button goes down a frame later
//                and up the frame after
//   probe        prints "[probe] " and what the game says its interface shows (IGame::ProbeUi)
//
// The run ends once the last step has played. Tests drive the real executable by it and read
// the probe lines back.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/App/GameSpec.h"

struct GLFWwindow;
class IGame;

namespace Vorn::Pads {
class HeldPad;
}

namespace Vorn::App {

struct ScriptStep {
    enum Kind { Wait, Key, Pad, Click, Probe, Hold, Type } kind = Wait;
    int value = 0;  // frames, key code or pad button
    int frames = 0;  // how long a held key stays down
    std::string text;  // the letters typed
    double x = 0, y = 0;
};

// The steps of a script; nothing with the reason when a step is not understood.
std::optional<std::vector<ScriptStep>> ParseInputScript(const std::string& text, std::string* error = nullptr);

class ScriptedInput {
public:
    explicit ScriptedInput(std::vector<ScriptStep> steps);
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // Null without the argument or outside a development run; throws std::runtime_error on a
    // script that does not parse.
    static std::unique_ptr<ScriptedInput> FromSpec(const Games::GameSpec& spec);

    // Once a frame, before the game reads its keys. Nothing plays until `focused`.
    void Step(IGame& game, GLFWwindow* window, bool focused);
    // The last step has played and every key and button it pressed is up again.
    bool Done() const;

private:
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    int waiting_ = 0;
    std::vector<std::pair<int, int>> held_;  // keys held down, each with the frames it has left
    int keyUp_ = -1, keyUpIn_ = 0;        // the key to release and in how many frames
    int padUpIn_ = 0;                     // frames until the pad's buttons go up
    int clickStage_ = 0;                  // 1 press next frame, 2 release next frame
    std::unique_ptr<Pads::HeldPad> pad_;
};

}  // namespace Vorn::App
