/*
 * Loads fonts, menu sprites and pictures into process-wide stores that drawing code reads back by
 * name. Two function-local containers own the textures, while sprite records and ArtIndex::Find
 * hand out bare ids, so an id holds only until its texture is replaced or ReleaseInterfaceTextures
 * runs. Font files pass through AddFontFile into ImGui's atlas, and SelectFonts then picks the
 * active pair and sets the text layout's files. Skin records go from ParseMenuSkin through
 * SkinFileInFolder and CentreFill to SkinSlot. Loading and releasing textures need a current
 * OpenGL context.
 */
#include "Games/Tamsek/Data/Art/InterfaceAssets.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Platform/Util.h"
#include "Engine/Text/Fonts.h"
#include "Engine/Text/TextEngine.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"

namespace Tamsek {
namespace {

namespace fs = std::filesystem;

using TexturePtr = std::unique_ptr<Texture2D, void (*)(Texture2D*)>;

TexturePtr LoadTexture(const fs::path& path) { return TexturePtr(new Texture2D(path.string()), Vorn::Gl::DeleteTexture); }

// A filter of 0 leaves the texture's own filters alone and sets only the clamping. The 2D binding
// found on entry is put back, so callers can use this between their own draws.
void SetTextureModes(uint32_t texture, GLint filter) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (filter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// Whether the bytes are a font FreeType can open; ImGui's atlas build aborts on anything else.
bool IsFont(const void* bytes, size_t size) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    // FreeType reads the caller's bytes in place instead of copying them, so the face is closed
    // before this returns and the caller may then free the block.
    const bool ok =
        FT_New_Memory_Face(library, static_cast<const FT_Byte*>(bytes), static_cast<FT_Long>(size), 0, &face) == 0;
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

// A font file added to the atlas, or null when it cannot be read. The atlas owns the copy.
ImFont* AddFontFile(const fs::path& path, float size, const ImFontConfig& base) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // On Linux a stream can open a directory without an error, so the stream test alone is not
    // enough.
    if (!in || fs::is_directory(path, ec)) return nullptr;
    // Read in one go, straight into the block the atlas will own.
    const auto length = fs::file_size(path, ec);
    // ImGui takes the size as an int, so a longer file is refused before the narrowing cast below.
    if (ec || length == 0 || length > size_t(INT_MAX)) return nullptr;
    // The block comes from ImGui's allocator because the atlas frees it with the matching call.
    // Until AddFontFromMemoryTTF takes it, this function owns it and frees it on a failed read or
    // a file that is no font.
    void* data = ImGui::MemAlloc(size_t(length));
    if (!in.read(static_cast<char*>(data), std::streamsize(length)) || !IsFont(data, size_t(length))) {
        ImGui::MemFree(data);
        return nullptr;
    }
    ImFontConfig config = base;
    const std::string name = path.filename().string();
    std::snprintf(config.Name, sizeof(config.Name), "%s, %dpx", name.c_str(), static_cast<int>(size));
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(length), size, &config);
}

std::vector<TexturePtr>& SkinTextures() {
    static std::vector<TexturePtr> textures;
    return textures;
}

std::unordered_map<std::string, TexturePtr>& ArtTextures() {
    static std::unordered_map<std::string, TexturePtr> textures;
    return textures;
}

// Goes up once for each picture stored and once for each release. A caller that kept an id
// compares this number to learn that the id may be stale.
uint32_t artGeneration = 0;

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) || Vorn::Package::FindEntry(path) != nullptr;
}

}  // namespace

// The resolved path is written before the file is tried, so it names the wanted file even when the
// result is null. An empty name, which TAMSEK_PIXEL_FONT can give for one half, fails to open and
// also yields null.
ImFont* LoadPixelFont(const std::string& fileName, float sizePixels, std::string& resolvedPath) {
    ImFontConfig config;
    config.PixelSnapH = true;
    if (!Vorn::Util::GetEnvOr("TAMSEK_PIXEL_FONT", "").empty()) {
        resolvedPath = fileName;
        return AddFontFile(fileName, sizePixels, config);
    }
    const fs::path path = Vorn::Package::AssetPath(fs::path("Games/Tamsek/Fonts") / fileName);
    resolvedPath = path.string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    return AddFontFile(path, sizePixels, config);
}

