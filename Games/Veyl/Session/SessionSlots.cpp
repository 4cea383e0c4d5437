// The IGame slots the shell reads: title, summary, settings, pause, input, mouse and screenshots.
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <cmath>

#include "Engine/Platform/Input.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

// Hands session state to the shell and takes input and settings back from it. ReadInput yields
// movement just when no menu, keypad, ending or tape load is in the way, while ProbeUi sums up the
// same state as one line of text. TakeScreenshotPath passes on the path that TrailerCamera queues.
std::string Session::TitleSuffix() { return data.scenes[static_cast<size_t>(sceneIndex)].title; }

std::string Session::ReadyText() { return data.tuning.boot_summary; }

void Session::ApplySettings(const Vorn::Settings::UserSettings& s) {
    display = s.display;
    // A volume outside 0 to 1, or NaN, fails this test and leaves the current level; the display
    // settings are taken either way.
    if (s.volume >= 0.0f && s.volume <= 1.0f) {
        volumePercent = VolumeStep(s.volume);
        audio.masterVolume.store(static_cast<float>(volumePercent) / 100.0f);
    }
}

Vorn::Settings::UserSettings Session::GetSettings() {
    Vorn::Settings::UserSettings out;
    out.volume = static_cast<float>(volumePercent) / 100.0f;
    out.retro = false;
    out.display = display;
    return out;
}

bool Session::IsPaused() { return paused; }

Vorn::Input::PlayerInput Session::ReadInput(GLFWwindow* w) {
    window = w;
    // Recorded before the menu test below, so it stays current while movement is blocked.
    rightMouseHeld = w && Vorn::Input::State().mouseDown[1];
    Vorn::Input::PlayerInput input;
    input.move[0] = input.move[1] = 0.0f;
    input.flags[1] = 0;
    if (!editor.open && !paused && !keypadOpen && !ending && !tapeLoading) {
        const bool* down = Vorn::Input::State().keyDown;
        // Opposite keys cancel out. The pad's y is subtracted because a positive value means
        // backwards.
        input.move[0] = (down[GLFW_KEY_W] || down[GLFW_KEY_UP] ? 1.0f : 0.0f) -
                        (down[GLFW_KEY_S] || down[GLFW_KEY_DOWN] ? 1.0f : 0.0f) - pad.move.y;
        input.move[1] = (down[GLFW_KEY_D] ? 1.0f : 0.0f) - (down[GLFW_KEY_A] ? 1.0f : 0.0f) + pad.move.x;
        input.flags[1] = pad.xHeld || down[GLFW_KEY_LEFT_SHIFT] || down[GLFW_KEY_RIGHT_SHIFT];
    }
    return input;
}

void Session::OnFrameTime(float ms) { frameMs = ms; }

bool Session::CapturesMouse() { return !editor.open; }

std::string Session::ProbeUi() {
    const auto row = [](const std::vector<MenuItemDef>& items, int at) {
        const int n = static_cast<int>(items.size());
        // Wraps any row into the list, negative ones too: -1 in a list of five gives 4. An empty
        // list gives an empty id.
        return n == 0 ? std::string() : items[static_cast<size_t>((at % n + n) % n)].id;
    };
    const auto& menu = data.tuning.pause;
    // The order sets the priority: an open keypad is reported even if the game is also paused.
    if (bootState != 0) return "screen=boot focus=";
    if (editor.open) return "screen=editor focus=";
    if (keypadOpen) return "screen=keypad focus=";
    if (ending) return "screen=ending focus=";
    // Inside a tape's playback the line says which tape plays.
    const std::string tape = playbackTape != 0 ? " tape=" + std::to_string(playbackTape) : "";
    if (!paused) {
        // The tape hint on show names its tuning key; with the viewfinder up, the tape a load
        // would take and the negative view.
        std::string line = "screen=play focus=" + tape;
        if (const char* key = TapeHint().key; *key) line += std::string(" hint=") + key;
        if (camcorderRaised)
            line += " selected=" + std::to_string(selectedTape) + " negative=" + (negativeOn ? "on" : "off");
        return line;
    }
    if (pausePage == 1) return "screen=graphics focus=" + row(menu.graphics_items, graphicsRow) + tape;
    return "screen=pause focus=" + row(menu.items, pauseRow) + tape;
}

std::string Session::TakeScreenshotPath() {
    std::string path;
    // The swap empties the request, so a path is handed out once; an empty result means no
    // screenshot is wanted.
    path.swap(pendingScreenshot);
    return path;
}

}  // namespace Veyl
