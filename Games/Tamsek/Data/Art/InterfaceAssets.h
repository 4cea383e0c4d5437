#pragma once
// The kitchen game's interface assets, loaded while its session is built (only while the
// Dear ImGui context exists):
//
//   LoadFontsAndLocale     the Arabic catalogue and the system and pixel fonts (throws the
//                          catalogue's error)
//   LoadPixelFont          one pixel font: TAMSEK_PIXEL_FONT paths as given, else
//                          Games/Tamsek/Fonts/<name> when that file exists
//   LoadMenuSkin           nine-slice sprites named by the skin folder's "menu.txt"
//   LoadFolderTextures     picture files <prefix>_<name>.png as art index keys "<prefix>:<name>"
//   ReleaseInterfaceTextures  frees the skin and picture textures (session end)
//   ArtIndex::Find         a picture's texture, 0 when none
//   BlendColor             a per-channel blend of two packed colours (alpha from the first)
//   UI::FitDesignSpace     the 1600 x 900 design space fitted into the safe area or the window
//   UI::ScopedOverride     restores a drawing-surface override when a pass ends, errors included
//
// Packed colours hold red in the lowest byte, then green, blue and alpha (ImGui's layout).
// Process-wide state, main thread only.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

namespace Tamsek {

void LoadFontsAndLocale();
ImFont* LoadPixelFont(const std::string& fileName, float sizePixels, std::string& resolvedPath);
void LoadMenuSkin(const std::filesystem::path& folder);
void LoadFolderTextures(const std::filesystem::path& folder);
// Frees the skin and picture textures and empties the art index and every sprite record (the
// OpenGL context must be current).
void ReleaseInterfaceTextures();

namespace ArtIndex {
uint32_t Find(const std::string& key);
// Counts the changes to the index (loads and releases), so a kept look-up knows when to redo it.
uint32_t Generation();
}

uint32_t BlendColor(uint32_t a, uint32_t b, float t);

namespace UI {

struct InterfaceFonts {
    ImFont* systemBody = nullptr;   // 40 px
    ImFont* systemTitle = nullptr;  // 88 px
    ImFont* pixelBody = nullptr;    // 40 px, may be absent
    ImFont* pixelTitle = nullptr;   // 88 px, may be absent
    ImFont* body = nullptr;         // what the menus draw with
    ImFont* title = nullptr;
    std::string pixelBodyPath, pixelTitlePath;  // as LoadPixelFont resolved them
};
InterfaceFonts& Fonts();
// Pixel fonts (each only when loaded) with their files handed to the text layout, or the system
// fonts with the layout's font files cleared.
void SelectFonts(bool pixel);

struct SkinSprite {
    uint32_t texture = 0;  // 0: not loaded
    int width = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // nine-slice borders in image pixels
    uint32_t fill = 0xFFFFFFFFu;  // the mean colour of the centre slice, what text drawn on it stands on
};
inline constexpr std::array<const char*, 10> kSkinSpriteNames = {
    "panel", "button", "button_primary", "tab", "tab_active", "sign", "note", "board", "pin", "wall"};
struct MenuSkin {
    std::array<SkinSprite, 10> sprites;  // in kSkinSpriteNames order
    std::array<SkinSprite, 12> icons;
    const SkinSprite* Find(const std::string& name) const;
};
MenuSkin& Skin();

// One record of "menu.txt": name, file and four borders. Reading stops at the first field that
// cannot be read; a partly read record is dropped.
struct SkinRecord {
    std::string name, file;
    int left = 0, top = 0, right = 0, bottom = 0;
};
std::vector<SkinRecord> ParseMenuSkin(const std::string& text);
// The slot a record name fills: a named sprite, or icon 0 to 11 ("icon" and a decimal number);
// null for any other name.
SkinSprite* SkinSlot(MenuSkin& skin, const std::string& name);
// A record's file name relative to the skin folder, or nothing when it is absolute or climbs out.
std::optional<std::filesystem::path> SkinFileInFolder(const std::string& file);

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};
// A pixel rectangle; active (for the override) while its width is above 0.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};
// The screen's safe area, stored by the session each frame (framebuffer pixels from the top left).
Rect& SafeArea();

struct DesignFit {
    float scale = 1;
    ImVec2 offset{0, 0};
};
DesignFit FitDesignSpace(float width, float height);

// The menus' drawing-surface overrides.
struct ScaledSurface {
    Rect frame;
    float scale = 1;
    ImVec2 origin{0, 0};
};
std::optional<Rect>& FrameOverride();
std::optional<ScaledSurface>& SurfaceOverride();

// Sets an override for the lifetime of the guard and puts back the one it found.
template <typename T>
class ScopedOverride {
public:
    ScopedOverride(std::optional<T>& slot, const T& value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~ScopedOverride() { slot_ = saved_; }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    std::optional<T>& slot_;
    std::optional<T> saved_;
};

}  // namespace UI
}  // namespace Tamsek
