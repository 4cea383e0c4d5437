/*
 * Opens and closes the engine's GLFW window, switches it between windowed and borderless, and
 * draws custom mouse cursors for it. Create publishes the window through one file-level pointer;
 * the GLFW callbacks use that pointer to keep sizes and focus up to date, and the free query
 * functions answer from those kept values. A hidden window draws into an offscreen target that
 * follows its framebuffer size, while a visible one uses framebuffer 0. Cursor images live in a
 * separate static table that outlasts the window, but the GLFW handles made from them do not.
 */
#include "Engine/Platform/Window.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/Platform/Input.h"
#include "Engine/Platform/Present.h"
#include "Engine/Platform/Refusal.h"

namespace Vorn::Window {

// Create reads this once, right after the window exists, so it has to be set before then; null
// skips the icon.
void (*AppIconLoader)(GLFWwindow* window) = nullptr;

namespace {

Window* theWindow = nullptr;  // the one window of the process, while it is open

// Source images and the GLFW cursors built from them. A null `lastSet` can mean that the default
// cursor was set, so `setOnce` tells that apart from nothing having been set yet.
struct CursorTable {
    CursorSlot slots[CursorSlotCount];
    GLFWcursor* custom[CursorSlotCount] = {};
    GLFWcursor* standard[CursorSlotCount] = {};
    int size = 0;  // cursor size the custom handles were made for
    GLFWcursor* lastSet = nullptr;
    bool setOnce = false;
    bool enabled = false;
};

CursorTable& Cursors() {
    static CursorTable table;
    return table;
}

// Without a monitor the result is all zeros, which FitToWorkArea turns into its 960 x 540 limit.
Rect WorkArea(GLFWmonitor* monitor) {
    Rect r;
    if (monitor) glfwGetMonitorWorkarea(monitor, &r.x, &r.y, &r.w, &r.h);
    return r;
}

Rect MonitorRect(GLFWmonitor* monitor, const GLFWvidmode* mode) {
    Rect r;
    glfwGetMonitorPos(monitor, &r.x, &r.y);
    r.w = mode->width;
    r.h = mode->height;
    return r;
}

}  // namespace

// With a 1920 x 1040 work area the limits are 1888 x 976, so 2560 x 1440 becomes 1888 x 976 and
// 800 x 600 stays. On an 800 x 600 work area the limits are 960 x 540, so the window can be wider
// than the work area.
Size FitToWorkArea(int width, int height, int workWidth, int workHeight) {
    const int maxW = std::max(workWidth - 32, 960);
    const int maxH = std::max(workHeight - 64, 540);
    return {std::min(width, maxW), std::min(height, maxH)};
}

// A forced size beats everything, then an explicit override, then the saved mode, then the game's
// own wish. A hidden run skips the saved mode and the game's wish, so only an override of 1 makes
// it borderless.
bool StartBorderless(const StartMode& m) {
    if (m.forcedSize) return false;
    if (m.studioMode) return m.modeOverride == 1;  // Studio ignores the saved mode
    const int wish = m.modeOverride >= 0 ? m.modeOverride : m.hidden ? -1 : m.settingsMode;
    if (wish == 1) return true;
    if (wish == 0) return false;
    return m.specBorderless && !m.hidden;
}

void OnGlfwError(int, const char* description) { std::fprintf(stderr, "Error: %s\n", description ? description : ""); }

void Window::Create(bool visibleWindow, bool borderlessWindow, int width, int height) {
    handle = nullptr;
    screen.Forget();
    screen = Gl::RenderTarget({Gl::TargetColour::Rgba8, {}, Gl::TargetDepth::StencilRenderbuffer, {}, 1});
    windowedX = windowedY = 80;
    display = Settings::DisplaySettings();
    forcedWidth = forcedHeight = 0;
    visible = visibleWindow;
    borderless = borderlessWindow;

    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) throw Util::Refusal("GLFW initialization failed");

