// The frame loop (FrameLoop.h): the interface's platform frame and the settings window, the
// life-cycle and stop-signal handling, teardown, frame pacing and start-up helpers, then Frame
// itself and the steps it takes in order (debug keys, the game's update, settings kept, errors and
// shots checked, timings recorded). What a run writes is NamedOutputs.cpp.
#include "Engine/App/FrameLoop.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <stdexcept>

#include "Engine/App/ImGuiFonts.h"
#include "Engine/App/InterfaceLayout.h"
#include "Engine/App/LoadingScreen.h"
#include "Engine/App/MemoryTrace.h"
#include "Engine/Graphics/BitmapText.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Online/Steam.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Gamepads.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/MenuNav.h"
#include "Engine/Platform/Present.h"
#include "Engine/Platform/Process.h"
#include "Engine/Platform/Refusal.h"
#include "Engine/Platform/Window.h"
#include "Engine/Graphics/GlDriverClock.h"
#include "Engine/Text/TextEngine.h"

namespace Vorn::App {

bool SuspendedInCallback = false;
bool Terminating = false;

std::function<void()>& LifecycleCallback() {
    static std::function<void()> callback;
    return callback;
}

namespace {

void Say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// True when the interface frame draws something: an element or a callback. The back end's
// submission of an empty frame still saves, sets and restores all of its OpenGL state, which a
// software driver makes cost as much as a small frame.
bool Draws(const ImDrawData* data) {
    if (!data || !data->Valid) return false;
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer)
            if (cmd.ElemCount > 0 || cmd.UserCallback) return true;
    return false;
}

// What the interface's platform frame needs between frames, kept by callbacks chained behind the
// back end's own (which still feed ImGui its keys, characters, wheel and focus).
struct UiPlatform {
    GLFWmousebuttonfun button = nullptr;
    GLFWcursorenterfun enter = nullptr;
    bool pressed[ImGuiMouseButton_COUNT] = {};  // pressed since the last frame, however briefly
    bool pointerInside = false;
    bool settingsGrab[ImGuiMouseButton_COUNT] = {};  // pressed over the settings window, not yet let go
    double time = 0;
    GLFWcursor* shapes[ImGuiMouseCursor_COUNT] = {};
};
UiPlatform ui;

void OnUiButton(GLFWwindow* window, int button, int action, int mods) {
    if (ui.button) ui.button(window, button, action, mods);
    if (action == GLFW_PRESS && button >= 0 && button < ImGuiMouseButton_COUNT) ui.pressed[button] = true;
}

void OnUiEnter(GLFWwindow* window, int entered) {
    if (ui.enter) ui.enter(window, entered);
    ui.pointerInside = entered == GLFW_TRUE;
}

// The GLFW back end's NewFrame, without its three questions to the X server each frame (window
// size, framebuffer size, focus): the window keeps those from GLFW's callbacks. The pointer is
// still read from the server while ImGui may use it, as a pointer outside the window sends no
// motion.
void UiPlatformFrame(const Window::Window& window) {
    ImGuiIO& io = ImGui::GetIO();
    GLFWwindow* win = window.handle;
    io.DisplaySize = ImVec2(float(window.windowWidth), float(window.windowHeight));
    if (window.windowWidth > 0 && window.windowHeight > 0)
        io.DisplayFramebufferScale = ImVec2(float(window.framebufferWidth) / float(window.windowWidth),
                                            float(window.framebufferHeight) / float(window.windowHeight));
    const double now = glfwGetTime();
    io.DeltaTime = ui.time > 0.0 ? float(now - ui.time) : 1.0f / 60.0f;
    ui.time = now;

    const ImVec2 before = io.MousePos;
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    for (int i = 0; i < ImGuiMouseButton_COUNT; ++i) {
        io.MouseDown[i] = ui.pressed[i] || glfwGetMouseButton(win, i) != GLFW_RELEASE;
        ui.pressed[i] = false;
    }
    const bool focused = window.focused;
    if (io.WantSetMousePos && focused) glfwSetCursorPos(win, double(before.x), double(before.y));
    if (focused || ui.pointerInside) {
        double x = 0, y = 0;
        glfwGetCursorPos(win, &x, &y);
        io.MousePos = ImVec2(float(x), float(y));
    }

    const int mode = glfwGetInputMode(win, GLFW_CURSOR);
    if (!(io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) && mode != GLFW_CURSOR_DISABLED) {
        const ImGuiMouseCursor wanted = ImGui::GetMouseCursor();
        if (wanted == ImGuiMouseCursor_None || io.MouseDrawCursor) {
            glfwSetInputMode(win, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
        } else {
            GLFWcursor* shape = wanted >= 0 && wanted < ImGuiMouseCursor_COUNT ? ui.shapes[wanted] : nullptr;
            glfwSetCursor(win, shape ? shape : ui.shapes[ImGuiMouseCursor_Arrow]);
            glfwSetInputMode(win, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
        }
    }

    // Pad navigation from every pad in GLFW's gamepad mapping (the back end read the first
    // joystick's raw buttons, whose order here is not the one it expects).
    MenuNav::FeedPadNav();
}

// Whether the engine's settings window holds the pointer this frame: the pointer is over it (or
// over a popup it opened; the interface shows none hovered during a drag begun outside its
// windows), or a button pressed there is held or let go in this frame, wherever the pointer went
// since. A drag begun on a game's own window stays the game's over it (the settings window is
// in front of the game's windows, so the interface hovers it). A captured cursor is the game's
// (its position is no place on the screen). Asked after the interface's NewFrame, which placed
// the pointer.
bool SettingsHoldPointer(GLFWwindow* win) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiIO& io = g.IO;
    const ImGuiWindow* settings = ImGui::FindWindowByName("Settings");
    bool over = false;
    if (settings && settings->WasActive && glfwGetInputMode(win, GLFW_CURSOR) != GLFW_CURSOR_DISABLED)
        for (const ImGuiWindow* w = g.HoveredWindow; w && !over; w = w->ParentWindow) over = w->RootWindow == settings;
    bool held = over, gameDrag = false;
    for (int i = 0; i < ImGuiMouseButton_COUNT; ++i) {
        if (io.MouseClicked[i]) ui.settingsGrab[i] = over;
        if (ui.settingsGrab[i] && (io.MouseDown[i] || io.MouseReleased[i])) held = true;
        if (io.MouseDown[i] && !ui.settingsGrab[i]) gameDrag = true;
        if (!io.MouseDown[i]) ui.settingsGrab[i] = false;
    }
    return held && !gameDrag;
}

// Developer runs with test.pointer-trace=1: what the game is shown of the pointer in each frame,
// and after "raw" what the interface has of it (where, the buttons held, a wheel turn).
void TracePointer(const LoopState& s) {
    const Input::InputState& in = Input::State();
    const bool known = in.cursorX > -1000000.0 && in.cursorY > -1000000.0;
    const int buttons = (in.mouseDown[0] ? 1 : 0) | (in.mouseDown[1] ? 2 : 0) | (in.mouseDown[2] ? 4 : 0) |
                        (in.leftClick ? 8 : 0) | (in.rightClick ? 16 : 0);
    std::string line = "[pointer] frame " + std::to_string(s.frameCount) + " buttons=" + std::to_string(buttons) +
                       " cursor=" +
                       (known ? std::to_string(std::lround(in.cursorX)) + "," + std::to_string(std::lround(in.cursorY))
                              : std::string("none")) +
                       " wheel=" + (in.wheelDelta != 0.0 || in.scrollSteps != 0 ? "1" : "0");
    if (ImGui::GetCurrentContext()) {
        const ImGuiIO& io = ImGui::GetIO();
        const int held = (io.MouseDown[0] ? 1 : 0) | (io.MouseDown[1] ? 2 : 0) | (io.MouseDown[2] ? 4 : 0);
        const bool there = io.MousePos.x > -1000000.0f && io.MousePos.y > -1000000.0f;
        line += " raw=" + (there ? std::to_string(std::lround(io.MousePos.x)) + "," + std::to_string(std::lround(io.MousePos.y))
                                 : std::string("-1,-1")) +
                "," + std::to_string(held) + "," + (io.MouseWheel != 0.0f ? "1" : "0");
    }
    Say(line);
}

bool SameDisplay(const Settings::DisplaySettings& a, const Settings::DisplaySettings& b) {
    return a.mode == b.mode && a.width == b.width && a.height == b.height && a.vsync == b.vsync &&
           a.frameLimit == b.frameLimit && a.msaa == b.msaa && a.brightness == b.brightness &&
           a.softLighting == b.softLighting && a.crt == b.crt;
}

// Idle and iconified turns: the next drawn frame starts with a step of 0.
bool WaitTurn(double timeout) {
    Input::RestartFrameClock();
    glfwWaitEventsTimeout(timeout);
    return true;
}

void HandleLifecycle(LoopState& s) {
    for (int code : Lifecycle::Take()) {
        if (code == 1) {
            if (SuspendedInCallback) {
                Say("[lifecycle] suspended (in the OS callback) by frame " + std::to_string(s.frameCount));
            } else {
                s.lifecycle();
                Say("[lifecycle] suspended at frame " + std::to_string(s.frameCount));
            }
        } else if (code == 2) {
            SuspendedInCallback = false;
            s.game->OnResume();
            Input::RestartFrameClock();
            Say("[lifecycle] resumed at frame " + std::to_string(s.frameCount) + " (paused=" +
                (s.game->IsPaused() ? "1" : "0") + ")");
        } else if (code == 4) {
            Say("[lifecycle] low memory warning");
        }
    }
}

void DrawSettingsWindow(LoopState& s) {
    Post::PostProcess& pass = *s.postProcess;
    ImGui::SetNextWindowSize(ImVec2(580, 530), ImGuiCond_FirstUseEver);
    ImGui::Begin("Settings");
    // Above every window of the game's each frame, whichever of them appeared or took the focus.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    if (ImGui::Button("Back to pause")) s.game->settingsOpen = false;
    ImGui::SameLine();
    if (ImGui::Button("Resume game")) {
        s.game->settingsOpen = false;
        s.game->SetPaused(s.window->handle, false);
    }
    ImGui::Separator();
    s.game->DrawDebugRows();
    if (s.nativeResolution) {
        ImGui::TextUnformatted("Resolution: native (matches display)");
        ImGui::Checkbox("Wireframe (F1)", &s.wireframe);
    } else {
        ImGui::Checkbox("Retro rendering", &pass.retro);
        ImGui::Checkbox("Wireframe (F1)", &s.wireframe);
        ImGui::SliderInt("Render height (0=native)", &pass.renderHeight, 0, 2160, "%d");
        ImGui::SliderInt("Color levels", &pass.colorLevels, 4, 64, "%d");
    }
    ImGui::Text("%.1f FPS | %d x %d internal", ImGui::GetIO().Framerate, pass.internalWidth, pass.internalHeight);
    if (!s.settingsFile->saveError.empty()) ImGui::TextWrapped("Save failed: %s", s.settingsFile->saveError.c_str());
    ImGui::End();
}

bool ImGuiUp(const LoopState& s) { return s.initStages && s.initStages->imguiOpenGl && s.initStages->imguiGlfw; }

}  // namespace

size_t ProfileCapacity(bool profiling, int frameLimit) {
    if (!profiling) return 0;
    const size_t wanted = frameLimit > 0 ? size_t(frameLimit) : 36000;
    return std::min(wanted, kMaxProfileRows);
}

LoopState::LoopState() = default;
LoopState::~LoopState() = default;

int LoopState::TourKind() const {
    if (demoTour) return 1;
    if (levelTour) return 2;
    if (movementTour) return 3;
    if (courseTour) return 4;
    return 0;
}

void TeardownUi(InitStages* stages) {
    Loading::LoadingScreen::Instance().Stop();
    if (glfwGetCurrentContext()) Text::TextEngine::Destroy();
    if (stages) {
        if (stages->fontAtlas && glfwGetCurrentContext()) {
            glDeleteTextures(1, &stages->fontAtlas);
            ImGui::GetIO().Fonts->SetTexID(ImTextureID{});
        }
        if (stages->imguiOpenGl) ImGui_ImplOpenGL3_Shutdown();
        if (stages->imguiGlfw) {
            ImGui_ImplGlfw_Shutdown();
            for (GLFWcursor*& shape : ui.shapes) {
                if (shape) glfwDestroyCursor(shape);
                shape = nullptr;
            }
        }
        if (stages->imguiContext) {
            Layout::SaveAtEnd();
            ImGui::DestroyContext();
        }
        if (stages->textRenderer) Text::BitmapText::Shutdown();
    }
    delete stages;
}

std::function<void()> SuspendLambda(IGame* game, Window::Window* window, Settings::SettingsFile* settings) {
    return [game, window, settings] {
        if (!game->IsPaused()) game->SetPaused(window->handle, true);
        game->OnSuspend();
        settings->Save();
    };
}

bool SettingsSync(Settings::SettingsFile& file, Settings::UserSettings current, double now, bool saveNow) {
    current.Clamp();
    if (!current.Equals(file.settings)) {
        file.settings = current;
        file.dirty = true;
        file.lastChange = now;
    }
    if (!file.dirty) return false;
    if (!saveNow && now - file.lastChange < kSettingsSaveDelay) return false;
    if (!file.Save()) file.lastChange = now;
    return true;
}

double SteadySeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void WaitUntil(double deadline) {
    const double sleep = deadline - SteadySeconds() - 0.0015;
    if (sleep > 0.0005) {
        const double wake = deadline - 0.0015;
        timespec ts{};
        ts.tv_sec = time_t(wake);
        ts.tv_nsec = long((wake - double(ts.tv_sec)) * 1e9);
        if (ts.tv_nsec >= 1000000000L) {
            ts.tv_sec += 1;
            ts.tv_nsec -= 1000000000L;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
    while (SteadySeconds() < deadline) sched_yield();
}

void StartImGui(GLFWwindow* window, bool hidden, InitStages& stages, const std::filesystem::path& iniFile) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    stages.imguiContext = true;
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // ImGui's own default is "imgui.ini" in the working folder, wherever the player started us;
    // the layout is read and written by the program itself instead.
    Layout::Load(hidden ? std::filesystem::path() : iniFile);
    ImGui::StyleColorsDark();
    Fonts::LoadImGuiFonts();
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) throw std::runtime_error("ImGui GLFW initialization failed");
    stages.imguiGlfw = true;
    ui.button = glfwSetMouseButtonCallback(window, OnUiButton);
    ui.enter = glfwSetCursorEnterCallback(window, OnUiEnter);
    std::fill(std::begin(ui.pressed), std::end(ui.pressed), false);
    ui.time = 0;
    static const std::pair<ImGuiMouseCursor, int> kShapes[] = {
        {ImGuiMouseCursor_Arrow, GLFW_ARROW_CURSOR},       {ImGuiMouseCursor_TextInput, GLFW_IBEAM_CURSOR},
        {ImGuiMouseCursor_ResizeAll, GLFW_ARROW_CURSOR},   {ImGuiMouseCursor_ResizeNS, GLFW_VRESIZE_CURSOR},
        {ImGuiMouseCursor_ResizeEW, GLFW_HRESIZE_CURSOR},  {ImGuiMouseCursor_ResizeNESW, GLFW_ARROW_CURSOR},
        {ImGuiMouseCursor_ResizeNWSE, GLFW_ARROW_CURSOR},  {ImGuiMouseCursor_Hand, GLFW_HAND_CURSOR},
        {ImGuiMouseCursor_NotAllowed, GLFW_ARROW_CURSOR},
    };
    // Made afresh with each context: those of an earlier GLFW session went with its termination.
    for (const auto& [cursor, shape] : kShapes) ui.shapes[cursor] = glfwCreateStandardCursor(shape);
    if (!ImGui_ImplOpenGL3_Init("#version 330")) throw std::runtime_error("ImGui OpenGL initialization failed");
    stages.imguiOpenGl = true;
}

void MakeInterfaceTextures(InitStages& stages) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* atlas = io.Fonts;
    {
        // The back end uploads whatever atlas io.Fonts holds as RGBA, four bytes a texel of which
        // three are always 255, after making that copy: with the kitchen's fonts a 16 MiB copy and
        // upload, a tenth of its start. It gets a one-texel atlas for its own texture, dropped at once.
        ImFontAtlas standIn;
        standIn.TexWidth = standIn.TexHeight = 1;
        standIn.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(4));
        *standIn.TexPixelsRGBA32 = 0xFFFFFFFFu;
        io.Fonts = &standIn;
        ImGui_ImplOpenGL3_NewFrame();  // shaders, buffers, and the one-texel texture
        io.Fonts = atlas;
        ImGui_ImplOpenGL3_DestroyFontsTexture();
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
    GLint bound = 0, alignment = 4, rowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The back end's sampling: linear, its wrap left at the default.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
    stages.fontAtlas = texture;
    // On the GPU now; a rebuild of the atlas makes its pixels anew.
    atlas->ClearTexData();
}

