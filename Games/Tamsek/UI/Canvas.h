#pragma once
// The kitchen game's interface kit: every screen draws on a Canvas that maps the fixed
// 1600 x 900 design space onto the window (letterboxed, or anchored and zoomed for compact and
// safe-area layouts), with theme colours copied from the active palette, the menu skin's
// nine-slice sprites and a family of drawn shapes. Text and controls are members too (Text.cpp,
// Controls.cpp, TextField.cpp).
//
//   Canvas(useWindow)        scale and offsets from ViewportOverride, View and SafeFrame
//   Theme                    colour slots and style flags of the active palette
//   SkinReady / Sprite       whether a skin sprite may be drawn now
//   FillConvexOrConcave      ear-clipping fill (the ImGui in use has no concave fill)
//   PathEllipse / FillEllipse ellipse paths (likewise missing)
//   Shutdown                 frees the skin and art textures at the session's end
//
// Positions and sizes are design units; colours are packed, red in the lowest byte. Process-wide
// state, main thread only, inside the ImGui frame.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "Games/Tamsek/Data/Art/InterfaceAssets.h"
#include "Games/Tamsek/Rendering/PixelPicture.h"

namespace Tamsek {
struct BrandArt;
struct Palette;
}

namespace Tamsek::UI {

constexpr float kDesignWidth = 1600, kDesignHeight = 900;

struct ThemeSlots {
    uint32_t Ink = IM_COL32(0x27, 0x39, 0x36, 255);
    uint32_t Border = IM_COL32(0x6F, 0x78, 0x6B, 255);
    uint32_t Paper = IM_COL32(0xFA, 0xF5, 0xE6, 255);
    uint32_t PanelFill = IM_COL32(0xFF, 0xFC, 0xF0, 255);
    uint32_t Accent = IM_COL32(0x25, 0x68, 0x5E, 255);
    uint32_t Alert = IM_COL32(0xBB, 0x53, 0x36, 255);
    uint32_t Highlight = IM_COL32(0xDE, 0xA7, 0x4B, 255);
    uint32_t Muted = IM_COL32(0xE0, 0xDA, 0xC7, 255);
    uint32_t HoverFill = IM_COL32(0xEF, 0xE1, 0xC5, 255);
    uint32_t PanelOutline = IM_COL32(0, 0, 0, 0);
    uint32_t Shadow = IM_COL32(0x19, 0x2C, 0x27, 0);
    uint32_t DimColour = IM_COL32(0x4A, 0x5C, 0x53, 255);
    // The in-play HUD and order tickets.
    uint32_t HudPanel = IM_COL32(0xFF, 0xFC, 0xF0, 0xF4);
    uint32_t HudText = IM_COL32(0x25, 0x68, 0x5E, 255);
    uint32_t HudHeart = IM_COL32(0xBB, 0x53, 0x36, 255);
    uint32_t HudHeartEmpty = IM_COL32(0xE0, 0xDA, 0xC7, 255);
    uint32_t TicketPaper = IM_COL32(0xFF, 0xFC, 0xF0, 0xFA);
    uint32_t TicketReady = IM_COL32(0xE6, 0xF3, 0xDA, 0xFC);
    uint32_t TicketText = IM_COL32(0x27, 0x39, 0x36, 255);
    uint32_t TicketHeader = IM_COL32(0x25, 0x68, 0x5E, 255);
    uint32_t TicketNote = IM_COL32(0xBB, 0x53, 0x36, 255);
    bool PixelStyle = false;
    bool SkinEnabled = false;
    bool PixelFont = false;
    bool PictureOutline = false;
    bool PixelPictures = false;
};
extern ThemeSlots Theme;
// The slots and flags of a palette.
ThemeSlots ThemeFromPalette(const Palette& palette);

extern PixelRect ViewportOverride;
extern PixelRect SafeFrame;  // used while both sides are above 0
extern bool Compact;
constexpr float CompactZoom = 1.45f;

// Set for hidden, scripted and frame-counted runs: the interface then animates by the fixed
// 1/60 s frame, not by Dear ImGui's wall-time frame time, so a run's frames do not depend on load.
extern bool FixedFrames;
// This frame's step for interface animations: the fixed 1/60 s when `fixed` (or without a Dear
// ImGui context), else Dear ImGui's frame time.
float FrameSeconds(bool fixed);
inline float FrameSeconds() { return FrameSeconds(FixedFrames); }
// The interface clock the blinking marks follow: Dear ImGui's time, or its frames / 60.
double FrameClock();

struct ViewRecord {
    uint8_t enabled = 0;
    float anchorX = 0, anchorY = 0;  // fractions of the design width and height
    float panX = 0, panY = 0;        // design units, compact layout only
    float zoom = 1;
};
extern ViewRecord View;

// Puts a kit global back when the scope ends, errors included.
template <typename T>
class Restore {
public:
    explicit Restore(T& slot) : slot_(slot), saved_(slot) {}
    Restore(T& slot, const T& value) : slot_(slot), saved_(slot) { slot_ = value; }
    ~Restore() { slot_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& slot_;
    T saved_;
};

// The screens' view: on, anchor and pan 0, zoom CompactZoom when compact else 1.
ViewRecord ScreenView();

// A skin sprite by name ("panel", "button", ... "wall"); never null (an empty record when unknown).
const SkinSprite& Sprite(const std::string& name);
// The sprite may be drawn: skins on, texture loaded and no cached picture being painted.
bool SkinReady(const SkinSprite& sprite);
// The Shadow colour with that alpha.
uint32_t WithAlpha(uint32_t alpha);
// A colour with its alpha byte replaced.
constexpr uint32_t Alpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

// The contrast ratio of two opaque colours by their relative luminance (1 to 21).
float ContrastRatio(uint32_t a, uint32_t b);
// Text needs 4.5:1 against what it stands on.
inline constexpr float kReadableContrast = 4.5f;
// The ink itself when it reads on the backing, else the ink moved toward black or white (the end
// that reads better) just far enough; its alpha is kept.
uint32_t Readable(uint32_t ink, uint32_t backing);

// Ear-clipping fill of a simple polygon in either winding (pixel points).
void FillConcave(ImDrawList* list, const ImVec2* points, int count, uint32_t colour);
// An ellipse path of the given pixel radii turned by rotation radians, closed by the caller's
// PathFillConvex or PathStroke.
void PathEllipse(ImDrawList* list, ImVec2 centre, float radiusX, float radiusY, float rotation, int segments);
void FillEllipse(ImDrawList* list, ImVec2 centre, float radiusX, float radiusY, uint32_t colour, float rotation = 0,
                 int segments = 0);

// At the session's end: art index emptied, skin textures freed, sprite records zeroed.
void Shutdown();

class Canvas {
public:
    float scale = 1;
    float offsetX = 0, offsetY = 0;
    ImDrawList* list = nullptr;