void LoadFontsAndLocale() {
    // The catalogue and the font folder come before the context test, so a run without an
    // interface still has its texts.
    LanguageCatalogue::Load(Vorn::Package::AssetPath("Games/Tamsek/Locales/ar-EG.tsv").string());
    Vorn::Fonts::RegisterFolder(Vorn::Package::AssetPath("Fonts"));
    if (!ImGui::GetCurrentContext()) return;  // no interface: no fonts to add

    UI::InterfaceFonts& fonts = UI::Fonts();
    const ImFontConfig defaults;
    // The record outlives a session and a cleared atlas, so old pointers are dropped first; the
    // fallbacks below depend on null meaning not found.
    fonts.systemBody = nullptr;
    fonts.systemTitle = nullptr;
    if (auto regular = Vorn::Fonts::ResolveFont(Vorn::Fonts::Regular))
        fonts.systemBody = AddFontFile(*regular, 40, defaults);
    if (auto bold = Vorn::Fonts::ResolveFont(Vorn::Fonts::Bold)) fonts.systemTitle = AddFontFile(*bold, 88, defaults);
    if (!fonts.systemBody) {
        ImFontConfig builtIn;
        builtIn.SizePixels = 40;
        fonts.systemBody = ImGui::GetIO().Fonts->AddFontDefault(&builtIn);
    }
    // Without a bold face the title shares the body's font, at 40 px and not 88.
    if (!fonts.systemTitle) fonts.systemTitle = fonts.systemBody;

    const std::string variable = Vorn::Util::GetEnvOr("TAMSEK_PIXEL_FONT", "");
    std::string bodyName = "Jersey10-Regular.ttf", titleName = bodyName;
    if (!variable.empty()) {
        // Only the first semicolon splits. "a.ttf;b.ttf" gives body a.ttf and title b.ttf; "a.ttf"
        // serves both, since substr up to npos takes the whole string; ";b.ttf" leaves the body
        // name empty and sets only the title.
        const size_t semicolon = variable.find(';');
        bodyName = variable.substr(0, semicolon);
        titleName = semicolon == std::string::npos ? variable : variable.substr(semicolon + 1);
    }
    fonts.pixelBody = LoadPixelFont(bodyName, 40, fonts.pixelBodyPath);
    fonts.pixelTitle = LoadPixelFont(titleName, 88, fonts.pixelTitlePath);
    UI::SelectFonts(false);
}

