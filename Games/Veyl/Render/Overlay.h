#pragma once
// The 2D overlay: flat coloured triangles on a 640 x 480 canvas whose centre stays at the middle
// of the viewport, with a built-in 5 x 7 bitmap font; everything queued is drawn by one Flush.
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ShaderProgram;

namespace Veyl {

struct OverlayVertex {
    float x, y, r, g, b, a;
};
static_assert(sizeof(OverlayVertex) == 24, "OverlayVertex is 24 bytes");

// What the viewfinder shows.
struct OsdInfo {
    double clock = 0;
    int hours = 0, minutes = 0, seconds = 0;
    bool playing = false;
    std::string date, label;
    std::string badge, hint;  // the negative badge and the hint (the caller picks the pad variant)
    bool negativeOn = false;
};

// The watch face's colours and sizes.
struct WatchFaceStyle {
    glm::vec3 face{1.0f}, ink{0.0f}, seconds{1.0f, 0.0f, 0.0f};
    float diameter = 20, previewDiameter = 20;
};

// One row of a menu page: its label and value text (empty: none).
struct MenuRow {
    std::string label, value;
};

struct MenuPage {
    bool graphics = false;
    std::string title, hint;
    std::vector<MenuRow> rows;
    int selected = 0;
};

struct KeypadView {
    std::string entry;
    int cursor = 0;
    bool okFlash = false, wrongFlash = false;
};

struct EndingView {
    std::string title, subtitle, prompt;
    float glassEnd = 0, promptSec = 0;
};

class Overlay {
public:
    Overlay();
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // The batch's program, vertex array and buffer (needs a GL context).
    void CreateBatch();
    void DestroyBatch();
    bool created = false;

    void Begin(float width, float height);
    void Rect(float x, float y, float w, float h, const glm::vec4& colour);
    void Disc(float cx, float cy, float r, const glm::vec4& colour, int segments);
    void Triangle(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, const glm::vec4& colour);
    static std::array<uint8_t, 7> GlyphRows(char ch);
    void Text(float x, float y, float s, const std::string& text, const glm::vec4& colour);
    void ShadowedText(float x, float y, float s, const std::string& text, const glm::vec4& colour, float d);
    void KeyCap(float x, float y, const std::string& label, const glm::vec4& colour);
    static float KeyCapWidth(const std::string& label);
    void Bracket(float x, float y, float len, float arm, float thickness, const glm::vec4& fill,
                 const glm::vec4& shadow);
    void Flush();

    // Text of n characters at scale s: (6n - 1) s wide (0 when empty).
    static float TextWidth(const std::string& text, float s);
    float CentredX(const std::string& text, float s, float centre = 320) const {
        return centre - TextWidth(text, s) / 2;
    }

    void DrawCamcorderOsd(const OsdInfo& info);
    // locked: 0..1 of the blocked message; fade: the inspect fade-in.
    void DrawPrompt(float sx, float sy, const std::string& label, bool focused, float locked, float fade,
                    double clock);
    // A minute-ticked dial (5-minute ticks in the preview) projected by clip from the dial plane;
    // removed whole when any vertex lies behind the camera. Returns whether it was kept.
    bool DrawWatchFace(float seconds, const glm::mat4& clip, const WatchFaceStyle& style, bool preview,
                       float alphaScale = 1.0f);
    void Hand(float fraction, float from, float to, float width, const glm::vec4& colour);
    void DrawSlotLabel(const std::string& stamp, const std::string& key, glm::vec2 centre, float slot,
                       float alpha);
    void DrawMenu(const MenuPage& page);
    void DrawKeypad(const KeypadView& view);
    void DrawEndingTitles(const EndingView& view, float endingTime);

    const std::vector<OverlayVertex>& Vertices() const { return vertices_; }
    float halfW = 320, halfH = 240, ox = 0, oy = 0;

private:
    std::vector<OverlayVertex> vertices_;
    std::unique_ptr<ShaderProgram> program_;
    unsigned vao_ = 0, vbo_ = 0;
};

}  // namespace Veyl
