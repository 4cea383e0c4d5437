// Capture scenarios: the file's sections and steps, and one frame of the scenario. The ops that
// drive the menus run here; the ad-clip and rescue ops, the moment search and the fast-forward
// are in CaptureClip.cpp.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "Engine/Platform/Input.h"
#include "Games/Nivo/Automation/Capture.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/Session.h"

namespace Nivo {

// Translates a button name used in scenarios to its id in the layout. A name not in the table
// comes back unchanged, so layout ids work directly: both "playBtn" and "play" give "play".
std::string CaptureButtonId(const std::string& name) {
    static const std::pair<const char*, const char*> map[] = {
        {"playBtn", "play"},   {"pauseBtn", "pause"},     {"resumeBtn", "resume"}, {"soundBtn", "sound"},
        {"ambBtn", "amb"},     {"restartBtn", "restart"}, {"quitBtn", "quit"},     {"beMain", "beMain"},
        {"beAlt", "beAlt"},    {"againBtn", "again"},     {"endTitleBtn", "endTitle"},
    };
    for (const auto& [from, to] : map)
        if (name == from) return to;
    return name;
}

// Collects the steps of one section. Lines before the first header belong to the empty name, which
// is what ReadCapture asks for when the option has no '#'. A section that occurs twice contributes
// both parts, in file order.
std::vector<CaptureStep> ParseCapture(std::istream& in, const std::string& name) {
    std::vector<CaptureStep> steps;
    std::string line, section;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of Windows line endings, which would otherwise stick
        // to the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // A header without its closing bracket takes the rest of the line as its name.
            section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            continue;
        }
        if (section != name) continue;
        std::istringstream words(line);
        CaptureStep step;
        words >> step.op;
        std::string word;
        while (words >> word) {
            // The first '=' splits the word, so "cond=a=b" gives the value "a=b". Words are cut at
            // white space, so a value cannot contain a space.
            const size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            // Unknown keys are skipped silently, while a number that cannot be parsed throws from
            // stod or stoi. Some keys share a field: id and name, and n and v.
            if (key == "id" || key == "name") step.name = value;
            else if (key == "type") step.type = value;
            else if (key == "policy") step.policy = value;
            else if (key == "code") step.code = value;
            else if (key == "event") step.event = value;
            else if (key == "cond") step.cond = value;
            else if (key == "text") step.text = value;
            else if (key == "sec") step.sec = std::stod(value);
            else if (key == "idle") step.idle = std::stod(value);
            else if (key == "x") step.x = std::stod(value);
            else if (key == "y") step.y = std::stod(value);
            else if (key == "dt") step.dt = std::stod(value);
            else if (key == "lead") step.lead = std::stod(value);
            else if (key == "to") step.to = std::stod(value);
            else if (key == "fps") step.fps = std::stod(value);
            else if (key == "min") step.min = std::stod(value);
            else if (key == "max") step.max = std::stod(value);
            else if (key == "far") step.far = std::stod(value);
            else if (key == "seed") step.seed = std::stoi(value);
            else if (key == "n" || key == "v") step.n = std::stoi(value);
            else if (key == "lvl") step.lvl = std::stoi(value);
            else if (key == "i") step.i = std::stoi(value);
            else if (key == "night") step.night = std::stoi(value);
            else if (key == "valley") step.valley = std::clamp(std::stoi(value), 0, 8);
            else if (key == "bot") step.bot = value != "0";
            else if (key == "rec") step.rec = value != "0";
            else if (key == "endless") step.endless = value != "0";
        }
        steps.push_back(step);
    }
    return steps;
}

// Takes "path#scenario". The file and the scenario are both checked before the session is touched,
// so a failed call throws without leaving it in capture mode.
void CaptureDriver::ReadCapture(const std::string& option, const std::string& outDir) {
    const size_t hash = option.find('#');
    const std::string path = option.substr(0, hash);
    const std::string name = hash == std::string::npos ? std::string() : option.substr(hash + 1);
    std::ifstream in(path);
    if (!in) throw std::runtime_error("NIVO capture file not found: " + path);
    captureSteps = ParseCapture(in, name);
    if (captureSteps.empty()) throw std::runtime_error("NIVO capture scenario not found: " + option);
    captureOut = outDir.empty() ? "." : outDir;
    session.captureOn = true;
    session.captureHold = true;
    session.keysInUse = false;
    captureIndex = 0;
    captureName = name;
}

