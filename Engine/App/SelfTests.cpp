/*
 * Runs the engine's regression groups one after another and, separately, a test that switches a
 * live window between its display modes. Failures travel as exceptions: Check and ExpectThrows
 * throw a std::runtime_error with the message, and nothing here catches it, so the first failure
 * ends the run. After each group the GL error flag is read as well, which fails a group whose own
 * checks passed. The display test changes the real window and puts back the settings it found once
 * its checks have passed.
 */
#include "Engine/App/SelfTest.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "Engine/App/SelfTestGroups.h"
#include "Engine/Platform/Window.h"

namespace Vorn::Tests {

void Check(bool condition, const char* message) {
    if (!condition) throw std::runtime_error(message);
}

// Only exceptions derived from std::exception count as the expected failure; anything else passes
// through to the caller.
void ExpectThrows(const std::function<void()>& action, const std::string& message) {
    try {
        action();
    } catch (const std::exception&) {
        return;
    }
    // This stands outside the try block, as the handler above would otherwise swallow it and
    // report success.
    throw std::runtime_error(message);
}

namespace {

struct WindowFacts {
    int width = 0, height = 0;
    bool decorated = false;
    bool onMonitor = false;
};

// Pending events are handled first, so that the size and attributes read afterwards reflect a
// change that was just applied.
WindowFacts Facts(GLFWwindow* handle) {
    glfwPollEvents();
    WindowFacts f;
    glfwGetWindowSize(handle, &f.width, &f.height);
    f.decorated = glfwGetWindowAttrib(handle, GLFW_DECORATED) == GLFW_TRUE;
    // GLFW reports a monitor only for a window in exclusive fullscreen; a borderless window that
    // merely covers the desktop gives null.
    f.onMonitor = glfwGetWindowMonitor(handle) != nullptr;
    return f;
}

// The record is taken by value, so the caller's copy keeps its mode and size while all other
// settings carry over.
Settings::DisplaySettings Windowed(Settings::DisplaySettings record, int width, int height) {
    record.mode = 0;
    record.width = width;
    record.height = height;
    return record;
}

}  // namespace

void DisplayTransitionTest(Window::Window& window) {
    GLFWwindow* handle = window.handle;
    const bool wasVisible = glfwGetWindowAttrib(handle, GLFW_VISIBLE) == GLFW_TRUE;
    if (wasVisible) glfwHideWindow(handle);
    Settings::DisplaySettings remembered = window.display;
    // The mode is taken from the window's actual state. The size is read from the window only when
    // it is windowed: in borderless mode that would be the desktop's size, and the stored windowed
    // size would be lost.
    remembered.mode = window.borderless ? 1 : 0;
    if (!window.borderless) glfwGetWindowSize(handle, &remembered.width, &remembered.height);

    Settings::DisplaySettings wanted = Windowed(remembered, 960, 540);
    window.ApplyDisplay(wanted);
    WindowFacts f = Facts(handle);
    Check(f.width == 960 && f.height == 540 && f.decorated,
          "Windowed resolution setting did not resize the actual decorated window");

    wanted = remembered;
    wanted.mode = 1;
    window.ApplyDisplay(wanted);
    f = Facts(handle);
    const GLFWvidmode* mode = glfwGetVideoMode(window.CurrentMonitor());
    // The video mode can be null, so it is tested before its size is used.
    Check(mode && f.width == mode->width && f.height == mode->height && !f.decorated,
          "Borderless mode must match the current desktop and remove decoration");
    Check(!f.onMonitor, "Borderless must not switch the monitor to exclusive fullscreen");

    // The same request as the first one, but now coming from borderless, so size and border both
    // have to be brought back.
    wanted = Windowed(remembered, 960, 540);
    window.ApplyDisplay(wanted);
    f = Facts(handle);
    Check(f.width == 960 && f.height == 540 && f.decorated,
          "Returning to windowed mode must restore the requested resolution and border");

    window.ApplyDisplay(remembered);
    glfwPollEvents();
    if (wasVisible) glfwShowWindow(handle);
    std::printf("Display: live windowed/borderless/resolution transitions passed.\n");
    std::fflush(stdout);
}

}  // namespace Vorn::Tests

// The groups run in the order of the table. A failure leaves by exception, so a normal return
// gives 0.
int RunEngineTests(GLFWwindow* window) {
    using namespace Vorn::Tests;
    struct Group {
        const char* name;
        std::function<void()> run;
    };
    const Group groups[] = {
        {"Unicode logical storage, Arabic shaping, bidi, wrapping and glyph texture", UnicodeTextGroup},
        {"inline input glyph dimensions, wrapping and Arabic bidi", InlineGlyphGroup},
        {"held keys ignore OS repeat and focus reset clears them", [window] { HeldKeysGroup(window); }},
        {"frame time clamp", FrameTimeClampGroup},
        {"parallel, boundary, inside, behind and zero-direction ray cases", RayGroup},
        {"texture conversion, unpack alignment, nearest sampling and destruction", TextureGroup},
        {"shader diagnostics, program link and GL resource destruction", ShaderGroup},
        {"postprocess quantization, resizing and native-resolution bypass", PostProcessGroup},
        {"portable byte order, shader profiles and OS services", PortabilityGroup},
    };
    for (const Group& group : groups) {
        group.run();
        // GL keeps an error flag until it is read, so one query here finds an error raised
        // anywhere in the group and names the group in the message.
        if (glGetError() != GL_NO_ERROR) throw std::runtime_error(std::string(group.name) + ": OpenGL error");
        std::printf("PASS: %s\n", group.name);
        // Flushed per group, so the lines already earned are visible even if the next group
        // crashes.
        std::fflush(stdout);
    }
    std::printf("All %d engine regression groups passed.\n", static_cast<int>(std::size(groups)));
    std::fflush(stdout);
    return 0;
}
