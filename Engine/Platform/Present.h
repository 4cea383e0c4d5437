#pragma once
// How frames reach the screen. The interop swap-chain path of the original platform does not exist
// here: Start always ends on the OpenGL path with the reason in Status, and every frame is shown by
// glfwSwapBuffers.
//
//   Start / Stop         set up or release the swap-chain path (status says what happened)
//   SetSwapInterval      the wanted vsync; passed to GLFW while the GL path presents
//   SwapBuffers          presents one frame
//   Status               one line for "[present] " at start-up
//   RefusalReason        why the swap-chain path cannot start, from what the driver reports
#include <string>

struct GLFWwindow;

namespace Vorn::Present {

bool Start(GLFWwindow* window, bool vsync, bool force);
void Stop();
void SetSwapInterval(int interval);
void SwapBuffers(GLFWwindow* window);
const std::string& Status();

// The remembered vsync wish (interval not 0) and the interval last handed to GLFW (-1: none yet).
bool Vsync();
int LastSwapInterval();

// True for an Intel integrated GPU: "intel" in the vendor or renderer, "arc" not in the renderer
// (both in any case).
bool IsIntelIntegrated(const std::string& vendor, const std::string& renderer);
// True when `list` holds `name` as a whole space-separated word.
bool HasExtension(const char* list, const char* name);

struct DriverFacts {
    bool haveWindow = false;        // a window with a current context
    std::string vendor, renderer;   // GL_VENDOR, GL_RENDERER
    int sampleBuffers = 0;          // GL_SAMPLE_BUFFERS of the window's framebuffer
    const char* extensions = nullptr;  // the interop extension list; null when the driver has none
};
// The reason the swap-chain path is refused, empty when nothing refuses it.
std::string RefusalReason(const DriverFacts& facts, bool force);

}  // namespace Vorn::Present
