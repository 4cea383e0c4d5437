/*
 * Presents frames through GLFW's buffer swap and keeps one process-wide record of the presentation
 * state, the vsync wish and a status line. Start gathers facts from the current GL context, has
 * RefusalReason turn them into a sentence and stores that as the status. The record stays inactive
 * throughout, so SetSwapInterval hands its value straight to GLFW.
 */
#include "Engine/Platform/Present.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cctype>
#include <cstring>

#include "Engine/Platform/Ascii.h"

namespace Vorn::Present {
namespace {

struct PresentState {
    bool active = false;
    bool vsync = true;
    bool tearingSupported = false;
    GLFWwindow* window = nullptr;
    int lastInterval = -1;
    std::string status = "OpenGL SwapBuffers (not started)";
};

PresentState& S() {
    static PresentState s;
    return s;
}

std::string Lower(std::string s) {
    return Vorn::Util::ToAsciiLower(s);
}

std::string GlString(GLenum name) {
    const GLubyte* s = glGetString(name);
    // glGetString returns null on failure, and a std::string must not be built from null.
    return s ? reinterpret_cast<const char*>(s) : "";
}

// The interop extension list comes from the WGL driver; GLX and EGL drivers carry none.
const char* InteropExtensions() { return nullptr; }

void Refuse(const std::string& reason) { S().status = "OpenGL SwapBuffers (" + reason + ")"; }

}  // namespace

bool IsIntelIntegrated(const std::string& vendor, const std::string& renderer) {
    const std::string v = Lower(vendor), r = Lower(renderer);
    const bool intel = v.find("intel") != std::string::npos || r.find("intel") != std::string::npos;
    return intel && r.find("arc") == std::string::npos;
}

bool HasExtension(const char* list, const char* name) {
    // With an empty name n would be 0 and the search could stay at the same spot forever.
    if (!list || !name || !*name) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startsWord = p == list || p[-1] == ' ';
        // The match covers n characters, so p[n] is at worst the list's terminator.
        const bool endsWord = p[n] == ' ' || p[n] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// The first obstacle found wins. `force` lifts only the Intel check, so a forced start can still
// be refused for multisampling or a missing extension.
std::string RefusalReason(const DriverFacts& f, bool force) {
    if (!f.haveWindow) return "no window";
    if (!force && IsIntelIntegrated(f.vendor, f.renderer))
        return "Intel integrated GPU; pass --present dxgi to force DXGI interop";
    if (f.sampleBuffers >= 1) return "the window's own framebuffer is multisampled";
    if (!HasExtension(f.extensions, "WGL_NV_DX_interop2")) return "the driver has no WGL_NV_DX_interop2";
    // Past this point the path needs Direct3D 11 and DXGI, which this platform does not have.
    return "the interop calls are missing";
}

bool Start(GLFWwindow* window, bool vsync, bool force) {
    PresentState& s = S();
    // Stored before any return, so the wish is remembered even when the start is refused.
    s.vsync = vsync;
    if (s.active) return true;
    s.window = window;
    DriverFacts facts;
    // The GL queries below need a current context; a null window short-circuits before GLFW is
    // asked.
    facts.haveWindow = window != nullptr && glfwGetCurrentContext() != nullptr;
    if (facts.haveWindow) {
        facts.vendor = GlString(GL_VENDOR);
        facts.renderer = GlString(GL_RENDERER);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &facts.sampleBuffers);
        facts.extensions = InteropExtensions();
    }
    Refuse(RefusalReason(facts, force));
    return false;
}

void Stop() {
    PresentState& s = S();
    s.active = false;
    s.tearingSupported = false;
}

void SetSwapInterval(int interval) {
    PresentState& s = S();
    // A negative interval counts as vsync on too.
    s.vsync = interval != 0;
    if (!s.active) {
        glfwSwapInterval(interval);
        s.lastInterval = interval;
    }
}

void SwapBuffers(GLFWwindow* window) {
    // The swap-chain path never becomes active here, so every frame takes the OpenGL path.
    glfwSwapBuffers(window);
}

const std::string& Status() { return S().status; }

bool Vsync() { return S().vsync; }

int LastSwapInterval() { return S().lastInterval; }

}  // namespace Vorn::Present