    // Hints persist between window creations, so they are reset first; otherwise an earlier
    // borderless window's settings would carry over.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // Created unseen even for a visible run; it is shown at the end, once it has its place, icon
    // and callbacks.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, borderless ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, borderless ? GLFW_FALSE : GLFW_TRUE);

    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    int monitorX = 0, monitorY = 0;
    if (!borderless && primary) {
        const Rect wa = WorkArea(primary);
        const Size fit = FitToWorkArea(width, height, wa.w, wa.h);
        width = fit.width;
        height = fit.height;
    }
    // A visible borderless window takes the monitor's size in place of the requested one. A hidden
    // borderless one keeps the request, so its offscreen target has the size the caller asked for.
    if (borderless && visible && primary) {
        if (const GLFWvidmode* mode = glfwGetVideoMode(primary)) {
            width = mode->width;
            height = mode->height;
        }
        glfwGetMonitorPos(primary, &monitorX, &monitorY);
        glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
        glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    }

    handle = glfwCreateWindow(width, height, "Vorn", nullptr, nullptr);
    if (!handle) {
        glfwTerminate();
        throw Util::Refusal("OpenGL 3.3 window creation failed");
    }
    if (borderless && visible) glfwSetWindowPos(handle, monitorX, monitorY);
    if (AppIconLoader) AppIconLoader(handle);
    glfwMakeContextCurrent(handle);
    // epoxy resolves entry points on first use; what can fail is a context below 3.3.
    if (epoxy_gl_version() < 33) {
        glfwDestroyWindow(handle);
        // The destructor returns early on a null handle, so GLFW is not terminated a second time
        // after this throw.
        handle = nullptr;
        glfwTerminate();
        throw Util::Refusal("OpenGL function loading failed");
    }

    Present::SetSwapInterval(visible ? 1 : 0);
    glEnable(GL_DEPTH_TEST);
    glfwSetInputMode(handle, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetKeyCallback(handle, Input::OnKey);
    glfwSetCursorPosCallback(handle, Input::OnCursorPos);
    glfwSetMouseButtonCallback(handle, Input::OnMouseButton);
    glfwSetScrollCallback(handle, Input::OnScroll);
    // GLFW takes plain function pointers, so these lambdas can't capture `this` and reach the
    // object through theWindow. The handle comparison keeps events of any other window out of its
    // state.
    glfwSetWindowFocusCallback(handle, [](GLFWwindow* w, int focus) {
        if (theWindow && theWindow->handle == w) theWindow->focused = focus == GLFW_TRUE;
        Input::OnFocus(w, focus);
    });

    if (borderless) glfwSetWindowPos(handle, visible ? monitorX : 0, visible ? monitorY : 0);
    // Set after the last throw in this function, so a failed Create does not leave the pointer on
    // a window that never opened.
    theWindow = this;
    glfwSetFramebufferSizeCallback(handle, [](GLFWwindow* w, int width, int height) {
        if (!theWindow || theWindow->handle != w) return;
        theWindow->framebufferWidth = width;
        theWindow->framebufferHeight = height;
        theWindow->FitScreenFramebuffer();
    });
    glfwSetWindowSizeCallback(handle, [](GLFWwindow* w, int width, int height) {
        if (!theWindow || theWindow->handle != w) return;
        theWindow->windowWidth = width;
        theWindow->windowHeight = height;
    });
    glfwSetWindowIconifyCallback(handle, [](GLFWwindow* w, int iconify) {
        if (theWindow && theWindow->handle == w) theWindow->iconified = iconify == GLFW_TRUE;
    });
    // The callbacks report changes only, so the starting sizes have to be read once.
    ReadFramebufferSize();
    if (visible) {
        glfwShowWindow(handle);
        focused = glfwGetWindowAttrib(handle, GLFW_FOCUSED) == GLFW_TRUE;
        iconified = glfwGetWindowAttrib(handle, GLFW_ICONIFIED) == GLFW_TRUE;
    } else {
        // Size the offscreen target before binding it, so the first draw of a hidden run already
        // has somewhere to land.
        FitScreenFramebuffer();
        BindScreenFramebuffer();
    }
}

// The kept values are used for the engine's window, GLFW is asked about any other, and a null
// window gives 0 x 0.
void FramebufferSize(GLFWwindow* window, int& width, int& height) {
    if (theWindow && window && theWindow->handle == window) {
        width = theWindow->framebufferWidth;
        height = theWindow->framebufferHeight;
    } else if (window) {
        glfwGetFramebufferSize(window, &width, &height);
    } else {
        width = height = 0;
    }
}

void WindowSize(GLFWwindow* window, int& width, int& height) {
    if (theWindow && window && theWindow->handle == window) {
        width = theWindow->windowWidth;
        height = theWindow->windowHeight;
    } else if (window) {
        glfwGetWindowSize(window, &width, &height);
    } else {
        width = height = 0;
    }
}

bool Focused(GLFWwindow* window) {
    if (theWindow && window && theWindow->handle == window) return theWindow->focused;
    return window && glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
}

void Window::ReadFramebufferSize() {
    if (!handle) return;
    glfwGetFramebufferSize(handle, &framebufferWidth, &framebufferHeight);
    glfwGetWindowSize(handle, &windowWidth, &windowHeight);
}

// Asks GLFW directly instead of using the kept size, because ApplyDisplay calls this before
// refreshing that size.
void Window::FitScreenFramebuffer() {
    if (!handle || visible) return;
    int w = 0, h = 0;
    glfwGetFramebufferSize(handle, &w, &h);
    screen.Resize(w, h);  // a minimised window's 0 x 0 becomes 1 x 1
}

// Also 0 when no window is open. A visible window never sizes `screen`, since FitScreenFramebuffer
// returns early for it.
unsigned ScreenFramebuffer() { return theWindow ? theWindow->screen.Framebuffer() : 0; }

void BindScreenFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer()); }