namespace {

// The mean colour (alpha-weighted) of the texels between a nine-slice's borders, read back from
// the texture; white when there are none.
uint32_t CentreFill(uint32_t texture, const UI::SkinSprite& sprite) {
    if (sprite.width <= 0 || sprite.height <= 0) return 0xFFFFFFFFu;
    std::vector<uint8_t> texels(size_t(sprite.width) * size_t(sprite.height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The clamps keep at least one column and one row even when borders meet. A 64 wide sprite
    // with borders of 8 averages columns 8 to 55; a 3 wide one with borders of 2 averages column 2
    // alone.
    const int x0 = std::min(sprite.left, sprite.width - 1), x1 = std::max(x0 + 1, sprite.width - sprite.right);
    const int y0 = std::min(sprite.top, sprite.height - 1), y1 = std::max(y0 + 1, sprite.height - sprite.bottom);
    double sum[3] = {0, 0, 0}, weight = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &texels[(size_t(y) * size_t(sprite.width) + size_t(x)) * 4];
            // Clear texels often hold arbitrary colour, so they must not pull the mean. An opaque
            // red of 200 beside a fully clear 0 gives 200 / 1 = 200, not 100.
            const double a = p[3] / 255.0;
            for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
            weight += a;
        }
    if (weight <= 0) return 0xFFFFFFFFu;
    auto channel = [&](int c) { return uint32_t(std::lround(std::clamp(sum[c] / weight, 0.0, 255.0))); };
    return channel(0) | channel(1) << 8 | channel(2) << 16 | 0xFF000000u;
}

}  // namespace

void LoadMenuSkin(const fs::path& folder) {
    const fs::path base = Vorn::Package::AssetPath(folder);
    const auto text = Vorn::Package::ReadFileOptional(base / "menu.txt");
    if (!text) return;
    UI::MenuSkin& skin = UI::Skin();
    for (const UI::SkinRecord& record : UI::ParseMenuSkin(*text)) {
        const auto rel = UI::SkinFileInFolder(record.file);
        if (!rel || !IsFile(base / *rel)) continue;  // names that leave the folder count as missing
        TexturePtr texture = LoadTexture(base / *rel);
        SetTextureModes(texture->id, 0);
        UI::SkinSprite sprite{texture->id, texture->width,  texture->height, record.left,
                              record.top,  record.right,    record.bottom};
        sprite.fill = CentreFill(texture->id, sprite);
        // The texture is kept even when the record's name has no slot, and it stays until the
        // release. The sprite copied its id beforehand, because the move empties the local
        // pointer.
        SkinTextures().push_back(std::move(texture));
        if (UI::SkinSprite* slot = UI::SkinSlot(skin, record.name)) *slot = sprite;
    }
}

void LoadFolderTextures(const fs::path& folder) {
    const fs::path base = Vorn::Package::AssetPath(folder);
    for (const std::string& entry : Vorn::Package::ListFiles(base, false)) {
        const fs::path file(entry);
        const std::string name = file.filename().string();
        if (file.extension() != ".png" || name.empty() || name[0] == '.') continue;
        const std::string stem = file.stem().string();
        // The first underscore ends the prefix and later ones stay in the name:
        // "dish_ful_sandwich" becomes "dish:ful_sandwich". A stem without one has no key and is
        // skipped.
        const size_t underscore = stem.find('_');
        if (underscore == std::string::npos) continue;
        TexturePtr texture = LoadTexture(base / file);
        SetTextureModes(texture->id, GL_LINEAR);
        // Assigning over an existing key frees the earlier texture, so ids kept from before this
        // call may be dead; the generation below tells their holders.
        ArtTextures().insert_or_assign(stem.substr(0, underscore) + ":" + stem.substr(underscore + 1), std::move(texture));
        ++artGeneration;
    }
}

void ReleaseInterfaceTextures() {
    ArtTextures().clear();
    ++artGeneration;
    SkinTextures().clear();
    // Sprites hold plain ids, so without this Find would go on returning textures that were just
    // deleted.
    UI::Skin() = UI::MenuSkin{};
}

uint32_t ArtIndex::Generation() { return artGeneration; }

uint32_t ArtIndex::Find(const std::string& key) {
    const auto& textures = ArtTextures();
    auto it = textures.find(key);
    return it == textures.end() ? 0 : it->second->id;
}

uint32_t BlendColor(uint32_t a, uint32_t b, float t) {
    uint32_t out = a & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        const long c = std::lround(ca * (1 - t) + cb * t);
        // The clamp matters when t lies outside 0 to 1: from 0 to 255 at 1.5 the sum is 383, which
        // would spill into the next channel.
        out |= static_cast<uint32_t>(std::clamp(c, 0L, 255L)) << shift;
    }
    return out;
}

