/*
 * Keeps the game's GL textures by name and draws the map's meshes with them. Init fills a
 * TextureTable, ParseMaterialName turns a material name into a texture key and surface settings on
 * a MapMesh, and WorldMap's two draw functions look the key up with Get and pass the settings on
 * as uniforms. A missing texture falls back to white instead of stopping the draw. Creating,
 * drawing and destroying textures all need a current GL context.
 */
#include "Games/Veyl/World/Textures.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Graphics/Texture2D.h"
#include "Games/Veyl/World/WorldMap.h"

namespace Veyl {

namespace {

// One row of the file table: the lookup key, the file inside the Textures folder and the wrapping.
// clampT has an effect only together with repeat, where it clamps the vertical axis alone.
struct FileTexture {
    const char* name;
    const char* file;
    bool repeat;
    bool clampT;
};

// The sky pictures repeat sideways but clamp vertically, so linear filtering does not blend their
// top edge with their bottom one. The key need not match the file name, as mart_interior shows.
// TexturesTest expects 33 loaded entries, so a row added here changes that count too.
constexpr FileTexture kFileTextures[] = {
    {"wallpaper", "tex_wallpaper.png", true, false},
    {"carpet", "tex_carpet.png", true, false},
    {"tv_news", "tex_tv_news.png", false, false},
    {"calendar", "tex_calendar.png", false, false},
    {"painting", "tex_painting.png", false, false},
    {"sky_day", "tex_sky_day.png", true, true},
    {"apt_glass", "tex_apt_glass.png", false, false},
    {"mart_glass", "tex_mart_glass.png", false, false},
    {"asphalt", "tex_asphalt.png", true, false},
    {"sidewalk", "tex_sidewalk.png", true, false},
    {"brick_wall", "tex_brick_wall.png", true, false},
    {"store_tile", "tex_store_tile.png", true, false},
    {"ceiling_mart", "tex_ceiling_mart.png", true, false},
    {"mart_wall", "tex_mart_wall.png", true, false},
    {"cinderblock", "tex_cinderblock.png", true, false},
    {"minimart_sign", "tex_minimart_sign.png", false, false},
    {"sky_overcast", "tex_sky_overcast.png", true, true},
    {"sky_night", "tex_sky_night.png", true, true},
    {"leaf_branch", "tex_leaf_branch.png", false, false},
    {"grass_tuft", "tex_grass_tuft.png", false, false},
    {"mart_poster", "tex_mart_poster.png", false, false},
    {"storm_drain", "tex_storm_drain.png", false, false},
    {"chainlink", "tex_chainlink.png", true, false},
    {"cooler_drinks", "tex_cooler_drinks.png", false, false},
    {"mart_interior", "tex_minimart_interior.png", false, false},
    {"bunker_concrete", "tex_bunker_concrete.png", true, false},
    {"alley_ground", "tex_alley_ground.png", true, false},
    {"steel_door", "tex_steel_door.png", false, false},
    {"tv_0419", "tex_tv_0419.png", false, false},
    {"tv_04xx", "tex_tv_04xx.png", false, false},
    {"tv_news_close", "tex_tv_news_close.png", false, false},
    {"code_19", "tex_code_19.png", false, false},
    {"wall_clock", "tex_wall_clock.png", false, false},
};

// Uploads a square RGBA image; texels must hold size * size * 4 bytes. The caller owns the
// returned id. Texture binding 0 is restored, but the unpack alignment stays at 1.
unsigned MakeTexture(int size, const std::string& texels, bool repeat) {
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // There is only one level, so the texture stays complete even if a mipmap filter is set on it
    // later.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

// The driver's anisotropy limit; 0 (no extension) and 1 both mean none.
float MaxAnisotropy() { return Vorn::Gl::QueryCaps().maxAnisotropy; }

// The leading number of a tag's two characters, as std::stof reads it.
float TagNumber(const std::string& digits) {
    const char* start = digits.c_str();
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    // Nothing was converted. Text after a number is accepted: "5x" gives 5, while "xx" ends up
    // here.
    if (end == start) throw std::invalid_argument("invalid stof argument");
    return value;
}

}  // namespace

// Computes the alpha from the distance to the centre; the colour is constant, so only the alpha
// shapes the blob.
std::string BlobTexels(int kind) {
    std::string texels(64 * 64 * 4, '\0');
    for (int j = 0; j < 64; ++j) {
        for (int i = 0; i < 64; ++i) {
            // Samples at texel centres over -1 to 1: i = 0 gives -0.984375 and i = 32 gives
            // 0.015625, so no texel lies exactly on the centre.
            const double u = ((i + 0.5) / 64.0) * 2 - 1, v = ((j + 0.5) / 64.0) * 2 - 1;
            const double r = std::sqrt(u * u + v * v);
            // Towards the corners r passes 1, and the clamp keeps the base of the fractional
            // powers below from going negative, which would give NaN.
            const double k = std::clamp(1 - r, 0.0, 1.0);
            unsigned char* p = reinterpret_cast<unsigned char*>(&texels[(static_cast<size_t>(j) * 64 + i) * 4]);
            if (kind == 0) {
                p[0] = p[1] = p[2] = 255;
                // A wide falloff plus a narrow bright core. Near the centre the sum approaches
                // 1.55, so it must be clamped before it is scaled to a byte.
                p[3] = static_cast<unsigned char>(
                    255 * std::clamp(0.65 * std::pow(k, 2.2) + 0.9 * std::exp(-8.5 * r * r), 0.0, 1.0));
            } else {
                p[0] = 10;
                p[1] = 12;
                p[2] = 14;
                // Needs no clamp: k is at most 1, so the value stays below 148.
                p[3] = static_cast<unsigned char>(255 * 0.58 * std::pow(k, 1.85));
            }
        }
    }
    return texels;
}

// Only stores the folder. Until Init or Load has run, Get returns 0 for every name.
TextureTable::TextureTable(std::filesystem::path folder) : folder_(std::move(folder)) {}

// Only the generated ids are deleted by hand; the loaded textures go through the deleter held in
// their pointers.
TextureTable::~TextureTable() {
    for (auto& [name, id] : generated_) glDeleteTextures(1, &id);
}

// May be called again: the generated textures are deleted and rebuilt, and file textures are
// replaced one at a time. A file that fails on a later call leaves the texture loaded earlier
// under its name in place.
void TextureTable::Init(const std::filesystem::path& gameFolder) {
    folder_ = gameFolder / "Textures";
    for (auto& [name, id] : generated_) glDeleteTextures(1, &id);
    generated_.clear();
    generated_["white"] = MakeTexture(1, std::string(4, '\xff'), true);
    generated_["halo"] = MakeTexture(64, BlobTexels(0), false);
    generated_["shadow"] = MakeTexture(64, BlobTexels(1), false);
    // Passing false for propagate lets the remaining files load after one has failed.
    for (const FileTexture& t : kFileTextures) Load(t.name, t.file, t.repeat, false, t.clampT);
}

void TextureTable::Load(const std::string& name, const std::string& file, bool repeat, bool propagate, bool clampT) {
    try {
        // Owned from the start, so an exception further down still releases the texture.
        std::unique_ptr<Texture2D, void (*)(Texture2D*)> texture(
            new Texture2D((folder_ / file).string(), GL_RGBA, Vorn::Gl::QueryCaps().maxTextureSize),
            Vorn::Gl::DeleteTexture);
        glBindTexture(GL_TEXTURE_2D, texture->id);
        // The mipmap filter set next needs these levels; without them the texture would be
        // incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (MaxAnisotropy() > 1.0f)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(MaxAnisotropy(), 4.0f));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        // With repeat and clampT both set, as for sky_day, S repeats and T clamps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat && !clampT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Replacing a name deletes its former texture, so ids taken from Get before this must not
        // be kept. The pointer type has no default constructor, which rules out operator[] here.
        loaded_.insert_or_assign(name, std::move(texture));
    } catch (const std::exception& e) {
        // Nothing has been stored yet at this point, so an earlier texture of the same name
        // survives a failure.
        if (propagate) throw;
        std::fprintf(stderr, "[veyl] Texture load warning (%s): %s\n", file.c_str(), e.what());
    }
}

// The order is that of a hash map, so it is not the table's order. fn must not load textures into
// this table, since that can invalidate the iteration.
void TextureTable::ForEachLoaded(const std::function<void(const std::string&, unsigned)>& fn) const {
    for (const auto& [name, texture] : loaded_) fn(name, texture->id);
}

// Files come before generated textures, so a file loaded as "halo" hides the generated one. A miss
// is not reported; a caller can detect it by comparing the result with Get("white").
unsigned TextureTable::Get(const std::string& name) const {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second->id;
    if (auto it = generated_.find(name); it != generated_.end()) return it->second;
    if (auto it = generated_.find("white"); it != generated_.end()) return it->second;
    return 0;
}

// Works on whatever is bound to GL_TEXTURE_2D and leaves it bound. With a driver limit of 8, level
// 1 sets anisotropy 4 and level 2 sets 8.
void ApplyTextureFiltering(int level) {
    // Needed at level 0 as well, since its nearest filter also picks among mipmaps.
    glGenerateMipmap(GL_TEXTURE_2D);
    const float maximum = MaxAnisotropy();
    if (level > 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (maximum > 1.0f)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(maximum, level == 1 ? 4.0f : 16.0f));
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Takes back the anisotropy an earlier, higher level may have left on the texture.
        if (maximum > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    }
}

// For "m_brick__a50_wet#3" the "#3" and "m_" are dropped, the key becomes "brick", alpha 0.5 and
// wet true, and castShadow ends false. Fields without a tag keep their value, so the mesh should
// arrive with its defaults and with its colour already set.
void ParseMaterialName(const std::string& materialName, MapMesh& mesh) {
    std::string name = materialName.substr(0, materialName.find('#'));
    if (name.rfind("m_", 0) == 0) name.erase(0, 2);
    std::string tags;
    // The first double underscore ends the key, so single ones may be part of it, as in
    // "floor_tile__u_sky".
    if (const size_t cut = name.find("__"); cut != std::string::npos) {
        tags = name.substr(cut + 2);
        name.erase(cut);
    }
    // A name with no key, such as "#7", leaves the mesh's present key alone.
    if (!name.empty()) mesh.textureKey = name;
    size_t start = 0;
    // The last token sets end to the length and start one past it, which ends the loop. Empty tags
    // make one pass with an empty token.
    while (start <= tags.size()) {
        size_t end = tags.find('_', start);
        if (end == std::string::npos) end = tags.size();
        const std::string tok = tags.substr(start, end - start);
        start = end + 1;
        if (tok.empty()) continue;
        // Only the first character after the letter must be a digit, which is enough for TagNumber
        // never to throw on these tags. The em and ao tags have no such check.
        const bool digit = tok.size() == 3 && tok[1] >= '0' && tok[1] <= '9';
        // Tags apply from left to right, so a repeated one overrides the earlier, and unknown ones
        // are ignored. Most numbers are hundredths, but b counts tenths: b15 is 1.5. The em tag
        // scales the mesh's colour, so it reads mesh.color at this moment.
        if (tok == "wet") mesh.wet = true;
        else if (tok == "nc") mesh.castShadow = false;
        else if (tok == "u") mesh.unlit = true;
        else if (tok == "sky") mesh.sky = true;
        else if (tok == "vi") mesh.voidOff = true;
        else if (tok == "vm") mesh.voidMask = true;
        else if (tok == "st") mesh.staticMode = true;
        else if (digit && tok[0] == 'a') mesh.alpha = TagNumber(tok.substr(1)) * 0.01f;
        else if (digit && tok[0] == 'c') mesh.alphaCutoff = TagNumber(tok.substr(1)) * 0.01f;
        else if (digit && tok[0] == 's') mesh.spec = TagNumber(tok.substr(1)) * 0.01f;
        else if (digit && tok[0] == 'b') mesh.bump = TagNumber(tok.substr(1)) * 0.1f;
        else if (tok.size() == 4 && tok.rfind("em", 0) == 0) mesh.emissive = TagNumber(tok.substr(2)) * 0.01f * mesh.color;
        else if (tok.size() == 4 && tok.rfind("ao", 0) == 0) mesh.aoBottom = TagNumber(tok.substr(2)) * 0.01f;
    }
    // Runs after all tags so that their order does not matter. Cutout meshes, which have only an
    // alphaCutoff, keep their shadow.
    if (mesh.unlit || mesh.alpha < 0.99f) mesh.castShadow = false;
}

namespace {

// Shared by the colour and shadow passes, so a hidden mesh casts no shadow either. The voidSolid
// and voidClimax kinds replace each other when climax changes.
bool KindShown(MapMeshKind kind, bool hideLayer2020, bool climax) {
    if (kind == MapMeshKind::layer2020) return !hideLayer2020;
    if (kind == MapMeshKind::voidSolid) return !climax;
    if (kind == MapMeshKind::voidClimax) return climax;
    return true;
}

}  // namespace

// Meant to be called once per value of transparentPass: each visible mesh belongs to exactly one
// of the two. Meshes are drawn in list order without sorting, and blending and depth state are
// left to the caller.
void WorldMap::Draw(ShaderProgram& shader, const TextureTable& textures, bool transparentPass, bool setVoidMode,
                    bool hideLayer2020, bool climax, bool soundstageSky) const {
    const glm::mat4 identity(1.0f);
    shader.SetMat4("uModel", &identity[0][0]);
    shader.SetInt("uUvMode", 0);
    shader.SetVec2("uUvScale", 1.0f, 1.0f);
    for (const MapMesh& m : meshes) {
        if (!m.gpu || !KindShown(m.kind, hideLayer2020, climax)) continue;
        // Glass kinds count as transparent even at alpha 1.
        const bool transparent = m.alpha < 0.99f || m.kind == MapMeshKind::glass || m.kind == MapMeshKind::glassSolid;
        if (transparent != transparentPass) continue;
        // voidOff wins when both void tags are present. Without setVoidMode the uniform keeps its
        // previous value.
        if (setVoidMode) shader.SetInt("uVoidEnable", m.voidOff ? 0 : m.voidMask ? 2 : 1);
        shader.SetVec3("uColor", &m.color[0]);
        shader.SetVec3("uEmissive", &m.emissive[0]);
        shader.SetFloat("uAlpha", m.alpha);
        shader.SetFloat("uAlphaCutoff", m.alphaCutoff);
        // Swaps any sky_ picture for sky_soundstage. That name is not in kFileTextures, so it has
        // to be loaded separately or Get falls back.
        const bool soundstage = soundstageSky && m.textureKey.size() >= 4 && m.textureKey.rfind("sky_", 0) == 0;
        // The first match wins: a mesh tagged both u and sky gets 2, not 1.
        shader.SetFloat("uUnlit", soundstage ? 3.0f : m.sky ? 2.0f : m.unlit ? 1.0f : 0.0f);
        // The sign carries the climax state, and 0 means the mesh is not in static mode.
        shader.SetFloat("uStaticMode", m.staticMode ? (climax ? 1.0f : -1.0f) : 0.0f);
        shader.SetInt("uReceiveShadow", !(m.unlit || m.staticMode));
        shader.SetFloat("uAoBottom", m.aoBottom);
        shader.SetFloat("uAoTop", 1.0f);
        shader.SetInt("uWet", m.wet);
        shader.SetFloat("uSpec", m.spec);
        shader.SetFloat("uShininess", 16.0f);
        shader.SetFloat("uBump", m.bump);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures.Get(soundstage ? "sky_soundstage" : m.textureKey));
        if (m.gpu->indexCount > 0) {
            glBindVertexArray(m.gpu->vao);
            glDrawElements(GL_TRIANGLES, m.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        }
    }
    glBindVertexArray(0);
    // Reset so that later draws with this program do not inherit the last mesh's static or wet
    // state. The other uniforms keep that mesh's values.
    shader.SetFloat("uStaticMode", 0.0f);
    shader.SetInt("uWet", 0);
}

void WorldMap::DrawShadowCasters(ShaderProgram& shader, const TextureTable& textures, bool hideLayer2020,
                                 bool climax) const {
    const glm::mat4 identity(1.0f);
    // Clears the skinning switches, which a character drawn earlier with the same program could
    // have left on.
    shader.SetInt("uIsSkin", 0);
    shader.SetInt("uHasBones", 0);
    shader.SetMat4("model", &identity[0][0]);
    for (const MapMesh& m : meshes) {
        if (!m.gpu || !m.castShadow || !KindShown(m.kind, hideLayer2020, climax)) continue;
        shader.SetFloat("uAlphaCutoff", m.alphaCutoff);
        // Only cutouts need their picture, to leave holes in the shadow; other casters skip the
        // texture binding.
        shader.SetInt("useTexture", m.alphaCutoff > 0.0f);
        if (m.alphaCutoff > 0.0f) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures.Get(m.textureKey));
        }
        glBindVertexArray(m.gpu->vao);
        glDrawElements(GL_TRIANGLES, m.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
}

}  // namespace Veyl
