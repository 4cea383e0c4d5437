/*
 * Builds two fixed sets of scene colours, interface colours and post-processing settings, and
 * loads the logos and the window icon. The sets are made on the first lookup and then shared as
 * constants, and an art style id is turned into an index into that list. Art loading is separate
 * from the palettes: it fills a struct the caller owns and creates textures, so it needs a current
 * OpenGL context. It also switches stb_image's global flip setting while the icon is decoded.
 */
#include "Games/Tamsek/Data/Art/Palettes.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <stb_image.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ImageLimits.h"

namespace Tamsek {
namespace {

namespace fs = std::filesystem;

// Maps 0..255 to 0..1 without clamping: 255 gives 1.0 and 192 about 0.753. The ints become floats
// before the division, so nothing is truncated.
glm::vec3 Bytes(int r, int g, int b) { return glm::vec3(r, g, b) / 255.0f; }

// The alpha defaults to opaque. Arguments are not masked, so red, green and blue must stay within
// 0..255 or their bits reach the next channel. Pack(39, 57, 54) is 0xFF363927.
constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

Palette Classic() {
    Palette p;
    p.id = "classic";
    p.name = "Classic";
    p.floorA = {0.77f, 0.79f, 0.68f};
    p.floorB = {0.84f, 0.82f, 0.70f};
    p.floorJoint = {0.7392f, 0.7216f, 0.616f};
    p.background = {0.82f, 0.85f, 0.77f};
    p.kitchen1 = {0.65f, 0.35f, 0.25f};
    p.kitchen2 = {0.95f, 0.85f, 0.66f};
    p.kitchen3 = {0.85f, 0.66f, 0.34f};
    p.kitchen4 = {0.95f, 0.94f, 0.90f};
    p.kitchen5 = {0.72f, 0.68f, 0.56f};
    p.kitchen6 = {0.874f, 0.782f, 0.6072f};
    p.trim = {0.32f, 0.42f, 0.34f};
    p.detail = {0.72f, 0.75f, 0.80f};
    p.figure = {0.13f, 0.17f, 0.16f};
    p.wall1 = {0.31f, 0.34f, 0.32f};
    p.wall2 = {0.72f, 0.70f, 0.60f};
    p.wall3 = {0.83f, 0.79f, 0.65f};
    p.wall4 = {0.68f, 0.66f, 0.56f};
    p.street1 = {0.66f, 0.64f, 0.56f};
    p.street2 = {0.56f, 0.54f, 0.47f};
    p.floorJointWidth = 0.018f;

    p.text = Pack(39, 57, 54);
    p.secondInk = Pack(111, 120, 107);
    p.light = Pack(250, 245, 230);
    p.panel = Pack(255, 252, 240);
    p.accent = Pack(37, 104, 94);
    p.warmAccent = Pack(187, 83, 54);
    p.gold = Pack(222, 167, 75);
    p.pale = Pack(224, 218, 199);
    p.buttonFace = Pack(239, 225, 197);
    p.wood = 0;
    p.hudPanel = Pack(255, 252, 240, 244);
    p.hud1 = Pack(37, 104, 94);
    p.hud2 = Pack(187, 83, 54);
    p.hud3 = Pack(224, 218, 199);
    p.shadowInk = Pack(25, 44, 39, 0);
    p.backdrop = Pack(74, 92, 83);
    p.gain1 = Pack(255, 252, 240, 250);
    p.gain2 = Pack(230, 243, 218, 252);
    p.ticket1 = Pack(39, 57, 54);
    p.ticket2 = Pack(37, 104, 94);
    p.ticket3 = Pack(187, 83, 54);
    return p;
}

Palette Warm() {
    Palette p;
    p.id = "warm";
    p.name = "Warm pixel";
    p.floorA = Bytes(192, 122, 94);
    p.floorB = Bytes(204, 132, 102);
    p.floorJoint = Bytes(230, 178, 146);
    p.background = Bytes(98, 80, 66);
    p.kitchen1 = Bytes(176, 98, 72);
    p.kitchen2 = Bytes(236, 220, 192);
    p.kitchen3 = Bytes(120, 128, 138);
    p.kitchen4 = Bytes(178, 184, 190);
    p.kitchen5 = Bytes(160, 96, 74);
    p.kitchen6 = Bytes(178, 110, 84);
    p.trim = Bytes(132, 122, 118);
    p.detail = Bytes(196, 200, 204);
    p.figure = Bytes(120, 126, 132);
    p.wall1 = Bytes(92, 84, 82);
    p.wall2 = Bytes(168, 156, 144);
    p.wall3 = Bytes(204, 188, 164);
    p.wall4 = Bytes(118, 108, 100);
    p.street1 = Bytes(158, 146, 136);
    p.street2 = Bytes(118, 108, 100);
    p.floorJointWidth = 0.055f;
    p.sunTint = {1.04f, 0.99f, 0.92f};
    p.ambient = {1.03f, 0.98f, 0.93f};
    p.toonShading = true;
    p.kitchenDetail = true;

    p.text = Pack(58, 40, 28);
    p.secondInk = Pack(118, 94, 72);
    p.light = Pack(226, 212, 186);
    p.panel = Pack(241, 230, 204);
    p.accent = Pack(52, 138, 130);
    p.warmAccent = Pack(176, 76, 58);
    p.gold = Pack(214, 158, 70);
    p.pale = Pack(196, 168, 130);
    p.buttonFace = Pack(230, 207, 166);
    p.wood = Pack(86, 60, 44);
    p.hudPanel = Pack(224, 182, 132);
    p.hud1 = Pack(58, 40, 28);
    p.hud2 = Pack(64, 168, 160);
    p.hud3 = Pack(130, 102, 76);
    p.shadowInk = Pack(44, 28, 20, 0);
    p.backdrop = Pack(104, 72, 50);
    p.gain1 = Pack(100, 126, 142);
    p.gain2 = Pack(74, 140, 130);
    p.ticket1 = Pack(244, 242, 236);
    p.ticket2 = Pack(226, 234, 236);
    p.ticket3 = Pack(250, 210, 160);
    p.pixelPanels = true;
    p.pixelPictures = true;
    p.pixelFont = true;
    p.menuSkin = true;

    p.post.pixelRows = 420;
    p.post.outline = 0.18f;
    p.post.depthOutline = 0.9f;
    p.post.depthEdge = 0.0025f;
    p.post.outlineColor = Bytes(64, 46, 40);
    p.post.warmth = 0.12f;
    p.post.saturation = 0;
    // The row count must match the list: with fewer entries the remaining rows would be zero and
    // the loop below would add them as black.
    static const int colours[32][3] = {
        {46, 38, 34},    {69, 58, 50},    {95, 65, 56},    {81, 77, 80},    {101, 91, 88},   {125, 73, 57},
        {153, 64, 56},   {132, 104, 77},  {176, 112, 80},  {196, 122, 90},  {215, 138, 104}, {194, 96, 95},
        {160, 133, 121}, {181, 162, 147}, {212, 183, 151}, {217, 175, 135}, {225, 202, 168}, {238, 224, 185},
        {246, 238, 214}, {116, 117, 105}, {129, 131, 132}, {170, 172, 170}, {209, 215, 215}, {62, 100, 61},
        {86, 134, 78},   {128, 166, 98},  {40, 110, 104},  {64, 164, 157},  {98, 121, 137},  {147, 166, 176},
        {209, 159, 91},  {52, 62, 84},
    };
    for (const auto& c : colours) p.post.palette.push_back(Bytes(c[0], c[1], c[2]));
    p.post.paletteMix = 0.25f;
    return p;
}

// The pointer takes the texture as soon as it is made, so it is deleted through DeleteTexture on
// whichever path lets go of it.
std::unique_ptr<Texture2D, void (*)(Texture2D*)> LoadLogo(const fs::path& path) {
    std::unique_ptr<Texture2D, void (*)(Texture2D*)> texture(new Texture2D(path.string(), GL_RGBA, 0),
                                                              Vorn::Gl::DeleteTexture);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The mip chain is made on the first draw (DrawBrandLogo).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return texture;
}

}  // namespace

// Returns a copy. Either condition is enough, but the other settings do not count: a palette with
// just an outline or warmth set still gives nothing.
std::optional<Vorn::Post::PostEffects> Palette::PostEffects() const {
    if (post.pixelRows > 0 || !post.palette.empty()) return post;
    return std::nullopt;
}

// Built on the first call and kept until the program ends, so the reference stays valid. The order
// here fixes the indexes that IndexOf returns.
const std::vector<Palette>& Palettes::All() {
    static const std::vector<Palette> all{Classic(), Warm()};
    return all;
}

// The match is exact and case-sensitive: "Classic" is not found, so the second loop returns warm's
// index, 1. The final 0 is reached just when the list has no warm entry.
int Palettes::IndexOf(const std::string& id) {
    const auto& all = All();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].id == id) return static_cast<int>(i);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].id == "warm") return static_cast<int>(i);
    return 0;
}

