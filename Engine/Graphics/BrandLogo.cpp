/*
 * Holds the logo as a texture and draws it into an ImGui draw list. Load creates the texture and
 * sets its filtering; Draw derives the height from the width and adds one quad.
 */
#include "Engine/Graphics/BrandLogo.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cstdint>
#include <filesystem>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/Texture2D.h"

namespace Vorn::App {

// The deleter is a function pointer, which unique_ptr cannot supply by default, so it is named
// even for an empty holder.
BrandLogo::BrandLogo() : logo_(nullptr, Gl::DeleteTexture) {}
BrandLogo::~BrandLogo() = default;

void BrandLogo::Load() {
    if (logo_ || !glfwGetCurrentContext()) return;
    const std::filesystem::path path = Package::AssetPath("Brand/Vorn/logo.png");
    if (!Package::Exists(path)) return;
    logo_.reset(new Texture2D(path.string(), GL_RGBA, 0));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, logo_->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The mip chain is made on the first draw.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void BrandLogo::Draw(ImDrawList* list, const ImVec2& p, float width) const {
    // The width test also guards the division below.
    if (!logo_ || !list || logo_->width <= 0) return;
    Gl::MakeMipmapsOnce(*logo_);
    const float height = width * float(logo_->height) / float(logo_->width);
    const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(logo_->id));
    // Changing the texture can start a new draw command, so it is skipped when the list already
    // uses this one.
    const bool push = list->_CmdHeader.TextureId != id;
    if (push) list->PushTextureID(id);
    // Six indices and four vertices make one quad; PrimRectUV writes into this space without
    // reserving any itself.
    list->PrimReserve(6, 4);
    // The texture holds the image bottom row first.
    list->PrimRectUV(p, ImVec2(p.x + width, p.y + height), ImVec2(0, 1), ImVec2(1, 0), IM_COL32_WHITE);
    if (push) list->PopTextureID();
}

}  // namespace Vorn::App
