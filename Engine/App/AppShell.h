#pragma once
// Small services the games and the Studio share: the engine logo as an ImGui image, the phone
// layout decision, the screen's safe area, custom mouse-cursor images and closing a child pipe.
//
//   BrandLogo          the engine logo (Engine/Graphics/BrandLogo.h, kept low so the Studio reaches it)
//   IsPhoneLayout      VORN_FORM_FACTOR, else a shorter logical side below 500
//   SafeAreaInsets     VORN_SAFE_AREA_INSETS (left,top,right,bottom in window units) as a rectangle
//   SetCustomCursor    one of the nine cursor slots from an image file
//   CloseFile          closes an OpenPipe stream with the child's exit status
// Main thread only.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Graphics/BrandLogo.h"

struct GLFWwindow;

namespace Vorn::Window {

struct SafeArea {
    float x = 0, y = 0, width = 0, height = 0;  // framebuffer pixels from the top left
};

bool IsPhoneLayout(GLFWwindow* window);
SafeArea SafeAreaInsets(GLFWwindow* window);
bool SetCustomCursor(int slot, const std::string& imagePath, float hotX, float hotY);

// The decisions without a window, for a given variable text (nullopt: unset).
bool PhoneLayoutFor(const std::string& formFactor, int framebufferWidth, int framebufferHeight, float scaleX,
                    float scaleY);
SafeArea SafeAreaFor(const std::optional<std::string>& insets, int framebufferWidth, int framebufferHeight,
                     int windowWidth, int windowHeight);

}  // namespace Vorn::Window

namespace Vorn::Util {
// The child's exit status, or -1 for no stream (or a child that did not exit normally).
int CloseFile(std::FILE* pipe);
}  // namespace Vorn::Util
