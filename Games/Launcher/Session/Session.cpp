#include "Games/Launcher/Session/Session.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Window.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Util.h"
#include "Games/Launcher/Library/BuildFileList.h"

namespace Launcher {

namespace fs = std::filesystem;

Session* CurrentSession = nullptr;

namespace {

// The hub's backdrop, also behind the scripts-stopped screen.
constexpr int kBackR = 39, kBackG = 57, kBackB = 54;

}  // namespace

Session::Session(Vorn::Games::GameSpec spec, std::string savePath) : spec_(std::move(spec)) {
    CurrentSession = this;
    try {
        settings_ = Vorn::Settings::DefaultsFor("launcher");
        bool move = false;
        home_ = ChooseGamesFolder(Arg("launcher.home").value_or(""), move);
        std::error_code ec;
        fs::create_directories(home_, ec);  // a folder that cannot be made shows up in the library
        if (move) MoveGamesFolder(home_);
        std::printf("LAUNCHER: games in %s\n", home_.string().c_str());
        std::fflush(stdout);
        settingsFile_ = savePath.empty() ? home_ / "settings.txt" : WidePath(savePath);
        library_ = std::make_unique<GameLibrary>(home_);
        if (ArgSet("launcher.server")) library_->SetServerBase(*Arg("launcher.server"));
        HandOver();
        LoadScripts();
    } catch (...) {
        scripts_.reset();
        library_.reset();
        if (CurrentSession == this) CurrentSession = nullptr;
        throw;
    }
}

Session::~Session() {
    scripts_.reset();
    library_.reset();
    if (CurrentSession == this) CurrentSession = nullptr;
    if (tray_.Shown()) tray_.Remove();
}

std::optional<std::string> Session::Arg(const std::string& key) const {
    auto it = spec_.gameArgs.find(key);
    if (it == spec_.gameArgs.end()) return std::nullopt;
    return it->second;
}

bool Session::ArgSet(const std::string& key) const {
    auto it = spec_.gameArgs.find(key);
    return it != spec_.gameArgs.end() && !it->second.empty();
}

std::string Session::ReadyText() {
    return std::string("Vorn Launcher on Vorn ") + kEngineVersion + ", " + std::to_string(stamps_.size()) + " scripts";
}

void Session::ApplySettings(const Vorn::Settings::UserSettings& settings) {
    settings_ = settings;
    settings_.Clamp();
    volume = settings_.volume;
}

Vorn::Settings::UserSettings Session::GetSettings() {
    Vorn::Settings::UserSettings s = settings_;
    s.display = GetDisplaySettings();
    return s;
}

void Session::HandleKeys(GLFWwindow* window) {
    auto& keys = Vorn::Input::State();
    if (keys.keyPressed[GLFW_KEY_F5]) {
        keys.keyPressed[GLFW_KEY_F5] = false;
        ReloadScripts();
    }
    if (keys.keyPressed[GLFW_KEY_F3]) {
        keys.keyPressed[GLFW_KEY_F3] = false;
        settingsOpen = !settingsOpen;
    }
    if (quit_ && window) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

void Session::Update(float dt, const Vorn::Input::PlayerInput&, bool) {
    CurrentSession = this;
    if (GLFWwindow* window = glfwGetCurrentContext()) {
        int w = 0, h = 0;
        Vorn::Window::FramebufferSize(window, w, h);
        if (w > 0 && h > 0) {
            canvasWidth_ = w;
            canvasHeight_ = h;
        }
        float sx = 1, sy = 1;
        glfwGetWindowContentScale(window, &sx, &sy);
        contentScale_ = std::isfinite(sx) ? std::clamp(static_cast<double>(sx), 1.0, 4.0) : 1.0;
    }
    const double step = std::min(static_cast<double>(dt), 0.1);
    clock_ += step;
    library_->Reap();

    reloadTimer_ += step;
    if (reloadTimer_ >= kWatchPeriod) {
        reloadTimer_ = 0;
        for (const Vorn::Scripts::FileStamp& stamp : stamps_) {
            if (!(Vorn::Scripts::FileStamp(stamp.path) == stamp)) {
                ReloadScripts();
                break;
            }
        }
    }

    PointerInput();
    KeyboardInput();
    PadInput(step);
    if (scripts_) CallFrame(step);
}

void Session::PointerInput() {
    if (!ImGui::GetCurrentContext() || !scripts_) return;
    const ImGuiIO& io = ImGui::GetIO();
    // The engine's settings window holds the pointer: the hub hears nothing of it, as when the
    // pointer leaves the window.
    const bool withheld = Vorn::Input::State().pointerWithheld;
    const bool valid = !withheld && io.MousePos.x > -1000000.0f && io.MousePos.y > -1000000.0f;
    if (valid) {
        pointerX_ = static_cast<double>(io.MousePos.x) * io.DisplayFramebufferScale.x;
        pointerY_ = static_cast<double>(io.MousePos.y) * io.DisplayFramebufferScale.y;
    }
    if (io.MouseDown[0] && valid) {
        CallPointer(pointerHeld_ ? "move" : "down", pointerX_, pointerY_);
        pointerHeld_ = true;
    } else {
        const bool wasHeld = pointerHeld_;
        pointerHeld_ = false;
        if (wasHeld) {
            CallPointer("up", pointerX_, pointerY_);
            if (!valid) return;
        } else if (valid) {
            CallPointer("hover", pointerX_, pointerY_);
        } else {
            return;
        }
    }
    if (io.MouseWheel != 0.0f) CallWheel(pointerX_, pointerY_, io.MouseWheel);
}

namespace {

struct KeyName {
    ImGuiKey key;
    const char* name;
    bool repeats;
};

constexpr KeyName kKeys[] = {
    {ImGuiKey_UpArrow, "up", true},      {ImGuiKey_DownArrow, "down", true},  {ImGuiKey_LeftArrow, "left", true},
    {ImGuiKey_RightArrow, "right", true}, {ImGuiKey_Space, "space", false},    {ImGuiKey_Enter, "enter", false},
    {ImGuiKey_KeyPadEnter, "enter", false}, {ImGuiKey_Escape, "escape", false}, {ImGuiKey_Tab, "tab", true},
    {ImGuiKey_Backspace, "back", true},  {ImGuiKey_Delete, "delete", true},   {ImGuiKey_Home, "home", false},
    {ImGuiKey_End, "end", false},        {ImGuiKey_PageUp, "pageup", true},   {ImGuiKey_PageDown, "pagedown", true},
};

// One 16-bit character code as UTF-8.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool Pressed(const ImGuiIO& io, ImGuiKey key, bool repeats) {
    const int index = io.KeyMap[key];
    return index >= 0 && ImGui::IsKeyPressed(index, repeats);
}

}  // namespace

void Session::KeyboardInput() {
    if (!ImGui::GetCurrentContext() || !scripts_) return;
    const ImGuiIO& io = ImGui::GetIO();
    const bool command = io.KeyCtrl || io.KeySuper;
    if (!command) {
        std::string typed;
        for (const ImWchar c : io.InputQueueCharacters) {
            const unsigned code = static_cast<unsigned>(c) & 0xFFFF;
            if (code < 32 || code == 127) continue;
            AppendUtf8(typed, code);
        }
        if (!typed.empty()) CallChar(typed);
    }
    for (const KeyName& k : kKeys)
        if (Pressed(io, k.key, k.repeats)) CallKey(k.name);
    if (command && Pressed(io, ImGuiKey_V, false)) CallKey("paste");
}

namespace {

struct PadName {
    int button;
    const char* name;
    bool repeats;
};

constexpr PadName kPadKeys[] = {
    {GLFW_GAMEPAD_BUTTON_DPAD_UP, "up", true},     {GLFW_GAMEPAD_BUTTON_DPAD_DOWN, "down", true},
    {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, "left", true}, {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, "right", true},
    {GLFW_GAMEPAD_BUTTON_A, "enter", false},       {GLFW_GAMEPAD_BUTTON_B, "escape", false},
};

constexpr double kPadRepeatDelay = 0.4, kPadRepeatEvery = 0.1;

}  // namespace

void Session::PadInput(double step) {
    uint32_t held = 0;
    if (scripts_ && !library_->AnyRunning()) {
        for (int id = 0; id < Vorn::Pads::SlotCount; ++id) {
            GLFWgamepadstate state{};
            if (!Vorn::Pads::GamepadState(id, &state)) continue;
            for (const PadName& p : kPadKeys)
                if (state.buttons[p.button] == GLFW_PRESS) held |= 1u << p.button;
        }
    }
    const uint32_t fresh = held & ~padHeld_;
    padHeld_ = held;
    if (fresh) padRepeat_ = kPadRepeatDelay;
    bool repeat = false;
    if (held && !fresh) {
        padRepeat_ -= step;
        if (padRepeat_ <= 0) {
            padRepeat_ = kPadRepeatEvery;
            repeat = true;
        }
    }
    for (const PadName& p : kPadKeys) {
        const uint32_t bit = 1u << p.button;
        if ((fresh & bit) || (repeat && p.repeats && (held & bit))) CallKey(p.name);
    }
}

void Session::RenderWorld(int width, int height) {
    CurrentSession = this;
    canvasWidth_ = std::max(1, width);
    canvasHeight_ = std::max(1, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(kBackR / 255.0f, kBackG / 255.0f, kBackB / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    MakePendingWallTile();

    {
        canvas_.Begin(canvasWidth_, canvasHeight_, -1, 1.0);
        drawing_ = true;
        struct Close {
            Session& s;
            ~Close() {
                s.drawing_ = false;
                s.canvas_.End();
                glEnable(GL_DEPTH_TEST);
            }
        } close{*this};
        if (scripts_ && scriptError_.empty()) CallUi();
        if (!scriptError_.empty()) DrawStoppedScreen();
    }
    // The first wall drawn without its tile: the driver builds the tile's and the pattern's draw
    // code now, in the frame that asked for the tile, not in the next one a player sees.
    if (tilePending_ && !patternsWarmed_) {
        patternsWarmed_ = true;
        canvas_.WarmPatternDraws(pendingTile_.size, pendingTile_.size);
    }
}

void Session::MakePendingWallTile() {
    if (!tilePending_) return;
    tilePending_ = false;
    const WallTileKey key = pendingTile_;
    if (wallTiles_.count(key)) return;
    const int image = canvas_.CreateImage(key.size, key.size, [key](Vorn::Canvas2D::Context& c) {
        c.SetFillStyle(Vorn::Canvas2D::Paint::Solid(RgbaFromNumber(key.colour, 1)));
        c.BeginPath();
        const double half = key.size / 2.0;
        const double r = key.radius / 10.0;
        c.Ellipse(half, half, r, r, 0, 0, 2 * M_PI);
        c.Fill();
    });
    wallTiles_[key] = image;
}

void Session::DrawStoppedScreen() {
    using Vorn::Canvas2D::Paint;
    using Vorn::Canvas2D::Rgba;
    canvas_.ResetTransform();
    canvas_.globalAlpha = 1;
    const double s = std::clamp(std::min(canvasWidth_, canvasHeight_) / 420.0, 1.0, 3.0);
    const double margin = 14 * s;
    const double limit = canvasWidth_ - 2 * margin;
    canvas_.SetFillStyle(Paint::Solid(Rgba(kBackR, kBackG, kBackB, 0.95)));
    canvas_.FillRect(0, 0, canvasWidth_, canvasHeight_);
    if (fonts_.empty()) return;

    canvas_.textAlign = Vorn::Canvas2D::kAlignStart;
    canvas_.textBaseline = Vorn::Canvas2D::kBaselineTop;
    canvas_.letterSpacing = 0;
    canvas_.font = fonts_.front();
    canvas_.fontSize = 20 * s;
    canvas_.DrawText("The launcher's scripts stopped", margin, margin, Paint::Solid(Rgba(222, 167, 75, 1)), 0);

    canvas_.font = fonts_.back();
    canvas_.fontSize = 13 * s;
    const Paint ink = Paint::Solid(Rgba(255, 252, 240, 1));
    double y = margin + 30 * s;
    std::istringstream words(scriptError_);
    std::string word, line;
    while (words >> word) {
        const std::string joined = line.empty() ? word : line + " " + word;
        if (!line.empty() && canvas_.MeasureText(joined) > limit) {
            canvas_.DrawText(line, margin, y, ink, 0);
            y += 17 * s;
            line = word;
        } else {
            line = joined;
        }
    }
    if (!line.empty()) canvas_.DrawText(line, margin, y, ink, 0);
}

bool Session::IdleTick(double sinceLastFrame) {
    if (!tray_.Shown()) return false;
    clock_ += sinceLastFrame;
    library_->Reap();
    if (scripts_ && CallIdleFrame(sinceLastFrame)) return tray_.Shown();
    tray_.Restore(false);
    return false;
}

void Session::DrawDebugRows() {
    if (!ImGui::GetCurrentContext()) return;
    ImGui::Text("Vorn Launcher: %d scripts, loaded %d time(s), server %s", static_cast<int>(stamps_.size()), loadCount_,
                library_->ServerBase().c_str());
    if (!scriptError_.empty()) ImGui::TextWrapped("%s", scriptError_.c_str());
}

std::string Session::TakeScreenshotPath() {
    std::string path;
    path.swap(capturePath_);
    return path;
}

}  // namespace Launcher