std::string GlString(unsigned name) {
    const GLubyte* text = glGetString(GLenum(name));
    return text ? reinterpret_cast<const char*>(text) : "";
}

void StallIfAsked(const Games::GameSpec& spec) {
    const auto it = spec.gameArgs.find("test.stall-load");
    if (!spec.dev || it == spec.gameArgs.end() || it->second != "1") return;
    int ends[2];
    if (::pipe(ends) != 0) return;
    Say("[test] start-up stalled in a read");
    char byte = 0;
    // Nobody writes: the read blocks, and a handled signal restarts it.
    while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
    }
}

int InjectedGlErrorFrame(const Games::GameSpec& spec) {
    if (!spec.dev) return -1;
    const auto it = spec.gameArgs.find("test.gl-error-frame");
    if (it == spec.gameArgs.end()) return -1;
    char* end = nullptr;
    const long frame = std::strtol(it->second.c_str(), &end, 10);
    return end != it->second.c_str() && frame >= 0 && frame < INT32_MAX ? int(frame) : -1;
}

namespace {

// Why F9 opened nothing, at the top of the window over whatever the game draws.
void DrawStudioNotice(const std::string& text) {
    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(view->Pos.x + view->Size.x * 0.5f, view->Pos.y + 12), ImGuiCond_Always, ImVec2(0.5f, 0));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(view->Size.x - 24, view->Size.y - 24));
    ImGui::SetNextWindowBgAlpha(0.92f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    const bool shown = ImGui::Begin("##studio-notice", nullptr, flags);
    // Over the game's windows every frame: one that takes the focus comes to the front.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    if (shown) {
        ImGui::PushTextWrapPos(view->Size.x - 48);
        ImGui::TextUnformatted(text.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::End();
}

// 11. Debug keys: F2 the retro pass and F1 wireframe (in developer runs), F9 Studio's notice.
void DebugKeys(LoopState& s, Post::PostProcess& pass, bool f1, bool f2) {
    const Input::InputState& keys = Input::State();
    if (s.spec.dev || s.spec.debugKeys) {
        if (f2 && !s.prevF2 && !s.nativeResolution) pass.retro = !pass.retro;
        if (f1 && !s.prevF1) s.wireframe = !s.wireframe;
    }
    s.prevF1 = f1;
    s.prevF2 = f2;
    const bool f9 = keys.keyDown[GLFW_KEY_F9];
    if (f9 && !s.prevF9 && !s.studioUnavailable.empty()) {
        Say(s.studioUnavailable);
        s.studioNoticeUntil = glfwGetTime() + 6.0;
    }
    s.prevF9 = f9;
}

// 13. The frame's input (a tour's, a benchmark's or the player's) and the game's update; the
// benchmark's phase (-1 outside one).
int UpdateGame(LoopState& s, bool focused) {
    IGame& game = *s.game;
    GLFWwindow* win = s.window->handle;
    const int tour = s.TourKind();
    bool active = true;
    Input::PlayerInput input;
    if (tour) {
        input = game.TourInput(tour, s.frameCount);
    } else if (s.benchmark) {
        input = game.ReadInput(win);
    } else {
        const bool cursorFree = glfwGetInputMode(win, GLFW_CURSOR) != GLFW_CURSOR_DISABLED;
        active = focused && !(game.CapturesMouse() && cursorFree) && !game.settingsOpen;
        input = game.ReadInput(win);
    }
    const int phase = s.benchmark ? (s.frameCount / 600) % 4 : -1;
    if (s.benchmark) game.BenchmarkInput(phase, s.frameCount, input);
    // Scripted, frame-limited and hidden runs take the fixed step whatever the wall time, so the
    // same run ends the same way on a slow machine or a fast one.
    const bool fixedStep = tour || s.benchmark || s.touchTour || s.hidden || s.frameLimit > 0;
    const float dt = fixedStep ? kFixedStep : FrameStep;
    game.Update(dt, input, active);
    if (game.TourFlagA()) ++s.flagACount;
    if (game.TourFlagB()) ++s.flagBCount;
    return phase;
}

// 18-19. The settings file kept up to date with what the frame changed.
void PersistSettings(LoopState& s, const Post::PostProcess& pass, bool wasPaused) {
    IGame& game = *s.game;
    GLFWwindow* win = s.window->handle;
    if (s.settingsFile->persist) {
        Settings::UserSettings current = game.GetSettings();
        current.retro = pass.retro;
        current.wireframe = s.wireframe;
        current.renderHeight = pass.renderHeight;
        current.colorLevels = pass.colorLevels;
        current.display = game.GetDisplaySettings();
        const bool resumed = wasPaused && !game.IsPaused();
        SettingsSync(*s.settingsFile, current, glfwGetTime(), resumed || glfwWindowShouldClose(win));
    }
}

// 23-24. OpenGL errors on the first, the last and every 60th frame; then the screenshots asked for.
void CheckErrorsAndShots(LoopState& s, bool lastFrame) {
    IGame& game = *s.game;
    if (s.injectGlErrorFrame == s.frameCount) glEnable(GL_INVALID_VALUE);  // not a capability
    if (s.frameCount == 0 || lastFrame || s.frameCount % 60 == 0) {
        if (const GLenum error = glGetError())
            throw std::runtime_error("OpenGL error during frame: " + std::to_string(error));
    }

    const std::string asked = game.TakeScreenshotPath();
    // The first write of a path in a run replaces the file; later ones append, so a clip's frames
    // become one stream of images.
    if (!asked.empty()) WriteScreenshot(asked, !s.shotsWritten.insert(asked).second);
    if (!s.screenshotPath.empty() && (s.frameLimit <= 0 || lastFrame)) {
        WriteScreenshot(s.screenshotPath, false, "--screenshot");
        s.screenshotPath.clear();
    }
}

// The pages the kernel has mapped for this thread so far (read outside the timed span).
long ThreadMinorFaults() {
    rusage usage{};
    return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt : 0;
}

// The processor time of all the process's threads so far (the driver's and the game's own).
double ProcessMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// 25. A benchmark's row of this frame's processor and driver time.
void RecordCpuRow(LoopState& s, double cpu0, double process0, long faults0, double uiSubmitMs) {
    namespace GlClock = Gl::DriverClock;
    FrameCpuRow row;
    row.frame = s.frameCount;
    row.cpuMs = GlClock::ThreadMs() - cpu0;
    row.processMs = ProcessMs() - process0;
    row.minorFaults = ThreadMinorFaults() - faults0;
    row.glMs = GlClock::Ms();
    row.glCalls = GlClock::Calls();
    row.uiSubmitMs = uiSubmitMs;
    // The submission's own clock readings are one pair, beside the calls' pairs.
    row.ownMs = GlClock::OwnMs(row.cpuMs) - uiSubmitMs - 2.0 * GlClock::clockMs;
    if (s.frameCpuRows.size() < kMaxProfileRows) s.frameCpuRows.push_back(row);
}

// 27-28. The frame's time to the game, and its profile row.
void RecordFrame(LoopState& s, int phase, double t0, double tU, double tR, double tP) {
    IGame& game = *s.game;
    const double end = glfwGetTime();
    const double frameMs = (end - t0) * 1000.0;
    game.OnFrameTime(float(frameMs));
    if (!s.profilePath.empty() && s.profileRows.size() < kMaxProfileRows) {
        FrameProfileRow row;
        row.frame = s.frameCount;
        row.phase = phase;
        row.airborne = game.IsAirborne() ? 1 : 0;
        row.shots = game.ShotCount();
        row.frameMs = frameMs;
        row.updateMs = (tR - tU) * 1000.0;
        row.renderMs = (tP - tR) * 1000.0;
        row.swapMs = (end - tP) * 1000.0;
        s.profileRows.push_back(row);
    }
}

}  // namespace

