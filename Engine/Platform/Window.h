#pragma once
// The one GLFW window of the process with its OpenGL 3.3 core context, its two display modes
// (decorated windowed, or borderless over the monitor's video mode; never exclusive fullscreen),
// and the custom mouse cursors drawn for Dear ImGui's wanted cursor.
//
//   Window                    Create / ApplyDisplay / StoreWindowedSize / CurrentMonitor
//   FitToWorkArea             the windowed size rule (only ever lowers a request)
//   StartBorderless           whether a run opens its window borderless
//   CursorSlot / CursorSlots  the nine custom cursor images; CustomCursorsChanged after filling one
//   UpdateCursor              once a frame, after the interface is built
//   ScaleCursorImage          alpha-weighted box filter for cursor images
//   ScreenFramebuffer         where "the window" is drawn: 0, or the offscreen target of a hidden run
//   AppIconLoader             set by the shell: called on the new window to give it its icon
//   OnGlfwError               the GLFW error callback ("Error: ..." on standard error)
#include <cstdint>
#include <vector>

#include "Engine/Platform/DisplaySettings.h"
#include "Engine/Platform/RenderTarget.h"

struct GLFWwindow;
struct GLFWmonitor;

namespace Vorn::Window {

class Window {
public:
    Window() = default;
    ~Window();  // stops the present path, destroys the window and terminates GLFW
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window. Throws "GLFW initialization failed", "OpenGL 3.3 window creation failed"
    // or "OpenGL function loading failed", leaving GLFW terminated.
    void Create(bool visible, bool borderless, int width, int height);
    // Makes the window follow `wanted`, which is corrected in place (clamped, mode resolved, size
    // fitted to the work area, MSAA capped) and then becomes `display`.
    void ApplyDisplay(Settings::DisplaySettings& wanted);
    // Windowed only: reads the window's size into `record` and `display`, its position into
    // windowedX, windowedY.
    void StoreWindowedSize(Settings::DisplaySettings& record);
    // The monitor that shows most of the window.
    GLFWmonitor* CurrentMonitor() const;

    GLFWwindow* handle = nullptr;
    bool borderless = false;
    bool visible = false;
    int windowedX = 80;
    int windowedY = 80;
    Settings::DisplaySettings display;
    int forcedWidth = 0;  // --window-size; 0 x 0 when none
    int forcedHeight = 0;

    // The framebuffer's size as GLFW last reported it: read at creation and after a display
    // change, then kept by the size callback, since each read is a round trip to the X server.
    int framebufferWidth = 0, framebufferHeight = 0;
    // The same for the window's size in screen units, its focus and whether it is iconified.
    int windowWidth = 0, windowHeight = 0;
    bool focused = false, iconified = false;
    void ReadFramebufferSize();  // the framebuffer's and the window's sizes

    // A hidden window's own framebuffer cannot be relied on for reading back (it need not follow a
    // resize, and an unmapped window owns no pixels), so a hidden run draws into this instead.
    Gl::RenderTarget screen;  // RGBA8 and depth-stencil renderbuffers
    // Sizes the offscreen target to the framebuffer size (hidden windows only).
    void FitScreenFramebuffer();
};

// The framebuffer's size of `window`: what the engine's window keeps, or GLFW's answer for any
// other window, so a game's frame asks the display server nothing.
void FramebufferSize(GLFWwindow* window, int& width, int& height);
// Likewise the window's size in screen units, and whether it has the keyboard focus.
void WindowSize(GLFWwindow* window, int& width, int& height);
bool Focused(GLFWwindow* window);

// The framebuffer that stands for the window: 0 for a visible window, the offscreen target of a
// hidden one. Bind this wherever the window's framebuffer is meant, never a literal 0.
unsigned ScreenFramebuffer();
void BindScreenFramebuffer();

struct Size {
    int width, height;
};
// At most the work area minus 32 x 64, but a limit never goes below 960 x 540.
Size FitToWorkArea(int width, int height, int workWidth, int workHeight);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
// Index of the monitor whose rectangle overlaps the window most; ties keep the earlier one, and a
// monitor without a video mode (`hasMode` false) never counts. -1 when none has a mode.
struct MonitorArea {
    Rect rect;
    bool hasMode = true;
};
int PickMonitor(const Rect& window, const std::vector<MonitorArea>& monitors);

// The start-up window mode. `modeOverride` is --windowed (0) / --borderless (1) or -1;
// `settingsMode` the settings' display mode; `specBorderless` what the game asks for.
struct StartMode {
    bool forcedSize = false;
    bool studioMode = false;
    bool hidden = false;
    int modeOverride = -1;
    int settingsMode = -1;
    bool specBorderless = false;
};
bool StartBorderless(const StartMode& m);

struct CursorSlot {
    std::vector<uint8_t> pixels;  // RGBA, rows top to bottom; empty: no image
    int width = 0, height = 0;
    float hotX = 0, hotY = 0;  // hot spot in source pixels
};
constexpr int CursorSlotCount = 9;  // ImGuiMouseCursor_Arrow .. ImGuiMouseCursor_NotAllowed
CursorSlot* CursorSlots();
// Turns custom cursors on and makes the next UpdateCursor rebuild them.
void CustomCursorsChanged();
bool CustomCursorsEnabled();

void UpdateCursor(GLFWwindow* window);
std::vector<uint8_t> ScaleCursorImage(const CursorSlot& slot, int width, int height);
// 32 pixels times the content scale, rounded, within 24..96.
int CursorSizeForScale(float scale);
// The scaled height of a source image at a cursor size (at least 1).
int CursorHeightFor(int sourceWidth, int sourceHeight, int size);

extern void (*AppIconLoader)(GLFWwindow* window);

void OnGlfwError(int code, const char* description);

}  // namespace Vorn::Window
