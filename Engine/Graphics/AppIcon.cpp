/*
 * Decodes the packaged icon to four-channel pixels and hands them to GLFW, returning quietly on
 * failure.
 */
#include "Engine/Graphics/AppIcon.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <stb_image.h>

#include <climits>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ImageLimits.h"

namespace Vorn::Window {

void SetAppIcon(GLFWwindow* window) {
    const std::filesystem::path file = Vorn::Package::AssetPath("Brand/Vorn/app-icon.png");
    // GLFW takes icons top row first; textures want the flip, so it goes back on afterwards.
    stbi_set_flip_vertically_on_load(0);
    std::string bytes;
    stbi_uc* pixels = nullptr;
    int width = 0, height = 0, comp = 0;
    // The checks run left to right, so the size test sees only bytes that were read, and the cast
    // to int below cannot overflow.
    if (Vorn::Package::ReadFile(file, bytes) && bytes.size() <= INT_MAX &&
        Vorn::Textures::DeclaredSizeRefusal(reinterpret_cast<const stbi_uc*>(bytes.data()), bytes.size()).empty())
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                       &width, &height, &comp, 4);
    // Runs before the early return, so a failed load also leaves the flip on.
    stbi_set_flip_vertically_on_load(1);
    if (!pixels) return;
    if (window) {
        GLFWimage image{width, height, pixels};
        glfwSetWindowIcon(window, 1, &image);
    }
    // GLFW copies the pixels during the call above, so they can go now.
    stbi_image_free(pixels);
}

}  // namespace Vorn::Window