bool Frame(const std::shared_ptr<LoopState>& state) {
    LoopState& s = *state;
    GLFWwindow* win = s.window->handle;
    IGame& game = *s.game;
    Post::PostProcess& pass = *s.postProcess;

    // 1. Stop conditions.
    if (glfwWindowShouldClose(win) || (s.frameLimit > 0 && s.frameCount >= s.frameLimit)) return false;
    if (s.scriptedInput && s.scriptedInput->Done()) return false;  // the script's run ends with it

    // 2. Platform.
    const double t0 = glfwGetTime();
    // Benchmarks only: from the second frame on (epoxy has resolved the entry points by then) the
    // OpenGL calls are timed, to tell this thread's own work from the driver's.
    namespace GlClock = Gl::DriverClock;
    const bool clocked = !s.frameCpuPath.empty() && s.frameCount > 0;
    if (clocked && s.frameCount == 1) GlClock::Install();
    if (clocked) GlClock::Reset();
    const long faults0 = clocked ? ThreadMinorFaults() : 0;
    const double cpu0 = clocked ? GlClock::ThreadMs() : 0.0;
    const double process0 = clocked ? ProcessMs() : 0.0;
    double uiSubmitMs = 0;
    Input::State().wheelDelta = 0.0;  // the wheel of this frame only
    glfwPollEvents();
    Pads::Poll();
    Steam::Pump();

    // 3. Life cycle.
    HandleLifecycle(s);
    if (const int sig = Lifecycle::StopSignal(); sig && !Terminating) {
        // What the session holds unsaved is written as for a suspend, then the run ends.
        Say(std::string("[lifecycle] ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ": saving and ending at frame " +
            std::to_string(s.frameCount));
        Lifecycle::StopTaken();
        if (s.lifecycle) s.lifecycle();
        Terminating = true;
    }
    if (Terminating) {
        Say("[lifecycle] terminating");
        return false;
    }

    // 4-5. Idle sessions and minimised windows wait instead of drawing.
    if (game.IdleTick(t0 - LastFrameTime)) return WaitTurn(0.25);
    // An invisible window is neither iconified nor focused; asking would be a round trip to the
    // display server in every frame of a hidden run.
    const bool shown = s.window->visible;
    if (shown && s.window->iconified) return WaitTurn(0.05);

    // 6. Display record.
    game.BeginFrame(glfwGetTime());
    bool applied = false;
    if (!SameDisplay(game.display, s.window->display)) {
        s.window->ApplyDisplay(game.display);
        applied = true;
    }

    // 7. Pass inputs and the framebuffer.
    pass.msaa = s.hidden ? Post::HiddenRunSamples(game.display.msaa) : game.display.msaa;
    pass.brightness = game.display.brightness;
    // The window keeps its framebuffer's size (its size callback, and a read after each display
    // change), so no frame asks the display server for it.
    const int fbw = s.window->framebufferWidth, fbh = s.window->framebufferHeight;
    // A dragged or resized window carries its size into the display record, and so into the file.
    // Its size is read again only when something may have changed it (each read is a round trip
    // to the display server).
    if (applied || fbw != s.lastFramebufferWidth || fbh != s.lastFramebufferHeight) {
        s.window->StoreWindowedSize(game.display);
        s.lastFramebufferWidth = fbw;
        s.lastFramebufferHeight = fbh;
        const int ww = s.window->windowWidth, wh = s.window->windowHeight;
        Input::InputState& pointer = Input::State();
        pointer.cursorScaleX = ww > 0 && fbw > 0 ? double(fbw) / ww : 1.0;
        pointer.cursorScaleY = wh > 0 && fbh > 0 ? double(fbh) / wh : 1.0;
    }
    if (fbw <= 0 || fbh <= 0) return WaitTurn(0.05);  // iconified was checked just above
    SetFramebufferSize(fbw, fbh);

    // 8. Time step.
    AdvanceFrameClock(glfwGetTime());

    // 9. Keys.
    const Input::InputState& keys = Input::State();
    const bool f1 = keys.keyDown[GLFW_KEY_F1], f2 = keys.keyDown[GLFW_KEY_F2];
    const bool wasPaused = game.IsPaused();
    if (s.scriptedInput) s.scriptedInput->Step(game, win, s.hidden || s.touchTour || (shown && s.window->focused));
    game.HandleKeys(win);

    // 10. Focus.
    const bool focused = s.touchTour || (shown && s.window->focused);
    if (!s.hidden && !focused && !game.IsPaused()) game.SetPaused(win, true);

    DebugKeys(s, pass, f1, f2);

    // 12. Interface frame.
    const bool ui = ImGuiUp(s);
    if (ui) {
        ImGui_ImplOpenGL3_NewFrame();
        UiPlatformFrame(*s.window);
        ImGui::NewFrame();
    }
    // The settings window's pointer is its own: no press, release, hover or wheel of it goes on
    // to the game beneath, whatever the game reads.
    Input::WithholdPointer(ui && SettingsHoldPointer(win));
    if (s.tracePointer) TracePointer(s);
    const double tU = glfwGetTime();

    const int phase = UpdateGame(s, focused);
    const double tR = glfwGetTime();

    // 14. Scene.
    pass.effects = game.GetPostEffects();
    pass.Begin(fbw, fbh);
    if (s.frameCount == 0) {
        Say(std::string("Display: ") + (s.window->borderless ? "borderless" : "windowed") + " | " + std::to_string(fbw) +
            "x" + std::to_string(fbh) + " output | " + std::to_string(pass.internalWidth) + "x" +
            std::to_string(pass.internalHeight) + " internal | decorated=" +
            std::to_string(glfwGetWindowAttrib(win, GLFW_DECORATED)) + " | msaa=" + std::to_string(pass.samples) +
            " | exclusive=" + (glfwGetWindowMonitor(win) ? "1" : "0"));
    }

    // 15. World and overlay.
    glPolygonMode(GL_FRONT_AND_BACK, s.wireframe ? GL_LINE : GL_FILL);
    game.RenderWorld(fbw, fbh);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    game.RenderOverlay(fbw, fbh);
    pass.effects = game.GetPostEffects();
    pass.End(fbw, fbh);

    // 16-17. Interface.
    if (ui) {
        game.DrawUi();
        game.DrawMenus(win, s.settingsFile->saveError);
        if (s.showUi || game.settingsOpen) DrawSettingsWindow(s);
        if (glfwGetTime() < s.studioNoticeUntil) DrawStudioNotice(s.studioUnavailable);
    }

    PersistSettings(s, pass, wasPaused);

    // 20. Interface draw.
    if (ui) {
        ImGui::Render();
        Layout::SaveWhenWanted();
        Window::UpdateCursor(win);
        const double submit0 = clocked ? GlClock::ThreadMs() : 0.0;
        if (ImDrawData* data = ImGui::GetDrawData(); Draws(data)) ImGui_ImplOpenGL3_RenderDrawData(data);
        if (clocked) uiSubmitMs = GlClock::ThreadMs() - submit0;
    }

    // 21. CRT and fade overlay.
    if (game.display.crt && game.crtStrength > 0.002f) {
        if (!s.crtOverlay) s.crtOverlay = std::make_unique<Post::CrtOverlay>();
        s.crtOverlay->Draw(fbw, fbh, game.crtStrength);
    }

    // 22. The falling loading wall.
    Loading::CheckWallCleared(fbw, fbh);

    const bool lastFrame = s.frameLimit > 0 && s.frameCount == s.frameLimit - 1;
    CheckErrorsAndShots(s, lastFrame);

    // 25. Present.
    const double tP = glfwGetTime();
    if (clocked) RecordCpuRow(s, cpu0, process0, faults0, uiSubmitMs);
    Present::SwapBuffers(win);
    if (clocked && !s.frameCpuRows.empty() && s.frameCpuRows.back().frame == s.frameCount) {
        FrameCpuRow& row = s.frameCpuRows.back();
        row.shownS = SteadySeconds();
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) == 0) row.peakKib = usage.ru_maxrss;
    }

    // 26. Frame limit.
    const int limit = game.display.frameLimit;
    if (!s.hidden && !s.benchmark && limit > 0) {
        const double budget = 1.0 / limit - (glfwGetTime() - t0);
        if (budget > 0) WaitUntil(SteadySeconds() + budget);
    }

    RecordFrame(s, phase, t0, tU, tR, tP);

    // 29.
    ++s.frameCount;
    if (s.memoryEvery > 0) TraceMemory(s.memoryEvery, s.frameCount);
    // Every ten seconds at 60 a second, so a long run holds what it uses, not its largest burst.
    if (s.frameCount % 600 == 0) Util::ReturnFreedHeapPages();
    return true;
}

}  // namespace Vorn::App
