#pragma once
// The engine logo ("Brand/Vorn/logo.png") as an ImGui image: loaded once, drawn at a width.
// It sits below the shell so that the Studio and the games reach it without the shell.
// Main thread only.
#include <memory>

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
    // At `width`, keeping the aspect ratio; nothing without a logo. The first draw makes the
    // mip chain (the current context's, as at Load).
    void Draw(ImDrawList* list, const ImVec2& topLeft, float width) const;
    const Texture2D* Texture() const { return logo_.get(); }

private:
    std::unique_ptr<Texture2D, void (*)(Texture2D*)> logo_;
};

}  // namespace Vorn::App
