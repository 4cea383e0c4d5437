/*
 * Fits a fixed design-sized layout into the window and draws the interface's pieces into an ImGui
 * draw list. A Canvas works out one scale and offset when it is built, from the override, the safe
 * frame or the display, so those globals and View must be set beforehand. Its methods take design
 * units and turn them into pixels on the way to the list. Panels, signs, boards and notes use a
 * skin sprite when SkinReady allows it, and otherwise fall back to shapes coloured largely from
 * Theme. The backing methods repeat that choice, so that Readable can test ink against the surface
 * really drawn.
 */
#include "Games/Tamsek/UI/Canvas.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "Engine/Platform/DrawCache.h"
#include "Games/Tamsek/Data/Art/ArtAtlas.h"
#include "Games/Tamsek/Data/Art/Palettes.h"

namespace Tamsek::UI {

ThemeSlots Theme;
PixelRect ViewportOverride;
PixelRect SafeFrame;
bool Compact = false;
bool FixedFrames = false;
ViewRecord View;

// Gives a steady sixtieth of a second when fixed is set, and also when there is no ImGui context
// to ask.
float FrameSeconds(bool fixed) {
    const bool wallStep = !fixed && ImGui::GetCurrentContext();
    return wallStep ? ImGui::GetIO().DeltaTime : 1.0f / 60.0f;
}

// Seconds for animations. With FixedFrames the time follows the frame count, so frame 120 is at
// 2.0 however long the frames took; without a context it stays at 0.
double FrameClock() {
    if (!ImGui::GetCurrentContext()) return 0;
    return FixedFrames ? ImGui::GetFrameCount() / 60.0 : ImGui::GetTime();
}

namespace {

constexpr uint32_t kWhite = IM_COL32(255, 255, 255, 255);

// Takes 0xRRGGBB and repacks it in ImGui's channel order: 0xD69E64 becomes red 214, green 158,
// blue 100.
constexpr uint32_t Rgb(uint32_t hex, uint32_t alpha = 255) {
    return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

// Without a context the design size stands in, which makes a plain canvas come out at scale 1.
ImVec2 DisplaySize() {
    return ImGui::GetCurrentContext() ? ImGui::GetIO().DisplaySize : ImVec2(kDesignWidth, kDesignHeight);
}

bool OverrideActive() { return ViewportOverride.width > 0; }

// The window area a full-screen fill covers: the override when active, else the whole display.
ImVec4 ScreenArea() {
    // The result holds left, top, right and bottom, not a size: an override at x 100 with width
    // 800 ends at z = 900.
    if (OverrideActive())
        return ImVec4(ViewportOverride.x, ViewportOverride.y, ViewportOverride.x + ViewportOverride.width,
                      ViewportOverride.y + ViewportOverride.height);
    const ImVec2 d = DisplaySize();
    return ImVec4(0, 0, d.x, d.y);
}

// AddImage switches the list's texture only when it differs and switches back afterwards.
void Quad(ImDrawList* list, uint32_t texture, ImVec2 a, ImVec2 b, ImVec2 uvA, ImVec2 uvB, uint32_t tint) {
    // Drops empty and inverted quads. DrawSkinSprite relies on this when a border or the middle
    // has no size.
    if (b.x - a.x <= 0 || b.y - a.y <= 0) return;
    list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), a, b, uvA, uvB, tint);
}

// Twice the signed area of the triangle: (0,0), (1,0), (0,1) gives 1, and swapping the last two
// gives -1.
float Cross(ImVec2 o, ImVec2 a, ImVec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Works for either winding. A zero counts as neither sign, so a point on an edge is inside.
bool InTriangle(ImVec2 p, ImVec2 a, ImVec2 b, ImVec2 c) {
    const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

}  // namespace

// Hands the palette's colours and switches out by role. Nothing changes on screen until the result
// is assigned to Theme.
ThemeSlots ThemeFromPalette(const Palette& p) {
    ThemeSlots t;
    t.Ink = p.text;
    t.Border = p.secondInk;
    t.Paper = p.light;
    t.PanelFill = p.panel;
    t.Accent = p.accent;
    t.Alert = p.warmAccent;
    t.Highlight = p.gold;
    t.Muted = p.pale;
    t.HoverFill = p.buttonFace;
    t.PanelOutline = p.wood;
    t.Shadow = p.shadowInk;
    t.DimColour = p.backdrop;
    t.HudPanel = p.hudPanel;
    t.HudText = p.hud1;
    t.HudHeart = p.hud2;
    t.HudHeartEmpty = p.hud3;
    t.TicketPaper = p.gain1;
    t.TicketReady = p.gain2;
    t.TicketText = p.ticket1;
    t.TicketHeader = p.ticket2;
    t.TicketNote = p.ticket3;
    t.PixelStyle = p.pixelPanels;
    t.SkinEnabled = p.menuSkin;
    t.PixelFont = p.pixelFont;
    t.PictureOutline = p.outlinedPictures;
    t.PixelPictures = p.pixelPictures;
    return t;
}

ViewRecord ScreenView() {
    ViewRecord v;
    v.enabled = 1;
    v.zoom = Compact ? CompactZoom : 1.0f;
    return v;
}

// An unknown name gives a shared empty sprite instead of null, so callers can bind the reference
// first and test it with SkinReady.
const SkinSprite& Sprite(const std::string& name) {
    static const SkinSprite none;
    const SkinSprite* s = Skin().Find(name);
    return s ? *s : none;
}

// Also false while the art atlas is baking, so during a bake the pieces that ask here take their
// unskinned form.
bool SkinReady(const SkinSprite& sprite) { return Theme.SkinEnabled && sprite.texture != 0 && !ArtAtlas::Baking(); }

uint32_t WithAlpha(uint32_t alpha) { return Alpha(Theme.Shadow, alpha); }

// Fills an outline that may bend inwards by cutting off ears: corners whose triangle holds no
// other point. The points are pixels in order around the outline, in either direction.
void FillConcave(ImDrawList* list, const ImVec2* points, int count, uint32_t colour) {
    if (count < 3 || (colour & IM_COL32_A_MASK) == 0) return;
    std::vector<int> index(static_cast<size_t>(count));
    float area = 0;
    for (int i = 0; i < count; ++i) {
        index[size_t(i)] = i;
        const ImVec2 a = points[i], b = points[(i + 1) % count];
        // The shoelace sum. Only its sign is used, to learn the direction of the outline, so it is
        // not halved.
        area += a.x * b.y - b.x * a.y;
    }
    const float winding = area >= 0 ? 1.0f : -1.0f;
    // The texture's white pixel lets plain triangles go into the list without a texture change.
    const ImVec2 uv = list->_Data->TexUvWhitePixel;
    std::vector<ImVec2> triangles;
    triangles.reserve(size_t(count) * 3);
    // Each pass removes a corner or leaves the loop, so a 10-point star needs at most 7 passes;
    // the limit of 100 is a backstop.
    int guard = count * count;
    while (index.size() > 3 && guard-- > 0) {
        const int n = int(index.size());
        bool clipped = false;
        for (int i = 0; i < n; ++i) {
            const ImVec2 a = points[index[size_t((i + n - 1) % n)]], b = points[index[size_t(i)]],
                         c = points[index[size_t((i + 1) % n)]];
            if (Cross(a, b, c) * winding <= 0) continue;  // reflex or flat corner
            bool inside = false;
            for (int j = 0; j < n && !inside; ++j) {
                const int k = index[size_t(j)];
                // The ear's own corners lie on its edges, which InTriangle counts as inside, so
                // without this skip no ear would ever be found.
                if (k == index[size_t((i + n - 1) % n)] || k == index[size_t(i)] || k == index[size_t((i + 1) % n)])
                    continue;
                inside = InTriangle(points[k], a, b, c);
            }
            if (inside) continue;
            triangles.insert(triangles.end(), {a, b, c});
            // Removing the corner makes its two neighbours adjacent. The scan must then restart,
            // because n and the positions after i no longer hold.
            index.erase(index.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate polygon: what is left is dropped
    }
    if (index.size() == 3) triangles.insert(triangles.end(), {points[index[0]], points[index[1]], points[index[2]]});
    if (triangles.empty()) return;
    const int vertices = int(triangles.size());
    // Vertices are not shared, so there are as many indices as vertices: 10 points give 8
    // triangles and 24 of each. The reservation must match exactly what the loop writes.
    list->PrimReserve(vertices, vertices);
    for (const ImVec2& p : triangles) {
        // The index is written before the vertex, because PrimWriteVtx moves _VtxCurrentIdx on.
        list->_IdxWritePtr[0] = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
        list->_IdxWritePtr++;
        list->PrimWriteVtx(p, uv, colour);
    }
}

// Adds points to the list's current path and draws nothing; the caller has to fill or stroke it.
// Centre and radii are in pixels.
void PathEllipse(ImDrawList* list, ImVec2 centre, float rx, float ry, float rotation, int segments) {
    // Larger ellipses get more segments: a radius of 10 gives 20, 40 gives 44, and from 65 up it
    // stays at 64.
    if (segments <= 0) segments = std::clamp(int(std::max(rx, ry) * 0.8f) + 12, 12, 64);
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * IM_PI * float(i) / float(segments);
        const float px = std::cos(a) * rx, py = std::sin(a) * ry;
        list->PathLineTo(ImVec2(centre.x + px * c - py * s, centre.y + px * s + py * c));
    }
}

void FillEllipse(ImDrawList* list, ImVec2 centre, float rx, float ry, uint32_t colour, float rotation, int segments) {
    if ((colour & IM_COL32_A_MASK) == 0 || rx <= 0 || ry <= 0) return;
    PathEllipse(list, centre, rx, ry, rotation, segments);
    list->PathFillConvex(colour);
}

void Shutdown() { ReleaseInterfaceTextures(); }

// Picks its frame in order: the override, then a safe frame with a real size, then the display.
// The smaller of the two ratios makes the whole design fit, and the space left over is split
// evenly unless View moves it.
Canvas::Canvas(bool useWindow) {
    if (OverrideActive()) {
        const PixelRect& r = ViewportOverride;
        scale = std::min(r.height / kDesignHeight, r.width / kDesignWidth);
        offsetX = (r.width - kDesignWidth * scale) * 0.5f + r.x;
        offsetY = (r.height - kDesignHeight * scale) * 0.5f + r.y;
    } else {
        float X = 0, Y = 0, W, H;
        if (SafeFrame.width > 0 && SafeFrame.height > 0) {
            X = SafeFrame.x;
            Y = SafeFrame.y;
            W = SafeFrame.width;
            H = SafeFrame.height;
        } else {
            const ImVec2 d = DisplaySize();
            W = d.x;
            H = d.y;
        }
        const float s = std::min(H / kDesignHeight, W / kDesignWidth);
        if (View.enabled) {
            // The frame's size in design units before zoom, so that pan, anchor and frame can be
            // added together.
            const float wn = W / s, hn = H / s;
            // A pan has an effect in compact mode alone; elsewhere it is taken as zero.
            const float px = Compact ? View.panX : 0, py = Compact ? View.panY : 0;
            scale = s * View.zoom;
            // With no pan, the design point at the anchor's fraction lands at the same fraction of
            // the frame at any zoom. At anchor 0.5 and zoom 1 this comes to the centred offset of
            // the plain branch below.
            offsetX = ((px - View.anchorX * kDesignWidth) * View.zoom + wn * View.anchorX) * s + X;
            offsetY = ((py - View.anchorY * kDesignHeight) * View.zoom + hn * View.anchorY) * s + Y;
        } else {
            scale = s;
            offsetX = (W - kDesignWidth * s) * 0.5f + X;
            offsetY = (H - kDesignHeight * s) * 0.5f + Y;
        }
    }
    // The context is tested before the window, since ImGui looks the window up through it. If a
    // test fails, list keeps the value it started with.
    if (useWindow && ImGui::GetCurrentContext() && ImGui::GetCurrentWindow()) list = ImGui::GetWindowDrawList();
}

// A whole number, so the skin's pixels stay even, and at least 2: scale 1 gives 2, scale 1.4 gives
// 3, and scale 0.5 is held at 2.
float Canvas::SkinPixel() const { return std::max(2.0f, std::floor(2.0f * scale + 0.25f)); }

// The skin's pictures are drawn at twice its pixel grid: one texel a screen pixel at 1080p.
float Canvas::SkinTexel() const { return SkinPixel() / 2.0f; }

// Rounded corners and outlines are anti-aliased polygons that ImGui builds afresh each time; a
// menu draws the same ones every frame, so what they appended is kept and appended again, moved
// along when the screen slides. The corners' arcs reach the radius in from each edge (an outline's
// path runs half a pixel inside).
namespace {

// A rounded rectangle in pixels: its share of a cache key, its places, its drawing.
struct PlacedRect {
    // A reference, so a PlacedRect must not outlive the RoundRect it was made from.
    const Canvas::RoundRect& s;
    ImVec2 a, b;
    float r, t;

    void AddTo(Vorn::DrawCache::Key& key) const {
        // The size goes into the key but not the position, so equal rectangles at different places
        // share an entry. Thickness is added for strokes alone, as a fill does not use it.
        key.Add(uint32_t(s.stroke)).Add(b.x - a.x).Add(b.y - a.y).Add(s.colour).Add(r);
        if (s.stroke) key.Add(t);
    }
    void AddTo(Vorn::DrawCache::Anchors& at) const {
        // A stroke of radius 16 reaches 16.5 pixels in from each edge, a fill of the same radius
        // 16.
        const float reach = r + (s.stroke ? 0.5f : 0.0f);
        at.X(a.x, 0, reach).X(b.x, reach, 0).Y(a.y, 0, reach).Y(b.y, reach, 0);
    }
    void Draw(ImDrawList* list) const {
        if (s.stroke) list->AddRect(a, b, s.colour, r, 0, t);
        else list->AddRectFilled(a, b, s.colour, r);
    }
    // A square fill is ImGui's plain rectangle, never kept.
    bool Kept() const { return s.stroke || r > 0.0f; }
};

}  // namespace

void Canvas::FillRect(float x, float y, float w, float h, uint32_t colour, float rounding) const {
    RoundRects({x, y, w, h, colour, rounding, 0, false});
}

void Canvas::StrokeRect(float x, float y, float w, float h, uint32_t colour, float rounding, float thickness) const {
    RoundRects({x, y, w, h, colour, rounding, thickness, true});
}

// A pair is kept as one entry, each rectangle moved by its own places: a button or a panel is
// one look-up, not two.
void Canvas::RoundRectPair(const RoundRect& first, const RoundRect& second) const { RoundRects(first, &second); }

// Draws one rectangle or a pair. Places, radius and thickness are turned into pixels first, so a
// change of scale leads to another key.
void Canvas::RoundRects(const RoundRect& first, const RoundRect* second) const {
    const auto place = [this](const RoundRect& s) {
        return PlacedRect{s, Map(s.x, s.y), Map(s.x + s.w, s.y + s.h), s.rounding * scale, s.thickness * scale};
    };
    const PlacedRect one = place(first);
    if (!second) {
        if (!one.Kept()) return one.Draw(list);
        Vorn::DrawCache::Key key("round rect");
        one.AddTo(key);
        Vorn::DrawCache::Anchors at;
        one.AddTo(at);
        return Vorn::DrawCache::DrawMoved(list, key, at, [&] { one.Draw(list); });
    }
    const PlacedRect two = place(*second);
    // When either one is a plain fill the pair is drawn as two single calls, the first still below
    // the second. Those calls pass no second rectangle, so the recursion ends there.
    if (!one.Kept() || !two.Kept()) {
        RoundRects(first);
        return RoundRects(*second);
    }
    Vorn::DrawCache::Key key("round rect pair");
    one.AddTo(key);
    two.AddTo(key);
    Vorn::DrawCache::Anchors parts[2];
    one.AddTo(parts[0]);
    two.AddTo(parts[1]);
    Vorn::DrawCache::DrawMoved(list, key, parts, [&] { one.Draw(list); }, [&] { two.Draw(list); });
}

// Ignores the design mapping, so it also covers the margins around the fitted layout.
void Canvas::FillScreen(uint32_t colour) const {
    const ImVec4 a = ScreenArea();
    list->AddRectFilled(ImVec2(a.x, a.y), ImVec2(a.z, a.w), colour);
}

// Covers the screen with tiles of the wall sprite, or with a flat colour when there is no skin.
// The tiles ignore colour and take only the fade.
void Canvas::Dim(uint32_t colour, float fade) const {
    fade = std::clamp(fade, 0.0f, 1.0f);
    const SkinSprite& wall = Sprite("wall");
    if (!SkinReady(wall) || wall.width <= 0 || wall.height <= 0) {
        // Scales the colour's own alpha, with rounding: 255 at a fade of 0.5 gives 128.
        const uint32_t alpha = uint32_t(float((colour >> 24) & 0xFF) * fade + 0.5f);
        FillScreen(Alpha(colour, std::min(alpha, 255u)));
        return;
    }
    const uint32_t alpha = uint32_t(fade * 255.0f);
    if (alpha == 0) return;
    const uint32_t tint = Alpha(kWhite, alpha);
    const ImVec4 a = ScreenArea();
    const float p = SkinTexel();
    const float tw = float(wall.width) * p, th = float(wall.height) * p;
    for (float y = a.y; y < a.w; y += th) {
        const float bottom = std::min(y + th, a.w);
        const float v = (bottom - y) / th;  // the tile's top maps to v = 1
        for (float x = a.x; x < a.z; x += tw) {
            const float right = std::min(x + tw, a.z);
            // The last row and column are cut, not squeezed: with 16 pixels left of a 64-pixel
            // tile, u stops at 0.25.
            Quad(list, wall.texture, ImVec2(x, y), ImVec2(right, bottom), ImVec2(0, 1), ImVec2((right - x) / tw, 1 - v),
                 tint);
        }
    }
}

// Paints everything except the given rectangle, leaving what is already there in view. The edges
// are rounded as in DrawSkinSprite, so a skinned piece with the same rectangle meets the backdrop
// without a gap.
void Canvas::ClippedBackdrop(float x, float y, float w, float h) const {
    const float left = std::round(scale * x + offsetX), top = std::round(scale * y + offsetY);
    const float right = std::round((x + w) * scale + offsetX), bottom = std::round((y + h) * scale + offsetY);
    const ImVec2 d = DisplaySize();
    // The side bands run only between top and bottom. No two bands overlap, so a translucent dim
    // is not laid on twice.
    const ImVec4 bands[4] = {{0, 0, d.x, top}, {0, bottom, d.x, d.y}, {0, top, left, bottom}, {right, top, d.x, bottom}};
    for (const ImVec4& b : bands) {
        list->PushClipRect(ImVec2(b.x, b.y), ImVec2(b.z, b.w), true);
        // Each band draws the whole backdrop and is clipped, so the wall's tiles line up from band
        // to band.
        Dim(Theme.DimColour, 1);
        list->PopClipRect();
    }
}

void Canvas::Panel(float x, float y, float w, float h, uint32_t fill) const {
    const SkinSprite& panel = Sprite("panel");
    if (SkinReady(panel)) {
        // The standard fill leaves the sprite untinted. Any other fill tints it through a 55
        // percent mix with white; PanelBacking repeats this sum and has to change with it.
        DrawSkinSprite(panel, x, y, w, h, fill == Theme.PanelFill ? kWhite : BlendColor(kWhite, fill, 0.55f));
    } else if (Theme.PixelStyle) {
        PixelPanel(x, y, w, h, fill);
    } else {
        RoundRectPair({x, y + 5, w, h, Rgb(0x182B27, 24), 16, 0, false}, {x, y, w, h, fill, 16, 0, false});
    }
}

// Builds the frame from nested fills, each covering the middle of the one before, so their order
// is what leaves the rims visible.
void Canvas::PixelPanel(float x, float y, float w, float h, uint32_t fill) const {
    const float m = std::min(w, h);
    // The border is 3 percent of the shorter side, held between 3 and 7: 200 gives 6, 300 gives 7.
    // Below 5, that is under a side of about 167, the corner studs are left out.
    const float v = std::clamp(0.03f * m, 3.0f, 7.0f);
    const float r = std::min(0.25f * m, 12.0f);
    FillRect(x + 1, y + 5, w, h, Rgb(0x1E140E, 90), r);
    FillRect(x, y, w, h, Theme.PanelOutline, r);
    FillRect(x + 1.5f, y + 1.5f, w - 3, h - 3, Rgb(0xA86A3C), r - 1);
    FillRect(x + 3, y + 2.5f, w - 6, std::max(0.35f * v, 1.5f), Rgb(0xD69E64), 0.5f * r);
    FillRect(x + v, y + v, w - 2 * v, h - 2 * v, Rgb(0x62402A), std::max(r - 0.6f * v, 2.0f));
    FillRect(x + v + 1.5f, y + v + 1.5f, w - 2 * v - 3, h - 2 * v - 3, fill, std::max(r - 0.8f * v, 2.0f));
    FillRect(x + v + 4, y + v + 2, w - 2 * v - 8, 1.5f, IM_COL32(255, 255, 255, 45), 1);
    if (v < 5) return;
    const float xs[2] = {x + 0.55f * v, x + w - 0.55f * v}, ys[2] = {y + 0.55f * v, y + h - 0.55f * v};
    for (float cx : xs)
        for (float cy : ys) {
            // Studs under half a pixel in radius are skipped at small scales.
            if (0.42f * v * scale >= 0.5f) list->AddCircleFilled(Map(cx, cy), 0.42f * v * scale, Rgb(0xDEB260), 10);
            if (0.18f * v * scale >= 0.5f)
                list->AddCircleFilled(Map(cx + 0.08f * v, cy + 0.1f * v), 0.18f * v * scale, Rgb(0x785028), 8);
        }
}

// Cuts the sprite into nine parts: the corners keep their texel size while the edges and the
// middle stretch. Outer edges are rounded to whole pixels.
void Canvas::DrawSkinSprite(const SkinSprite& sprite, float x, float y, float w, float h, uint32_t tint) const {
    if ((tint & IM_COL32_A_MASK) == 0 || sprite.texture == 0 || sprite.width <= 0 || sprite.height <= 0) return;
    const float p = SkinTexel();
    const float left = std::round(scale * x + offsetX), top = std::round(scale * y + offsetY);
    const float right = std::round((x + w) * scale + offsetX), bottom = std::round((y + h) * scale + offsetY);
    const float tw = float(sprite.width), th = float(sprite.height);
    const float l = float(sprite.left), t = float(sprite.top), r = float(sprite.right), b = float(sprite.bottom);
    // Shrinks the borders when both do not fit: 20 and 20 pixels in a height of 30 give k = 0.75,
    // so 15 each and an empty middle. The inner max avoids dividing by zero for a sprite without
    // borders.
    const float k = std::min(1.0f, (bottom - top) / std::max(1.0f, b * p + t * p));
    const float kx = std::min(1.0f, (right - left) / std::max(1.0f, r * p + l * p));
    const float ys[4] = {top, top + k * t * p, bottom - k * b * p, bottom};
    // Runs from 1 at the top to 0 at the bottom, because the texture holds its bottom row first. A
    // top border of 16 in a height of 64 ends at 0.75.
    const float vs[4] = {1, 1 - t / th, b / th, 0};
    const float xs[4] = {left, left + kx * l * p, right - kx * r * p, right};
    const float us[4] = {0, l / tw, 1 - r / tw, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Quad(list, sprite.texture, ImVec2(xs[col], ys[row]), ImVec2(xs[col + 1], ys[row + 1]),
                 ImVec2(us[col], vs[row]), ImVec2(us[col + 1], vs[row + 1]), tint);
}

void Canvas::DrawImage(uint32_t texture, float x, float y, float size) const {
    if (texture == 0) return;
    // Loaded image files hold their bottom row first.
    Quad(list, texture, Map(x, y), Map(x + size, y + size), ImVec2(0, 1), ImVec2(1, 0), kWhite);
}

// Draws at a whole-number zoom, centred in the square, so the pixels stay even.
void Canvas::DrawSprite(const SkinSprite& sprite, float x, float y, float size) const {
    if (sprite.texture == 0 || sprite.width <= 0 || sprite.height <= 0) return;
    // The 0.15 lets a near fit round up: a 16-pixel sprite in 30.8 pixels gives 2.075, so zoom 2
    // and a picture of 32, slightly over its square. The zoom does not go below 1, so a large
    // sprite can also stick out.
    const float q = std::max(1.0f, std::floor(scale * size / float(std::max(sprite.width, sprite.height)) + 0.15f));
    const float w = float(sprite.width) * q, h = float(sprite.height) * q;
    const ImVec2 c = Map(x + size / 2, y + size / 2);
    const ImVec2 a(std::round(c.x - w / 2), std::round(c.y - h / 2));
    Quad(list, sprite.texture, a, ImVec2(a.x + w, a.y + h), ImVec2(0, 1), ImVec2(1, 0), kWhite);
}

namespace {

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. Red is read from the low
// byte, and alpha is ignored.
float Luminance(uint32_t colour) {
    float sum = 0;
    const float weights[3] = {0.2126f, 0.7152f, 0.0722f};
    for (int c = 0; c < 3; ++c) {
        const float v = float((colour >> (8 * c)) & 0xFFu) / 255.0f;
        sum += weights[c] * (v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f));
    }
    return sum;
}

// Multiplies each channel as a tint does and keeps a's alpha. White changes nothing: 200 by 255
// gives 200 again.
uint32_t Multiply(uint32_t a, uint32_t b) {
    uint32_t out = a & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const uint32_t x = (a >> (8 * c)) & 0xFFu, y = (b >> (8 * c)) & 0xFFu;
        out |= ((x * y + 127) / 255) << (8 * c);
    }
    return out;
}

}  // namespace

// The order of the colours does not matter. Equal ones give 1, black and white give 21.
float ContrastRatio(uint32_t a, uint32_t b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Returns ink as it is when the contrast is enough. Otherwise it moves towards black or white,
// whichever stands out more, in steps of 5 percent and stops at the first that passes, to stay
// near the wanted hue.
uint32_t Readable(uint32_t ink, uint32_t backing) {
    if (ContrastRatio(ink, backing) >= kReadableContrast) return ink;
    // Both ends keep the ink's alpha, which the contrast itself does not take into account.
    const uint32_t black = ink & 0xFF000000u, white = ink | 0x00FFFFFFu;
    const uint32_t end = ContrastRatio(white, backing) >= ContrastRatio(black, backing) ? white : black;
    for (int step = 1; step < 20; ++step) {
        const uint32_t moved = BlendColor(ink, end, float(step) / 20.0f);
        if (ContrastRatio(moved, backing) >= kReadableContrast) return moved;
    }
    // Reached when no step up to 95 percent was enough; this is the strongest contrast on offer,
    // even if it misses the target.
    return end;
}

// The colour that text on a Panel with this fill sits on. Without the skin it is the fill itself,
// which PixelPanel also uses for its innermost face.
uint32_t Canvas::PanelBacking(uint32_t fill) const {
    const SkinSprite& panel = Sprite("panel");
    if (!SkinReady(panel)) return fill;
    return Multiply(panel.fill, fill == Theme.PanelFill ? kWhite : BlendColor(kWhite, fill, 0.55f));
}

uint32_t Canvas::BackdropBacking() const {
    const SkinSprite& wall = Sprite("wall");
    return SkinReady(wall) ? wall.fill : Alpha(Theme.DimColour, 255);
}

// Follows the fallback in HangingSign: with no sign sprite, the sign is an ordinary panel.
uint32_t Canvas::SignBacking() const {
    const SkinSprite& sign = Sprite("sign");
    return SkinReady(sign) ? sign.fill : PanelBacking(Theme.PanelFill);
}

void Canvas::HangingSign(float x, float y, float w, float h, bool ropes) const {
    // The huge negative value means no rope top was given; the overload below takes anything above
    // -1e8 as a real design height.
    HangingSign(x, y, w, h, ropes, -1e9f);
}

void Canvas::HangingSign(float x, float y, float w, float h, bool ropes, float ropeTop) const {
    if (ropes) {
        // The higher of the window's top edge and design height -12, so the ropes start at or
        // beyond the top of the view.
        const float screenTop = std::min(OverrideActive() ? ViewportOverride.y : 0.0f, Map(0, -12).y);
        const float topY = ropeTop > -1e8f ? Map(0, ropeTop).y : screenTop;
        for (float rx : {x + 0.14f * w, x + 0.86f * w}) {
            // Half-pixel centres keep the ropes crisp. They end 14 units inside the sign, which is
            // drawn afterwards and covers their ends.
            const float px = std::floor(Map(rx, 0).x) + 0.5f, py = std::floor(Map(0, y + 14).y) + 0.5f;
            const float dx = std::floor(Map(rx - 1, 0).x) + 0.5f;
            list->AddLine(ImVec2(px, topY), ImVec2(px, py), Rgb(0x462E1E), 5 * scale);
            list->AddLine(ImVec2(dx, topY), ImVec2(dx, py), Rgb(0x966840), 2 * scale);
        }
    }
    const SkinSprite& sign = Sprite("sign");
    if (SkinReady(sign)) DrawSkinSprite(sign, x, y, w, h, kWhite);
    else Panel(x, y, w, h, Theme.PanelFill);
}

void Canvas::Board(float x, float y, float w, float h) const {
    const SkinSprite& board = Sprite("board");
    if (SkinReady(board)) {
        DrawSkinSprite(board, x, y, w, h, kWhite);
        return;
    }
    const uint32_t base = BlendColor(Theme.PanelFill, Rgb(0xB07848), 0.62f);
    Panel(x, y, w, h, base);
    const uint32_t light = BlendColor(base, kWhite, 0.2f), dark = BlendColor(base, Theme.Ink, 0.18f);
    // A fixed seed puts the 520 specks in the same places on each call; a changing one would make
    // the board flicker.
    uint32_t state = 7;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return float((state >> 8) % 10000u) / 10000.0f;
    };
    const float ax = x + 18, ay = y + 18, aw = w - 36, ah = h - 36;
    for (int i = 0; i < 520; ++i) {
        const float fx = next(), fy = next();
        FillRect(ax + fx * aw, ay + fy * ah, 2, 2, i % 3 == 0 ? light : dark);
    }
}

// The frame lies outside the given rectangle, t units wide on each side. The lighter top and left
// pieces and the darker bottom and right ones make it look lit from the top left.
void Canvas::WoodFrame(float x, float y, float w, float h, float t) const {
    auto rect = [&](float x0, float y0, float x1, float y1, uint32_t c) { list->AddRectFilled(Map(x0, y0), Map(x1, y1), c); };
    rect(x - t, y - t, x + w + t, y, Rgb(0xA86A3C));
    rect(x - t, y + h, x + w + t, y + h + t, Rgb(0x7A4C2C));
    rect(x - t, y, x, y + h, Rgb(0xA86A3C));
    rect(x + w, y, x + w + t, y + h, Rgb(0x7A4C2C));
    rect(x - t, y - t, x + w + t, y - t + 3, Rgb(0xD69E64));
    rect(x - t, y - t, x - t + 3, y + h + t, Rgb(0xD69E64));
    list->AddRect(Map(x - t, y - t), Map(x + w + t, y + h + t), Theme.PanelOutline, 0, 0, 2 * scale);
    list->AddRect(Map(x - 1, y - 1), Map(x + w + 1, y + h + 1), Theme.PanelOutline, 0, 0, 2 * scale);
}

void Canvas::Slot(float x, float y, float w, float h, bool pinned) const {
    FillRect(x + 5, y + 7, w, h, WithAlpha(70), 4);
    const SkinSprite& note = Sprite("note");
    if (SkinReady(note)) {
        DrawSkinSprite(note, x, y, w, h, kWhite);
    } else {
        FillRect(x, y, w, h, Theme.PanelFill, 3);
        FillRect(x, y + h - 8, w, 8, BlendColor(Theme.PanelFill, Theme.Muted, 0.4f), 3);
    }
    // The colour matters only without the pin sprite, since Badge draws that sprite untinted.
    if (pinned) Badge(x + w / 2, y + 16, Theme.Alert);
}

void Canvas::Badge(float cx, float cy, uint32_t colour) const {
    const SkinSprite& pin = Sprite("pin");
    if (SkinReady(pin)) {
        DrawSprite(pin, cx - 14, cy - 14, 28);
        return;
    }
    list->AddCircleFilled(Map(cx + 2, cy + 3), 9 * scale, WithAlpha(70), 16);
    // A fully transparent colour leaves just the shadow.
    if (colour & IM_COL32_A_MASK) {
        list->AddCircleFilled(Map(cx, cy), 9 * scale, colour, 16);
        list->AddCircleFilled(Map(cx - 3, cy - 3), 3 * scale, BlendColor(colour, kWhite, 0.55f), 10);
    }
}

void Canvas::Shelf(float x, float y, float w) const {
    // The shadow is drawn first and runs from 20 to 28 units down; the board covers it to 22, so
    // the last 6 show.
    list->AddRectFilled(Map(x + 4, y + 20), Map(x + w - 4, y + 28), WithAlpha(60), 3 * scale);
    list->AddRectFilled(Map(x, y), Map(x + w, y + 8), Rgb(0xD69E64), 2 * scale);
    list->AddRectFilled(Map(x, y + 8), Map(x + w, y + 22), Rgb(0x966038), 2 * scale);
    list->AddRectFilled(Map(x, y + 6), Map(x + w, y + 8), Rgb(0x784C2C));
}

// Spans the whole display from its top edge, not just the fitted design; only bottom and the
// stripe width follow the canvas scale.
void Canvas::Awning(float bottom) const {
    const float width = DisplaySize().x;
    const float B = scale * bottom + offsetY, e = 72 * scale;
    // With no stripe width the loop below would never reach its end.
    if (e <= 0) return;
    list->AddRectFilled(ImVec2(0, 0), ImVec2(width, B + 0.55f * e / 2), WithAlpha(70));
    for (int i = 0;; ++i) {
        const uint32_t c = i % 2 == 0 ? Theme.Alert : Rgb(0xF6EED6);
        list->AddRectFilled(ImVec2(float(i) * e, 0), ImVec2(float(i + 1) * e, B), c);
        list->AddCircleFilled(ImVec2(float(i) * e + e / 2, B), e / 2, c, 24);
        // Goes one stripe past the edge: a width of 200 with stripes of 72 draws four, where three
        // would cover it.
        if (float(i + 1) * e >= width + e) break;
    }
    list->AddRectFilled(ImVec2(0, 0), ImVec2(width, 10 * scale), Rgb(0x6E462A));
    list->AddRectFilled(ImVec2(0, 10 * scale), ImVec2(width, 13 * scale), Rgb(0x462C1C));
}

void Canvas::HangingTag(float x, float y, float w, float h, bool selected, bool highlighted) const {
    // A selected tag rises by 4 units, and its string, shadow and hole move with it.
    const float f = selected ? 4.0f : 0.0f;
    list->AddLine(Map(x + w / 2, y - 18), Map(x + w / 2, y + 8 - f), Rgb(0x785A3C), 2 * scale);
    FillRect(x + 3, y + 5 - f, w, h, WithAlpha(60), 3);
    FillRect(x, y - f, w, h, selected ? Rgb(0xFFFAE8) : Theme.PanelFill, 3);
    list->AddCircleFilled(Map(x + w / 2, y + 9 - f), 4 * scale, BlendColor(Theme.PanelFill, Theme.Muted, 0.6f), 12);
    if (selected) StrokeRect(x - 2, y - f - 2, w + 4, h + 4, Theme.Accent, 5, 3);
    // Sits 6 units out, beyond the selection's ring at 2, so both can be seen together.
    if (highlighted) StrokeRect(x - 6, y - f - 6, w + 12, h + 12, Theme.Highlight, 7, 3);
}

// d gives the direction: 1 points right, -1 points left. The height is 2s and the width s.
void Canvas::Chevron(float cx, float cy, float s, int d, uint32_t colour) const {
    const ImVec2 points[3] = {Map(cx - float(d) * s / 2, cy - s), Map(cx + float(d) * s / 2, cy),
                              Map(cx - float(d) * s / 2, cy + s)};
    list->AddPolyline(points, 3, colour, 0, 3 * scale);
}

void Canvas::CupIcon(float x, float y, float s, uint32_t colour) const {
    // The body is 0.78 of s wide. The handle is an arch whose feet reach below the body's top
    // edge, and the body is drawn over them.
    const float k = 0.78f * s;
    list->AddBezierCubic(Map(x + 0.22f * k, y + 0.48f * s), Map(x + 0.22f * k, y - 0.05f * s),
                         Map(x + 0.78f * k, y - 0.05f * s), Map(x + 0.78f * k, y + 0.48f * s), colour, 2.6f * scale);
    FillRect(x, y + 0.42f * s, k, 0.58f * s, colour, 0.12f * s);
}

void Canvas::ProgressBar(float x, float y, float w, float h, float fraction, uint32_t colour) const {
    FillRect(x, y, w, h, Theme.Muted, h / 2);
    // Nothing is drawn for zero or less, and anything above 1 counts as full.
    if (fraction > 0) FillRect(x, y, w * std::min(fraction, 1.0f), h, colour, h / 2);
}

// Ten points, 36 degrees apart, alternate between R and 0.46 R, starting at the top when angle is
// 0; angle is in radians. The inner points make the shape concave, hence FillConcave.
void Canvas::Star(float cx, float cy, float R, uint32_t colour, float angle) const {
    ImVec2 points[10];
    for (int i = 0; i < 10; ++i) {
        const float a = (angle - 1.5708f) + float(i) * 0.628319f;
        const float r = i % 2 == 0 ? R : 0.46f * R;
        points[i] = Map(cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    FillConcave(list, points, 10, colour);
}

// Image 0 is the mark, any other number the lockup. An image that is not loaded draws nothing.
void DrawBrandLogo(const BrandArt& art, const Canvas& canvas, float x, float y, float width, int image) {
    const Texture2D* t = image == 0 ? art.logoMark.get() : art.logoLockup.get();
    if (!t || t->id == 0 || t->width <= 0) return;
    Vorn::Gl::MakeMipmapsOnce(*t);
    // Height follows the picture's proportions: 400 by 100 at width 200 becomes 50 high.
    const float height = width * float(t->height) / float(t->width);
    // The brand images are loaded bottom row first, like every image file.
    Quad(canvas.list, t->id, canvas.Map(x, y), canvas.Map(x + width, y + height), ImVec2(0, 1), ImVec2(1, 0), kWhite);
}

}  // namespace Tamsek::UI
