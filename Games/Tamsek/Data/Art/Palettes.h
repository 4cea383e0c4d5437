#pragma once
// The kitchen game's two looks and its brand art.
//
//   Palettes::All       "classic" (index 0) and "warm" (index 1, "Warm pixel", the default)
//   Palettes::IndexOf   the index of an art style id; anything but "classic" is warm
//   Palette::PostEffects the frame's post-processing override, when the palette has one
//   LoadBrandArt        the engine logo, the game's logo mark and lockup, and the window icon
//
// Scene colours are RGB from 0 to 1; interface colours are packed, red in the lowest byte.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Graphics/BrandLogo.h"
#include "Engine/Graphics/PostEffects.h"
#include "Engine/Graphics/Texture2D.h"

struct GLFWwindow;

namespace Tamsek {

struct Palette {
    std::string id, name;

    // Scene
    glm::vec3 floorA, floorB, floorJoint, background;
    glm::vec3 kitchen1, kitchen2, kitchen3, kitchen4, kitchen5, kitchen6;
    glm::vec3 trim, detail, figure;
    glm::vec3 wall1, wall2, wall3, wall4;
    glm::vec3 street1, street2;
    float floorJointWidth = 0;
    glm::vec3 sunTint{1, 1, 1}, ambient{1, 1, 1};
    bool toonShading = false;
    bool kitchenDetail = false;

    // Interface
    uint32_t text = 0, secondInk = 0, light = 0, panel = 0, accent = 0, warmAccent = 0, gold = 0, pale = 0;
    uint32_t buttonFace = 0, wood = 0, hudPanel = 0, hud1 = 0, hud2 = 0, hud3 = 0;
    uint32_t shadowInk = 0;  // its alpha is set per use
    uint32_t backdrop = 0, gain1 = 0, gain2 = 0, ticket1 = 0, ticket2 = 0, ticket3 = 0;
    bool pixelPanels = false;
    bool outlinedPictures = false;
    bool pixelPictures = false;
    bool pixelFont = false;
    bool menuSkin = false;

    Vorn::Post::PostEffects post;
    // post when its grid or its colour list is set, else nothing.
    std::optional<Vorn::Post::PostEffects> PostEffects() const;
};

namespace Palettes {
const std::vector<Palette>& All();
int IndexOf(const std::string& id);
}  // namespace Palettes

// Textures the session owns; a new load replaces and frees the previous ones.
struct BrandArt {
    Vorn::App::BrandLogo engineLogo;
    std::unique_ptr<Texture2D, void (*)(Texture2D*)> logoMark{nullptr, Vorn::Gl::DeleteTexture};
    std::unique_ptr<Texture2D, void (*)(Texture2D*)> logoLockup{nullptr, Vorn::Gl::DeleteTexture};
};

// gameFolder is relative to the asset root unless absolute. The icon must be a loose file.
// Throws "Cannot load texture: ..." for a logo and "Cannot load Pim & Posy app icon: <path>".
// window null: the current context's window.
void LoadBrandArt(BrandArt& art, const std::filesystem::path& gameFolder, GLFWwindow* window = nullptr);

}  // namespace Tamsek