Window::~Window() {
    if (!handle) return;
    // Cleared first, so a callback that fires during the teardown finds no window to write to.
    if (theWindow == this) theWindow = nullptr;
    Present::Stop();
    // The offscreen target's GL objects can only be deleted while their context is current, so
    // this and the release come before the window is destroyed. Presenting is stopped earlier
    // still, as a context can be current on just one thread at a time.
    glfwMakeContextCurrent(handle);
    screen.Release();
    glfwDestroyWindow(handle);
    handle = nullptr;
    glfwTerminate();
    // Terminating GLFW destroyed every cursor; the images stay for a later window.
    CursorTable& t = Cursors();
    // Dropping the dead handles keeps UpdateCursor from destroying or setting them. `enabled` is
    // left alone, so with size 0 a later window rebuilds its cursors on its first update.
    std::fill(std::begin(t.custom), std::end(t.custom), nullptr);
    std::fill(std::begin(t.standard), std::end(t.standard), nullptr);
    t.size = 0;
    t.lastSet = nullptr;
    t.setOnce = false;
}

// Compares overlap areas. A window at x 1800, 400 wide, across two 1920-wide monitors side by side
// overlaps them by 120 and 280 columns, so at equal height the second wins. The areas are long
// long because the product of two int lengths can overflow an int.
int PickMonitor(const Rect& win, const std::vector<MonitorArea>& monitors) {
    long long bestArea = -1;  // so the first monitor with a mode wins even without overlap
    int best = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (!monitors[i].hasMode) continue;
        const Rect& m = monitors[i].rect;
        const long long ox = std::max(0, std::min(win.x + win.w, m.x + m.w) - std::max(win.x, m.x));
        const long long oy = std::max(0, std::min(win.y + win.h, m.y + m.h) - std::max(win.y, m.y));
        if (ox * oy > bestArea) {
            bestArea = ox * oy;
            best = int(i);
        }
    }
    return best;
}