// The logos are replaced before the icon is read, so an icon failure throws with the new logos
// already in art.
void LoadBrandArt(BrandArt& art, const fs::path& gameFolder, GLFWwindow* window) {
    art.engineLogo.Load();
    // Both new logos exist before the old ones go, so a failed load keeps the previous pair.
    auto mark = LoadLogo(gameFolder / "Brand/logo-mark.png");
    auto lockup = LoadLogo(gameFolder / "Brand/logo-lockup.png");
    art.logoMark = std::move(mark);
    art.logoLockup = std::move(lockup);

    const fs::path icon = Vorn::Package::AssetPath(gameFolder / "Brand/app-icon.png");
    std::ifstream in(icon, std::ios::binary);
    // A file that cannot be opened gives an empty string and ends in the same exception as a
    // picture that does not decode.
    const std::string bytes = in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
                                 : std::string();
    stbi_uc* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
    // These checks come before any decoding. stb_image takes the length as an int, so INT_MAX
    // guards the cast below, and an empty refusal means the size the picture declares is accepted.
    if (!bytes.empty() && bytes.size() <= INT_MAX &&
        Vorn::Textures::DeclaredSizeRefusal(reinterpret_cast<const stbi_uc*>(bytes.data()), bytes.size()).empty()) {
        // GLFW wants the top row first; texture loading flips, so the flip goes back on afterwards.
        stbi_set_flip_vertically_on_load(0);
        // The 4 asks for RGBA whatever the file holds, which is the layout GLFWimage needs;
        // channels receives the file's own count.
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                       &width, &height, &channels, 4);
        stbi_set_flip_vertically_on_load(1);
    }
    if (!pixels) throw std::runtime_error("Cannot load Pim & Posy app icon: " + icon.string());
    // With neither a window nor a current context, the icon is decoded and checked but not set.
    if (!window) window = glfwGetCurrentContext();
    if (window) {
        const GLFWimage image{width, height, pixels};
        // GLFW copies the pixels during this call, so they can be freed right after it.
        glfwSetWindowIcon(window, 1, &image);
    }
    stbi_image_free(pixels);
}

}  // namespace Tamsek