    explicit Canvas(bool useWindow);

    ImVec2 Map(float x, float y) const { return ImVec2(scale * x + offsetX, scale * y + offsetY); }
    float SkinPixel() const;  // screen pixels per pixel of the skin's grid
    float SkinTexel() const;  // screen pixels per texel of the skin's pictures

    // ---- shapes ----
    void FillRect(float x, float y, float w, float h, uint32_t colour, float rounding = 0) const;
    void StrokeRect(float x, float y, float w, float h, uint32_t colour, float rounding = 0, float thickness = 1) const;
    // A rounded rectangle for RoundRectPair: FillRect's arguments, or StrokeRect's with stroke set.
    struct RoundRect {
        float x, y, w, h;
        uint32_t colour;
        float rounding, thickness;
        bool stroke;
    };
    // Two of them one after the other (a face and its outline, a panel and its shadow), drawn as
    // FillRect and StrokeRect draw them.
    void RoundRectPair(const RoundRect& first, const RoundRect& second) const;
    void FillScreen(uint32_t colour) const;
    void Dim(uint32_t colour, float fade) const;
    void ClippedBackdrop(float x, float y, float w, float h) const;
    void Panel(float x, float y, float w, float h, uint32_t fill) const;
    void PixelPanel(float x, float y, float w, float h, uint32_t fill) const;
    void DrawSkinSprite(const SkinSprite& sprite, float x, float y, float w, float h, uint32_t tint) const;
    void DrawImage(uint32_t texture, float x, float y, float size) const;
    void DrawSprite(const SkinSprite& sprite, float x, float y, float size) const;
    void HangingSign(float x, float y, float w, float h, bool ropes) const;
    // The same with its ropes tied at ropeTop (design units) rather than above the screen.
    void HangingSign(float x, float y, float w, float h, bool ropes, float ropeTop) const;
    // What text drawn on a Panel of that fill, or on a HangingSign, stands on; and an ink made
    // readable there.
    uint32_t PanelBacking(uint32_t fill) const;
    uint32_t SignBacking() const;
    uint32_t SignInk(uint32_t ink) const { return Readable(ink, SignBacking()); }
    uint32_t PanelInk(uint32_t ink, uint32_t fill) const { return Readable(ink, PanelBacking(fill)); }
    // The same for text drawn straight on the full-page backdrop (Dim at full strength).
    uint32_t BackdropBacking() const;
    uint32_t BackdropInk(uint32_t ink) const { return Readable(ink, BackdropBacking()); }
    void Board(float x, float y, float w, float h) const;
    void WoodFrame(float x, float y, float w, float h, float thickness) const;
    void Slot(float x, float y, float w, float h, bool pinned) const;
    void Badge(float cx, float cy, uint32_t colour) const;
    void Shelf(float x, float y, float w) const;
    void Awning(float bottom) const;
    void HangingTag(float x, float y, float w, float h, bool selected, bool highlighted) const;
    void Chevron(float cx, float cy, float size, int direction, uint32_t colour) const;
    void CupIcon(float x, float y, float size, uint32_t colour) const;
    void ProgressBar(float x, float y, float w, float h, float fraction, uint32_t colour) const;
    void Star(float cx, float cy, float radius, uint32_t colour, float angle = 0) const;