GLFWmonitor* Window::CurrentMonitor() const {
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    if (!handle) return primary;
    Rect win;
    glfwGetWindowPos(handle, &win.x, &win.y);
    glfwGetWindowSize(handle, &win.w, &win.h);
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    std::vector<MonitorArea> areas;
    for (int i = 0; i < count; ++i) {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        // Monitors without a mode get an entry too, so an index into `areas` is also an index into
        // `monitors`.
        areas.push_back({mode ? MonitorRect(monitors[i], mode) : Rect{}, mode != nullptr});
    }
    const int best = PickMonitor(win, areas);
    return best >= 0 ? monitors[best] : primary;
}

// Works on the caller's record in place: clamp, turn an undecided mode into the present one, then
// let a forced size override both mode and size. The window is touched only if the outcome differs
// from `display`, the settings applied last.
void Window::ApplyDisplay(Settings::DisplaySettings& d) {
    d.Clamp();
    if (d.mode < 0) d.mode = borderless ? 1 : 0;
    if (forcedWidth > 0 && forcedHeight > 0) {
        d.mode = 0;
        d.width = forcedWidth;
        d.height = forcedHeight;
    }

    GLFWmonitor* monitor = handle ? CurrentMonitor() : nullptr;
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    const bool wantBorderless = d.mode == 1;
    // Width and height count only when windowed, as borderless takes its size from the monitor.
    // They are compared with `display`, not with the window's real size, so a resize by hand shows
    // up here only after StoreWindowedSize has recorded it.
    const bool change = wantBorderless != borderless ||
                        (!wantBorderless && (d.width != display.width || d.height != display.height));
    if (monitor && mode && change) {
        const Rect m = MonitorRect(monitor, mode);
        int x = m.x, y = m.y;
        if (wantBorderless) {
            // Saved only when leaving windowed mode; otherwise the monitor's corner would replace
            // the place to return to.
            if (!borderless) glfwGetWindowPos(handle, &windowedX, &windowedY);
            glfwSetWindowAttrib(handle, GLFW_DECORATED, GLFW_FALSE);
            glfwSetWindowAttrib(handle, GLFW_RESIZABLE, GLFW_FALSE);
            glfwSetWindowSize(handle, m.w, m.h);
        } else {
            const Rect wa = WorkArea(monitor);
            const Size fit = FitToWorkArea(d.width, d.height, wa.w, wa.h);
            d.width = fit.width;
            d.height = fit.height;
            glfwSetWindowAttrib(handle, GLFW_DECORATED, GLFW_TRUE);
            glfwSetWindowAttrib(handle, GLFW_RESIZABLE, GLFW_TRUE);
            glfwSetWindowSize(handle, d.width, d.height);
            // GLFW positions the content area, so the 32 leaves room above it for the title bar.
            // With a 1920 x 1040 work area at 0, 0 and a 1280 x 720 window, x is held to 0..640
            // and y to 32..320. The inner max keeps the upper bound from dropping below the lower
            // one, which std::clamp requires, when the window is larger than the work area.
            x = std::clamp(windowedX, wa.x, std::max(wa.x, wa.x + wa.w - d.width));
            y = std::clamp(windowedY, wa.y + 32, std::max(wa.y + 32, wa.y + wa.h - d.height));
        }
        glfwSetWindowPos(handle, x, y);
        borderless = wantBorderless;
        FitScreenFramebuffer();
        Input::RestartFrameClock();
    }

    // A hidden window stays at interval 0 whatever the setting says.
    if (d.vsync != display.vsync) Present::SetSwapInterval(visible && d.vsync ? 1 : 0);

    if (handle) {
        // The query needs the GL context; without a window the sample count is left as requested.
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        d.msaa = std::min(d.msaa, int(maxSamples));
    }
    // Stored after the size and vsync comparisons above, which need the previous settings.
    display = d;
    // The size callbacks may not have run yet at this point, so the kept sizes are read afresh.
    ReadFramebufferSize();
}