// Called for one frame: runs steps in a row until a clip op ends the frame or the list runs out.
// The menu ops therefore take no frame of their own; a run of them completes within one call.
void CaptureDriver::StepCapture() {
    // The first call fixes the random states and the clock and clears leftover effects, so that
    // runs begin from the same state, then makes an update of zero length before the first step.
    if (!captureStarted) {
        captureStarted = true;
        session.deterministic = true;
        session.randomState = session.playRandomState = 4242;
        session.clock = session.prevClock = 1.0;
        session.bursts.clear();
        session.embers.clear();
        session.UpdateStep(0);
    }
    while (captureIndex < captureSteps.size()) {
        CaptureStep& step = captureSteps[captureIndex];
        // The result steers the loop: 0 means not a clip op, 1 finished and go on, 2 end the frame
        // but stay on this step, 3 finished and end the frame.
        const int32_t clipOp = StepClipOp(step, step.dt);
        if (clipOp == 1 || clipOp == 3) ++captureIndex;
        if (clipOp == 2 || clipOp == 3) return;
        if (clipOp != 0) continue;
        ++captureIndex;
        if (step.op == "boot") continue;
        if (step.op == "new") {
            RunConfig config;
            config.chapter = step.valley;
            config.endless = step.endless;
            session.StartGame(step.seed, false, config);
            // Done after StartGame so that these values replace whatever it left in the random
            // states.
            captureRandomState = 0;
            session.randomState = session.playRandomState = 0;
            session.ShowCard("");
            session.focusIndex = session.hover = session.pressed = -1;
        } else if (step.op == "advance") {
            // Seconds become whole simulation steps at 60 per second, so 1.5 gives 90. They run in
            // this one call, and the loop ends early once the game has a result.
            const int steps = static_cast<int>(std::lround(step.sec * 60));
            for (int i = 0; i < steps && session.simLive && session.sim.result == 0; ++i) {
                const bool idle = IdleAt(session.sim.t, step.idle);
                // The bot plays unless it is switched off or the moment counts as idle; then the
                // step gets an empty input. Events are handled after each step, before the next
                // one can follow.
                session.sim.Step(Session::kStep, step.bot && !idle ? session.sim.AutoInput(session.bot) : SimInput{});
                session.HandleSimEvents();
            }
        } else if (step.op == "view") {
            session.cameraX = step.x;
            session.cameraY = step.y;
        } else if (step.op == "mouse") {
            Vorn::Input::State().cursorX = step.x;
            Vorn::Input::State().cursorY = step.y;
        } else if (step.op == "click") {
            const std::string id = CaptureButtonId(step.name);
            for (const UiButton& b : session.layout)
                if (b.id == id) {
                    // Moves the cursor to the button's centre, scaled from layout units by ratio.
                    // Activate below is called with the id even when no such button is in the
                    // layout; then the cursor stays where it was.
                    Vorn::Input::State().cursorX = (b.x + b.w / 2) * session.ratio;
                    Vorn::Input::State().cursorY = (b.y + b.h / 2) * session.ratio;
                    break;
                }
            session.keysInUse = false;
            session.Activate(id);
        } else if (step.op == "key") {
            // Escape acts as a toggle: it pauses a running game and resumes from the pause screen.
            // Other codes are accepted and do nothing.
            if (step.code == "Escape") {
                session.keysInUse = true;
                if (session.mode == 1 && !session.paused) session.Pause();
                else if (session.mode == 2 && session.screen == "pause") session.Resume();
            }
        } else if (step.op == "manual") {
            session.captureHold = step.n != 0;
        } else {
            // Unlike an unknown key, an unknown op stops the capture, so a misspelt step cannot
            // pass unnoticed.
            throw std::runtime_error("Unknown NIVO capture op: " + step.op);
        }
    }
    // Reached once the list has run out. The sound is written only if a path was set and samples
    // were collected; then the window is asked to close, which ends the run without user input.
    if (clipFrames > 0) {
        if (!session.sound->capturePath.empty() && !session.sound->captured.empty())
            Sound::Front::WriteWav(session.sound->capturePath, session.sound->captured);
        std::cout << "NIVO ad: " << clipFrames << " frames" << std::endl;
    }
    if (GLFWwindow* window = glfwGetCurrentContext()) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

std::function<double()> CaptureDriver::CaptureRandomSource() {
    // The function holds the driver by pointer, so the driver must outlive it. Its draws advance
    // captureRandomState, which a "new" step sets back to 0, so a scenario's sequence restarts
    // there.
    return [this] { return Mulberry32(captureRandomState); };
}

}  // namespace Nivo