namespace UI {

InterfaceFonts& Fonts() {
    static InterfaceFonts fonts;
    return fonts;
}

// Body and title fall back to the system font separately, so one missing pixel file does not cost
// the other. Call it again after fonts are reloaded, since it copies pointers.
void SelectFonts(bool pixel) {
    InterfaceFonts& f = Fonts();
    f.body = pixel && f.pixelBody ? f.pixelBody : f.systemBody;
    f.title = pixel && f.pixelTitle ? f.pixelTitle : f.systemTitle;
    // The layout's own collection: the loaded pixel files, the body's first (an empty primary
    // file means no collection at all, so a lone title file moves up).
    std::vector<fs::path> files;
    if (pixel && f.pixelBody) files.emplace_back(f.pixelBodyPath);
    if (pixel && f.pixelTitle) files.emplace_back(f.pixelTitlePath);
    Vorn::Text::PrimaryFontFile = files.size() > 0 ? files[0] : fs::path();
    Vorn::Text::SecondaryFontFile = files.size() > 1 ? files[1] : fs::path();
}

std::vector<SkinRecord> ParseMenuSkin(const std::string& text) {
    std::vector<SkinRecord> records;
    std::istringstream in(text);
    SkinRecord r;
    while (in >> r.name >> r.file >> r.left >> r.top >> r.right >> r.bottom) records.push_back(r);
    return records;
}

SkinSprite* SkinSlot(MenuSkin& skin, const std::string& name) {
    for (size_t i = 0; i < kSkinSpriteNames.size(); ++i)
        if (name == kSkinSpriteNames[i]) return &skin.sprites[i];
    if (name.rfind("icon", 0) != 0) return nullptr;
    const long index = std::strtol(name.c_str() + 4, nullptr, 10);
    return index >= 0 && index < static_cast<long>(skin.icons.size()) ? &skin.icons[static_cast<size_t>(index)] : nullptr;
}

std::optional<fs::path> SkinFileInFolder(const std::string& file) {
    const fs::path rel(file);
    if (rel.empty() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    // The path is folded as text before the test, so a ".." in the middle is judged by where it
    // ends up: "sub/../panel.png" passes as "panel.png", while "sub/../../x.png" becomes
    // "../x.png" and is refused.
    const fs::path normal = rel.lexically_normal();
    if (normal.empty() || normal == "." || *normal.begin() == "..") return std::nullopt;
    return normal;
}

// Unlike SkinSlot, which returns a slot to be filled, this gives null for a slot with no texture,
// so a caller needs one test for both unknown and unloaded.
const SkinSprite* MenuSkin::Find(const std::string& name) const {
    for (size_t i = 0; i < kSkinSpriteNames.size(); ++i)
        if (name == kSkinSpriteNames[i]) return sprites[i].texture ? &sprites[i] : nullptr;
    // The title cards' icons live apart, by number: without this the title never shows them.
    if (name.rfind("icon", 0) != 0) return nullptr;
    const long index = std::strtol(name.c_str() + 4, nullptr, 10);
    if (index < 0 || index >= static_cast<long>(icons.size())) return nullptr;
    return icons[static_cast<size_t>(index)].texture ? &icons[static_cast<size_t>(index)] : nullptr;
}

MenuSkin& Skin() {
    static MenuSkin skin;
    return skin;
}

Rect& SafeArea() {
    static Rect area;
    return area;
}

DesignFit FitDesignSpace(float width, float height) {
    Rect area = SafeArea();
    // Written as a negation so that a NaN size also falls back to the whole window.
    if (!(area.width > 0 && area.height > 0)) area = Rect{0, 0, width, height};
    DesignFit fit;
    // The smaller ratio keeps the whole design visible, and the spare length is halved into
    // margins. A 1280 x 1024 window gives min(0.8, 1.14) = 0.8, so 720 rows are used and the
    // offset is (1024 - 720) / 2 = 152 down.
    fit.scale = std::min(area.width / 1600.0f, area.height / 900.0f);
    fit.offset = ImVec2((area.width - 1600.0f * fit.scale) / 2 + area.x, (area.height - 900.0f * fit.scale) / 2 + area.y);
    return fit;
}

std::optional<Rect>& FrameOverride() {
    static std::optional<Rect> frame;
    return frame;
}

std::optional<ScaledSurface>& SurfaceOverride() {
    static std::optional<ScaledSurface> surface;
    return surface;
}

}  // namespace UI
}  // namespace Tamsek