// Does nothing while borderless, so the monitor's size is not saved as the windowed size. Updating
// `display` as well means that applying the same record again does not count as a change.
void Window::StoreWindowedSize(Settings::DisplaySettings& record) {
    if (borderless || !handle) return;
    int w = 0, h = 0;
    glfwGetWindowSize(handle, &w, &h);
    record.width = display.width = w;
    record.height = display.height = h;
    glfwGetWindowPos(handle, &windowedX, &windowedY);
}

CursorSlot* CursorSlots() { return Cursors().slots; }

void CustomCursorsChanged() {
    Cursors().enabled = true;
    // CursorSizeForScale returns at least 24, so 0 never matches and the next UpdateCursor has to
    // rebuild.
    Cursors().size = 0;
}

bool CustomCursorsEnabled() { return Cursors().enabled; }

// A scale of 1.5 gives 48; 0.5 gives 16, raised to 24; 4 gives 128, lowered to 96.
int CursorSizeForScale(float scale) { return std::clamp(int(std::lround(scale * 32.0f)), 24, 96); }

// Keeps the aspect ratio: 64 x 48 at size 32 gives 24. A 100 x 1 strip would round to 0 and is
// raised to 1. The width check avoids a division by zero.
int CursorHeightFor(int sourceWidth, int sourceHeight, int size) {
    if (sourceWidth <= 0) return 1;
    return std::max(1, int(std::lround(double(sourceHeight) * size / sourceWidth)));
}

