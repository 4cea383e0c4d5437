#pragma once
// Small services the games and the Studio share: the engine logo as an ImGui image, the phone
// layout decision, the screen's safe area, custom mouse-cursor images and closing a child pipe.
//
//   BrandLogo          the engine logo ("Brand/Vorn/logo.png"), loaded once, drawn at a width
//   IsPhoneLayout      VORN_FORM_FACTOR, else a shorter logical side below 500
//   SafeAreaInsets     VORN_SAFE_AREA_INSETS (left,top,right,bottom in window units) as a rectangle
//   SetCustomCursor    one of the nine cursor slots from an image file
//   CloseFile          pclose with the child's exit status
// Main thread only.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

struct GLFWwindow;
struct ImDrawList;
struct ImVec2;
struct Texture2D;

namespace Vorn::App {

class BrandLogo {
public:
    BrandLogo();
    ~BrandLogo();
    BrandLogo(const BrandLogo&) = delete;
    BrandLogo& operator=(const BrandLogo&) = delete;

    // Nothing when a logo is loaded, no OpenGL context is current or the file is absent. A file
    // that cannot be decoded throws (and the holder stays empty).
    void Load();
    // At `width`, keeping the aspect ratio; nothing without a logo.
    void Draw(ImDrawList* list, const ImVec2& topLeft, float width) const;
    const Texture2D* Texture() const { return logo_.get(); }

private:
    std::unique_ptr<Texture2D, void (*)(Texture2D*)> logo_;
};

}  // namespace Vorn::App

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
