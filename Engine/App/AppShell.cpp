/*
 * Decides the phone layout and the safe area, loads cursor pictures and closes child pipes. Each
 * layout question is split in two: one function reads the window and an environment variable, and
 * a second works out the answer from plain values alone, so it can be tested without a window.
 * Cursor pictures end up in the shared slot table, and CustomCursorsChanged is called once a slot
 * is complete.
 */
#include "Engine/App/AppShell.h"
#include "Engine/Platform/Process.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ImageLimits.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Platform/Util.h"
#include "Engine/Platform/Window.h"

namespace Vorn::Window {

bool PhoneLayoutFor(const std::string& formFactor, int fbw, int fbh, float scaleX, float scaleY) {
    if (formFactor == "phone") return true;
    if (formFactor == "tablet" || formFactor == "desktop") return false;
    // The floor of 0.5 keeps a zero or tiny scale from blowing up the size: 400 pixels at scale
    // 0.1 count as 800, not 4000.
    const float w = fbw / std::max(0.5f, scaleX), h = fbh / std::max(0.5f, scaleY);
    return w > 0 && h > 0 && std::min(w, h) < 500;
}

SafeArea SafeAreaFor(const std::optional<std::string>& insets, int fbw, int fbh, int ww, int wh) {
    // Factor from window units to framebuffer pixels: 1600 over 800 gives 2, so an inset of 10
    // becomes 20.
    const float fx = ww < 1 ? 1.0f : float(fbw) / ww, fy = wh < 1 ? 1.0f : float(fbh) / wh;
    float v[4] = {0, 0, 0, 0};
    if (insets) {
        const char* s = insets->c_str();
        float read[4];
        int count = 0;
        for (; count < 4; ++count) {
            char* end = nullptr;
            read[count] = std::strtof(s, &end);
            if (end == s) break;
            s = end;
            if (count < 3) {
                if (*s != ',') break;
                ++s;
            }
        }
        // All four numbers or none: "10,20,10" breaks out with count at 2 and changes nothing,
        // while text after the fourth number is ignored.
        if (count == 4)
            for (int i = 0; i < 4; ++i) v[i] = std::max(0.0f, read[i]);
    }
    SafeArea a;
    a.x = v[0] * fx;
    a.y = v[1] * fy;
    a.width = std::max(1.0f, fbw - a.x - v[2] * fx);
    a.height = std::max(1.0f, fbh - a.y - v[3] * fy);
    return a;
}

bool IsPhoneLayout(GLFWwindow* window) {
    int fbw = 0, fbh = 0;
    float sx = 1, sy = 1;
    // Without a window the sizes stay 0, which PhoneLayoutFor answers with false unless the
    // variable says phone.
    if (window) {
        Vorn::Window::FramebufferSize(window, fbw, fbh);
        glfwGetWindowContentScale(window, &sx, &sy);
    }
    return PhoneLayoutFor(Util::GetEnvOr("VORN_FORM_FACTOR", ""), fbw, fbh, sx, sy);
}

SafeArea SafeAreaInsets(GLFWwindow* window) {
    int fbw = 0, fbh = 0, ww = 0, wh = 0;
    if (window) {
        Vorn::Window::FramebufferSize(window, fbw, fbh);
        Vorn::Window::WindowSize(window, ww, wh);
    }
    return SafeAreaFor(Util::GetEnv("VORN_SAFE_AREA_INSETS"), fbw, fbh, ww, wh);
}

bool SetCustomCursor(int slot, const std::string& imagePath, float hotX, float hotY) {
    if (slot < 0 || slot >= CursorSlotCount) return false;
    // A cursor is a few dozen pixels a side: the picture is read whole under a cap first.
    std::string bytes;
    if (Vorn::Util::ReadWholeFileCapped(imagePath, 16u << 20, bytes) != Vorn::Util::CappedRead::Read) return false;
    if (!Vorn::Textures::DeclaredSizeRefusal(reinterpret_cast<const stbi_uc*>(bytes.data()), bytes.size()).empty())
        return false;
    int w = 0, h = 0, channels = 0;
    // The flip flag is global to stb_image: off here so that the top row comes first, then back to
    // 1 before the failure return.
    stbi_set_flip_vertically_on_load(0);
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h,
                                            &channels, 4);
    stbi_set_flip_vertically_on_load(1);
    if (!pixels) return false;
    CursorSlot& s = CursorSlots()[slot];
    s.pixels.assign(pixels, pixels + size_t(w) * h * 4);
    stbi_image_free(pixels);
    s.width = w;
    s.height = h;
    s.hotX = hotX;
    s.hotY = hotY;
    CustomCursorsChanged();
    return true;
}

}  // namespace Vorn::Window

namespace Vorn::Util {

int CloseFile(std::FILE* pipe) {
    return ClosePipe(pipe);
}

}  // namespace Vorn::Util