// Each target pixel averages the source rectangle it covers, with colours weighted by alpha so
// that transparent pixels don't bleed into the edges. An opaque red and a transparent green pixel
// shrunk to one give pure red at alpha 128, not a muddy mix. Bad sizes or too few source bytes
// give a fully transparent image.
std::vector<uint8_t> ScaleCursorImage(const CursorSlot& slot, int width, int height) {
    std::vector<uint8_t> out(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4, 0);
    const int W = slot.width, H = slot.height;
    if (W <= 0 || H <= 0 || width <= 0 || height <= 0 || slot.pixels.size() < size_t(W) * H * 4) return out;
    const double sx = double(W) / width, sy = double(H) / height;
    const double area = sx * sy;
    for (int y = 0; y < height; ++y) {
        const double fy0 = y * sy, fy1 = (y + 1) * sy;
        const int j0 = std::max(0, int(std::floor(fy0))), j1 = std::min(H, int(std::ceil(fy1)));
        for (int x = 0; x < width; ++x) {
            const double fx0 = x * sx, fx1 = (x + 1) * sx;
            // Source columns the target pixel touches, even partly. Going from 3 columns to 2,
            // target 0 spans 0 to 1.5: all of column 0 and half of column 1, which `ox` then
            // weighs as 1 and 0.5.
            const int i0 = std::max(0, int(std::floor(fx0))), i1 = std::min(W, int(std::ceil(fx1)));
            double sum[3] = {0, 0, 0}, total = 0;
            for (int j = j0; j < j1; ++j) {
                const double oy = std::min(double(j + 1), fy1) - std::max(double(j), fy0);
                if (oy <= 0) continue;
                for (int i = i0; i < i1; ++i) {
                    const double ox = std::min(double(i + 1), fx1) - std::max(double(i), fx0);
                    if (ox <= 0) continue;
                    const uint8_t* p = &slot.pixels[(size_t(j) * W + i) * 4];
                    const double w = ox * oy * p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
                    total += w;
                }
            }
            uint8_t* q = &out[(size_t(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c)
                q[c] = total > 0 ? uint8_t(std::clamp(sum[c] / total + 0.5, 0.0, 255.0)) : 0;
            // Colour is divided by the summed weights but alpha by the whole covered area, so
            // transparent parts lower the opacity without darkening the colour.
            q[3] = uint8_t(std::clamp(total / area * 255.0 + 0.5, 0.0, 255.0));
        }
    }
    return out;
}

// Rebuilds the custom cursors when the content scale or the images change, then sets the one ImGui
// wants if it differs from the last one set. Needs a live ImGui context and returns quietly
// without one.
void UpdateCursor(GLFWwindow* window) {
    CursorTable& t = Cursors();
    if (!t.enabled || !window || !ImGui::GetCurrentContext()) return;

    float xs = 1.0f, ys = 1.0f;
    glfwGetWindowContentScale(window, &xs, &ys);
    const int size = CursorSizeForScale(xs);
    if (size != t.size) {
        for (GLFWcursor*& c : t.custom) {
            if (c) glfwDestroyCursor(c);
            c = nullptr;
        }
        bool any = false;
        for (int i = 0; i < CursorSlotCount; ++i) {
            const CursorSlot& slot = t.slots[i];
            if (slot.pixels.empty() || slot.width <= 0 || slot.height <= 0) continue;
            const int h = CursorHeightFor(slot.width, slot.height, size);
            std::vector<uint8_t> pixels = ScaleCursorImage(slot, size, h);
            GLFWimage image{size, h, pixels.data()};
            // The hot spot is scaled with its image: x 10 in a 64-wide source becomes 5 at size
            // 32.
            const int hotX = int(size * slot.hotX / slot.width);
            const int hotY = int(h * slot.hotY / slot.height);
            // GLFW copies the pixels, so the local buffer may go at the end of the pass.
            t.custom[i] = glfwCreateCursor(&image, hotX, hotY);
            any = any || t.custom[i];
        }
        ImGuiIO& io = ImGui::GetIO();
        // With no usable image the cursor is handed back to ImGui's back end, and later calls
        // return at once until CustomCursorsChanged turns this on again.
        if (!any) {
            io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
            t.enabled = false;
            return;
        }
        // ImGui's GLFW back end must leave the cursor to us from now on.
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        t.size = size;
        // The previous cursor may just have been destroyed, so the next choice must be set even if
        // it looks unchanged.
        t.lastSet = nullptr;
        t.setOnce = false;
    }

    const ImGuiMouseCursor wanted = ImGui::GetMouseCursor();
    if (wanted == ImGuiMouseCursor_None) return;
    // A disabled cursor means the mouse is captured, so its shape is left alone.
    if (glfwGetInputMode(window, GLFW_CURSOR) == GLFW_CURSOR_DISABLED) return;

    GLFWcursor* chosen = nullptr;
    if (wanted >= 0 && wanted < CursorSlotCount && t.custom[wanted]) {
        chosen = t.custom[wanted];
    } else {
        // Without a custom image, four shapes fall back to a system cursor. The others use slot 0,
        // and if that is empty too, the null passed to GLFW selects its default arrow.
        int shape = 0;
        switch (wanted) {
        case ImGuiMouseCursor_TextInput: shape = GLFW_IBEAM_CURSOR; break;
        case ImGuiMouseCursor_ResizeNS: shape = GLFW_VRESIZE_CURSOR; break;
        case ImGuiMouseCursor_ResizeEW: shape = GLFW_HRESIZE_CURSOR; break;
        case ImGuiMouseCursor_Hand: shape = GLFW_HAND_CURSOR; break;
        default: break;
        }
        if (shape && wanted >= 0 && wanted < CursorSlotCount) {
            // Made on first use and kept until the window closes; a scale change remakes only the
            // custom ones.
            if (!t.standard[wanted]) t.standard[wanted] = glfwCreateStandardCursor(shape);
            chosen = t.standard[wanted];
        }
        if (!chosen) chosen = t.custom[0];
    }
    if (!t.setOnce || chosen != t.lastSet) {
        glfwSetCursor(window, chosen);
        t.lastSet = chosen;
        t.setOnce = true;
    }
}

}  // namespace Vorn::Window