    // ---- text (Text.cpp) ----
    // As given: not translated or prompted; embedded in Arabic.
    void Text(float x, float y, const std::string& text, float size, uint32_t colour, float wrap = 0,
              bool title = false) const;
    void CenteredText(float x, float y, float w, const std::string& text, float size, uint32_t colour,
                      bool title = false) const;
    // The same for a text already prompted and embedded, and its measure at that size.
    void CenteredShown(float x, float y, float w, const std::string& shown, ImVec2 measured, float size, uint32_t colour,
                       bool title) const;
    void CenteredTitle(float x, float y, float w, const std::string& text, float size, uint32_t colour) const;
    void LayoutText(float x, float y, float w, const std::string& text, float size, uint32_t colour) const;
    // A pill label; returns its width in design units (alpha <= 0 only measures).
    float Tag(float x, float y, const std::string& text, bool filled, float alpha = 1) const;

    // ---- controls (Controls.cpp, TextField.cpp) ----
    void MarkTarget(const std::string& id, float x, float y, float w, float h) const;
    bool Button(const std::string& id, float x, float y, float w, float h, bool selected) const;
    bool SelectButton(const std::string& id, float x, float y, float w, float h, bool selected, bool muted) const;
    bool SpriteButton(const std::string& id, float x, float y, float w, float h, bool selected) const;
    bool HitArea(const std::string& id, float x, float y, float w, float h, bool* highlighted = nullptr) const;
    int Stepper(const std::string& id, float x, float y, float w, float h, float prevX, float nextX, float arrowY,
                float arrowSize, bool enabled) const;
    bool InputField(const std::string& name, float x, float y, float w, std::string& text, const std::string& hint) const;

    // ---- pictures (Games/Tamsek/Rendering/PixelPicture.h) ----
    // The cached pixel image of a picture that draw(canvas, x, y, side) paints, centred on the
    // square at (x, y) with side size.
    template <class F>
    void PixelCanvas(const std::string& key, float x, float y, float size, F&& draw, bool art) const {
        PixelCanvasOn(*this, key, x, y, size, std::forward<F>(draw), art);
    }
    // A 48 x 48-unit pen picture, paint(PicturePen&), drawn directly or through the pixel cache
    // (defined in PicturePen.h).
    template <class F>
    void Picture(const std::string& key, float x, float y, float size, F&& paint) const;
    // The dish, food and vessel pictures of an id in the square at (x, y) with side size
    // (PicturePen.cpp).
    void Icon(float x, float y, const std::string& id, float size) const;
    void Food(float x, float y, const std::string& id, float size) const;
    void Vessel(float x, float y, const std::string& id, float size) const;

private:
    // One rectangle, or first and then second as one kept entry.
    void RoundRects(const RoundRect& first, const RoundRect* second = nullptr) const;
};

// The brand art's logo mark (image 0) or lockup (image 1) from (x, y), width wide and as tall as
// its aspect asks; nothing when the image is missing.
void DrawBrandLogo(const BrandArt& art, const Canvas& canvas, float x, float y, float width, int image);

}  // namespace Tamsek::UI
