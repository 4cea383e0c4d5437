#include "Games/Tamsek/Data/Art/BackEndWarmUp.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <array>
#include <cstdint>

#include "Games/Tamsek/Data/Art/ArtAtlas.h"

namespace Tamsek::ArtAtlas {
namespace {

// A picture's place with no area: two triangles that cover nothing.
void NoArea(ImDrawList* list, ImTextureID texture) { list->AddImage(texture, ImVec2(1, 1), ImVec2(1, 1)); }

}  // namespace

void WarmBackEnd() {
    static bool done = false;
    if (done || !ImGui::GetCurrentContext() || !ImGui::GetIO().BackendRendererUserData) return;
    done = true;

    // A bake's target: the pictures' shapes through the font atlas into a texture of its own.
    if (const uint32_t baked = Bake(1, [](ImDrawList* list, float) { NoArea(list, ImGui::GetIO().Fonts->TexID); }, true))
        glDeleteTextures(1, &baked);

    // The screen: baked pictures (square, nearest) and text and card pictures (linear), RGBA and
    // clamped, with sides of both kinds.
    struct Kind {
        int width, height;
        GLint filter;
    };
    constexpr std::array<Kind, 6> kKinds = {{{1, 1, GL_NEAREST},
                                             {3, 3, GL_NEAREST},
                                             {1, 1, GL_LINEAR},
                                             {3, 3, GL_LINEAR},
                                             {4, 3, GL_LINEAR},
                                             {3, 4, GL_LINEAR}}};
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    std::array<GLuint, kKinds.size()> textures{};
    glGenTextures(GLsizei(textures.size()), textures.data());
    // Opaque, so that only the triangles' lack of area keeps the target as it was.
    std::array<uint8_t, 4 * 4 * 4> white;
    white.fill(255);
    for (size_t i = 0; i < kKinds.size(); ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kKinds[i].width, kKinds[i].height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     white.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kKinds[i].filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kKinds[i].filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));

    const ImGuiIO& io = ImGui::GetIO();
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), io.DisplaySize);
    for (GLuint texture : textures) NoArea(&list, reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
    Submit(list, io.DisplaySize.x, io.DisplaySize.y, io.DisplayFramebufferScale.x, io.DisplayFramebufferScale.y);
    glDeleteTextures(GLsizei(textures.size()), textures.data());
}

}  // namespace Tamsek::ArtAtlas
