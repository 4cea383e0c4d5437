// The overlay's primitives, its font, its batch and the on-screen displays built from them.
#include "Games/Veyl/Render/Overlay.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Games/Veyl/Render/Batch.h"

namespace Veyl {

namespace {

constexpr float kPi = 3.14159265358979f;

// Canvas positions have their origin 320 left of and 240 above the centre, with y pointing down.
// With uHalfSize (320, 240) the point (0, 0) becomes (-1, 1), the top left; a larger half size
// shows more canvas around the same centre.
const char* kOverlayVert = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aCol;
uniform vec2 uHalfSize;
out vec4 vCol;
void main() {
    vec2 ndc = (aPos - vec2(320.0, 240.0)) * vec2(1.0, -1.0) / uHalfSize;
    gl_Position = vec4(ndc, 0.0, 1.0);
    vCol = aCol;
}
)";

// Seven rows from the top, with the five columns in the low bits; Text reads 0x10 as the leftmost.
struct Glyph {
    char ch;
    uint8_t rows[7];
};

const Glyph kFont[] = {
    {'%', {0x19, 0x19, 0x02, 0x04, 0x08, 0x13, 0x13}}, {'-', {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c}}, {'/', {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10}},
    {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}}, {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}}, {'3', {0x1e, 0x01, 0x01, 0x0e, 0x01, 0x01, 0x1e}},
    {'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}}, {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}}, {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}}, {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {':', {0x00, 0x04, 0x04, 0x00, 0x04, 0x04, 0x00}}, {'<', {0x01, 0x02, 0x04, 0x08, 0x04, 0x02, 0x01}},
    {'>', {0x10, 0x08, 0x04, 0x02, 0x04, 0x08, 0x10}}, {'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
    {'B', {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e}}, {'C', {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}},
    {'D', {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e}}, {'E', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}},
    {'F', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10}}, {'G', {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}},
    {'H', {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}}, {'I', {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x12, 0x12, 0x0c}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}}, {'M', {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
    {'P', {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}}, {'Q', {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}},
    {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}}, {'S', {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}},
    {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1b, 0x11}},
    {'X', {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11}}, {'Y', {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f}}, {'[', {0x0e, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0e}},
    {']', {0x0e, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0e}}, {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f}},
};

float Smoothstep(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

glm::vec4 WithAlpha(const glm::vec4& c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace

Overlay::Overlay() = default;
Overlay::~Overlay() { DestroyBatch(); }

// Starts from nothing, so a second call leaks no buffers. If the program fails to build, the
// exception leaves created false and Flush draws nothing.
void Overlay::CreateBatch() {
    DestroyBatch();
    program_ = BuildBatchProgram(kOverlayVert);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(8));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    created = true;
}

// The ids are set to 0 so that a second call, or the destructor after it, deletes nothing twice.
// It needs the GL context whenever a batch exists.
void Overlay::DestroyBatch() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vbo_ = vao_ = 0;
    vertices_.clear();
    vertices_.shrink_to_fit();
    program_.reset();
    created = false;
}

// Must come before the drawing calls of a frame: it drops the last frame's triangles and sets the
// margins ox and oy that hold things to the edges. A canvas 854 wide gives halfW 427 and ox 107,
// so its left edge is x -107 and its right edge 747.
void Overlay::Begin(float width, float height) {
    vertices_.clear();
    halfW = width / 2;
    halfH = height / 2;
    ox = halfW - 320;
    oy = halfH - 240;
}

void Overlay::Triangle(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, const glm::vec4& c) {
    for (const glm::vec2& p : {p1, p2, p3}) vertices_.push_back({p.x, p.y, c.r, c.g, c.b, c.a});
}

void Overlay::Rect(float x, float y, float w, float h, const glm::vec4& c) {
    Triangle({x, y}, {x + w, y}, {x + w, y + h}, c);
    Triangle({x, y}, {x + w, y + h}, {x, y + h}, c);
}

void Overlay::Disc(float cx, float cy, float r, const glm::vec4& c, int n) {
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * kPi * float(i) / float(n), a1 = 2 * kPi * float(i + 1) / float(n);
        Triangle({cx, cy}, {cx + r * std::cos(a0), cy + r * std::sin(a0)},
                 {cx + r * std::cos(a1), cy + r * std::sin(a1)}, c);
    }
}

// Small letters are looked up as capitals. A character without a glyph, such as the space, gives
// empty rows: nothing is drawn, but Text still moves on by one cell.
std::array<uint8_t, 7> Overlay::GlyphRows(char ch) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    for (const Glyph& g : kFont)
        if (g.ch == ch) return {g.rows[0], g.rows[1], g.rows[2], g.rows[3], g.rows[4], g.rows[5], g.rows[6]};
    return {};
}

void Overlay::Text(float x, float y, float s, const std::string& text, const glm::vec4& colour) {
    for (char ch : text) {
        const auto rows = GlyphRows(ch);
        for (int j = 0; j < 7; ++j)
            for (int k = 0; k < 5; ++k)
                if (rows[static_cast<size_t>(j)] & (0x10 >> k)) Rect(x + float(k) * s, y + float(j) * s, s, s, colour);
        x += 6 * s;
    }
}

float Overlay::TextWidth(const std::string& text, float s) {
    // The gap after the last character is not counted: three characters are 6 x 3 - 1 = 17 dots
    // wide.
    return text.empty() ? 0.0f : (6.0f * float(text.size()) - 1.0f) * s;
}

// Five dark copies shifted by d make the outline, and the text goes in last because later
// triangles cover earlier ones. The shade's alpha follows the colour's, so both fade together.
void Overlay::ShadowedText(float x, float y, float s, const std::string& text, const glm::vec4& colour, float d) {
    const glm::vec4 shade(0.02f, 0.03f, 0.02f, 0.92f * colour.a);
    Text(x - d, y, s, text, shade);
    Text(x + d, y, s, text, shade);
    Text(x, y - d, s, text, shade);
    Text(x, y + d, s, text, shade);
    Text(x + d, y + d, s, text, shade);
    Text(x, y, s, text, colour);
}

float Overlay::KeyCapWidth(const std::string& label) {
    // These two labels are drawn as a shape, not as text, so their width is fixed. Others get 4
    // units of padding on each side: one letter takes 5 + 8 = 13.
    if (label == "left" || label == "right") return 18;
    return label.empty() ? 8.0f : (6.0f * float(label.size()) - 1.0f) + 8.0f;
}

void Overlay::KeyCap(float x, float y, const std::string& label, const glm::vec4& c) {
    const float w = KeyCapWidth(label);
    Rect(x, y, w, 13, {0.018f, 0.03f, 0.024f, 0.94f * c.a});
    const glm::vec4 edge = WithAlpha(c, 0.65f * c.a);
    Rect(x, y, w, 1, edge);
    Rect(x, y + 12, w, 1, edge);
    Rect(x, y, 1, 13, edge);
    Rect(x + w - 1, y, 1, 13, edge);
    if (label == "left" || label == "right") {
        const glm::vec4 faint = WithAlpha(c, 0.39f * c.a);
        Rect(x + 7, y + 2, 4, 9, faint);
        Rect(x + 3, y + 5, 12, 3, faint);
        Rect(label == "left" ? x + 2 : x + 11, y + 4, 5, 5, c);
    } else {
        Text(x + 4, y + 3, 1, label, c);
    }
}

// Draws a corner at (x, y) with one bar along x and one along y; the signs of len and arm choose
// the way they run, so a len of -46 goes to the left.
void Overlay::Bracket(float x, float y, float len, float arm, float t, const glm::vec4& fill,
                      const glm::vec4& shadow) {
    // Bars as (left, top, width, height) whatever the signs of len and arm.
    const float hx = std::min(x, x + len), hw = std::abs(len);
    const float vy = std::min(y, y + arm), vh = std::abs(arm);
    const float h = t / 2;
    // Both shadows go in before both fills, or the second shadow would darken the first fill where
    // the bars meet.
    Rect(hx - 1, y - h - 1, hw + 2, t + 2, shadow);
    Rect(x - h - 1, vy - 1, t + 2, vh + 2, shadow);
    Rect(hx, y - h, hw, t, fill);
    Rect(x - h, vy, t, vh, fill);
}

// Sends the triangles gathered since Begin in one call, in the order they were added. They are not
// cleared here, so a second Flush would draw them again. Apart from the early return, depth
// testing and writing end up on and blending off, whatever they were before.
void Overlay::Flush() {
    if (vertices_.empty() || !program_) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    program_->Use();
    program_->SetVec2("uHalfSize", halfW, halfH);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(OverlayVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Items near the edges are shifted by ox and oy so that they stay at the picture's edges on a
// larger canvas; the inner brackets and the cross carry no offset and stay in the middle.
void Overlay::DrawCamcorderOsd(const OsdInfo& in) {
    const glm::vec4 main(0.96f, 0.97f, 0.95f, 0.94f), shadow(0.02f, 0.02f, 0.02f, 0.65f);
    Bracket(38 - ox, 32 - oy, 46, 42, 3, main, shadow);
    Bracket(602 + ox, 32 - oy, -46, 42, 3, main, shadow);
    Bracket(38 - ox, 448 + oy, 46, -42, 3, main, shadow);
    Bracket(602 + ox, 448 + oy, -46, -42, 3, main, shadow);
    Bracket(258, 206, 20, 18, 2, main, shadow);
    Bracket(382, 206, -20, 18, 2, main, shadow);
    Bracket(258, 274, 20, -18, 2, main, shadow);
    Bracket(382, 274, -20, -18, 2, main, shadow);
    Rect(312, 239, 4, 2, main);
    Rect(324, 239, 4, 2, main);
    Rect(319, 232, 2, 4, main);
    Rect(319, 244, 2, 4, main);
    if (in.playing) {
        const float x = 54 - ox, y = 50 - oy;
        Triangle({x - 1.5f, y - 1.5f}, {x - 1.5f, y + 22.5f}, {x + 18.5f, y + 10.5f}, shadow);
        Triangle({x, y}, {x, y + 21}, {x + 16.5f, y + 10.5f}, main);
        ShadowedText(80 - ox, 51 - oy, 3.2f, "PLAY", main, 1.5f);
    } else {
        // The dot shows for the first 0.65 of each second of the clock.
        if (std::fmod(in.clock, 1.0) < 0.65) {
            Disc(64 - ox, 62 - oy, 10.5f, {0.1f, 0.02f, 0.02f, 0.75f}, 16);
            Disc(64 - ox, 62 - oy, 8.5f, in.negativeOn ? main : glm::vec4(0.98f, 0.14f, 0.1f, 0.98f), 16);
        }
        ShadowedText(82 - ox, 51 - oy, 3.2f, "REC", main, 1.5f);
    }
    if (in.negativeOn) {
        const float w = TextWidth(in.badge, 2) + 12;
        Rect(53 - ox, 82 - oy, w + 2, 24, shadow);
        Rect(54 - ox, 83 - oy, w, 22, main);
        Text(60 - ox, 87 - oy, 2, in.badge, {0.04f, 0.05f, 0.06f, 1});
    }
    if (!in.hint.empty())
        ShadowedText(584 + ox - TextWidth(in.hint, 1.5f), 389 + oy, 1.5f, in.hint, {0.89f, 0.92f, 0.91f, 0.86f}, 1);
    const float bx = 480 + ox, by = 52 - oy;
    Rect(bx - 2, by - 2, 42, 22, shadow);
    Rect(bx, by, 38, 18, main);
    Rect(bx + 3, by + 3, 32, 12, {0.06f, 0.07f, 0.06f, 0.85f});
    Rect(bx - 5, by + 5, 4, 8, main);
    Rect(bx + 6, by + 5, 7, 8, main);
    Rect(bx + 15, by + 5, 7, 8, main);
    if (!in.playing) Rect(bx + 24, by + 5, 7, 8, main);
    ShadowedText(526 + ox, 50 - oy, 2.8f, in.playing ? "68%" : "100%", main, 1.4f);
    ShadowedText(554 + ox, 78 - oy, 2.8f, "SP", main, 1.4f);
    ShadowedText(56 - ox, 386 + oy, 2.8f, in.date, main, 1.5f);
    char time[32];
    // The remainder of a negative number is negative in C++, so the modulus is added before a
    // second remainder: -1 hours gives 23. Each field wraps by itself without a carry, so 75
    // seconds shows as 15.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", ((in.hours % 24) + 24) % 24, ((in.minutes % 60) + 60) % 60,
                  ((in.seconds % 60) + 60) % 60);
    ShadowedText(56 - ox, 414 + oy, 2.8f, time, main, 1.5f);
    if (!in.label.empty())
        ShadowedText(586 + ox - TextWidth(in.label, 2.1f), 418 + oy, 2.1f, in.label, {0.72f, 0.96f, 0.72f, 0.94f},
                     1.4f);
}

// L drives the shake, the change from green to red and the lock sign, and u the strength of the
// hand sign. With neither set and no focus there is nothing to draw.
void Overlay::DrawPrompt(float sx, float sy, const std::string& label, bool focused, float L, float u,
                         double clock) {
    if (!focused && L <= 0 && u <= 0) return;
    const float f = TextWidth(label, 1.4f) + 9;
    // The sine makes five full turns as L goes from 0 to 1, with a swing that grows with L up to 3
    // units. Rounding keeps the box on whole canvas units.
    const float x = std::round(sx - f / 2) + std::round(3 * L * std::sin(31.416f * L));
    // The box bobs by at most one unit after rounding. Its pointer ends 19.5 below the top, which
    // for a whole sy is 1.5 above it when there is no bob.
    const float y = std::round(1.1f * std::sin(3.4f * float(clock))) + std::round(sy - 21);
    // The factor 4 makes the colour change complete at L 0.25; b is the share left to the normal
    // colours.
    const float c = Smoothstep(4 * L), b = 1 - c;
    const glm::vec4 edge(0.66f * b + 0.95f * c, 0.9f * b + 0.4f * c, 0.7f * b + 0.37f * c, 0.86f * b + 0.96f * c);
    const glm::vec4 text(0.91f * b + 0.95f * c, 0.96f * b + 0.4f * c, 0.9f * b + 0.37f * c, 0.92f * b + 0.96f * c);
    Rect(x + 1, y + 1, f, 16, {0, 0, 0, 0.46f});
    Rect(x, y, f, 16, {0.018f, 0.032f, 0.026f, 0.84f});
    Rect(x, y, f, 1, edge);
    const glm::vec4 side = WithAlpha(edge, 0.55f * edge.a);
    Rect(x, y + 15, f, 1, side);
    Rect(x, y, 1, 16, side);
    Rect(x + f - 1, y, 1, 16, side);
    Triangle({x + f / 2 - 3, y + 16}, {x + f / 2 + 3, y + 16}, {x + f / 2, y + 19.5f}, WithAlpha(edge, 0.82f * edge.a));
    Text(x + 4.5f, y + 3.5f, 1.4f, label, text);
    if (L > 0) {
        const float px = x + f + 4, py = y + 2;
        const glm::vec4 lock(0.95f, 0.4f, 0.37f, c);
        Rect(px, py + 5, 9, 7, lock);
        Rect(px + 2, py + 1, 1.5f, 4.5f, lock);
        Rect(px + 5.5f, py + 1, 1.5f, 4.5f, lock);
        Rect(px + 2.5f, py, 4, 1.5f, lock);
        Rect(px + 3.8f, py + 7, 1.5f, 3.5f, {0.12f, 0.025f, 0.02f, c});
    }
    if (u > 0) {
        const float hx = x + f + 5, hy = y + 3;
        const glm::vec4 hand(0.76f, 0.9f, 0.82f, 0.78f * u);
        Rect(hx, hy + 2, 11, 8, hand);
        Rect(hx + 2, hy, 6, 2, hand);
        // Each bar starts 0.8 higher and is 1.6 taller than the one before, so they all stay
        // centred on hy + 5.5.
        for (int i = 0; i < 4; ++i) Rect(hx + 12 + float(i), hy + 4 - 0.8f * float(i), 1, 1.6f * float(i) + 3, hand);
    }
}

// Fractions run clockwise from straight up: 0.25 turns the tip (0, -to) into (to, 0), which points
// right. A negative from makes a tail beyond the centre.
void Overlay::Hand(float fraction, float from, float to, float width, const glm::vec4& colour) {
    const float a = 2 * kPi * fraction, c = std::cos(a), s = std::sin(a);
    auto turn = [&](float x, float y) { return glm::vec2(x * c - y * s, x * s + y * c); };
    const float x = -width / 2, y = -to, w = width, h = to - from;
    const glm::vec2 p0 = turn(x, y), p1 = turn(x + w, y), p2 = turn(x + w, y + h), p3 = turn(x, y + h);
    Triangle(p0, p1, p2, colour);
    Triangle(p0, p2, p3, colour);
}

// Builds the face flat in units where its rim has radius 50, then moves those vertices to the
// canvas in place. Begin must have run, since halfW and halfH are used in that step.
bool Overlay::DrawWatchFace(float seconds, const glm::mat4& clip, const WatchFaceStyle& st, bool preview,
                            float alphaScale) {
    const size_t first = vertices_.size();
    const glm::vec4 ink(st.ink, 1), face(st.face, 1), sec(st.seconds, 1);
    Disc(0, 0, 50, ink, 64);
    Disc(0, 0, 48, glm::vec4(0.52f * st.face + 0.48f * st.ink, 1), 64);
    Disc(0, 0, 46, ink, 64);
    Disc(0, 0, 44, face, 64);
    for (int m = 0; m < 60; m += preview ? 5 : 1) {
        if (m % 5 == 0) Hand(float(m) / 60, 36, 42, 2.35f, ink);
        else Hand(float(m) / 60, 39, 42, 1, ink);
    }
    if (!preview) {
        for (int n : {12, 3, 6, 9}) {
            const std::string t = std::to_string(n);
            const float a = float(n) * kPi / 6, w = TextWidth(t, 1.35f);
            // 4.725 is half the height of a character, 7 x 1.35 / 2, so the numeral is centred on
            // its point; the cosine is negated because y points down.
            Text(28 * std::sin(a) - w / 2, -28 * std::cos(a) - 4.725f, 1.35f, t, ink);
        }
    }
    // 43200 seconds are twelve hours: 10800 gives 0.25, and the hour hand points right, at 3.
    Hand(std::fmod(seconds, 43200.0f) / 43200, -4, 22, preview ? 8 : 4.6f, ink);
    Hand(std::fmod(seconds, 3600.0f) / 3600, -5, 33, preview ? 6 : 2.7f, ink);
    Hand(std::fmod(seconds, 60.0f) / 60, -9, 38, preview ? 4 : 1.45f, sec);
    Disc(0, 0, 3.8f, ink, 16);
    Disc(0, 0, 1.9f, sec, 16);
    // Half the diameter over the radius 50 is diameter / 100, hence 0.01.
    const float k = 0.01f * (preview ? st.previewDiameter : st.diameter);
    for (size_t i = first; i < vertices_.size(); ++i) {
        OverlayVertex& v = vertices_[i];
        // The face lies in the plane y = 0 of the space that clip starts from, with the face's y
        // running along z.
        const glm::vec4 p = clip * glm::vec4(k * v.x, 0, k * v.y, 1);
        // A point at or behind the eye cannot be projected, so the whole face is taken back out;
        // what was drawn before it stays.
        if (p.w <= 0) {
            vertices_.resize(first);
            return false;
        }
        // This is the inverse of the mapping in the vertex shader, so the vertex ends at p.xy /
        // p.w in the picture.
        v.x = 320 + halfW * p.x / p.w;
        v.y = 240 - halfH * p.y / p.w;
        v.a *= alphaScale;
    }
    return true;
}

// c is the slot's centre. The key cap sits 2 units in from the lower right corner: 15 is its
// height 13 plus 2.
void Overlay::DrawSlotLabel(const std::string& stamp, const std::string& key, glm::vec2 c, float slot, float alpha) {
    if (!stamp.empty()) {
        Rect(c.x - 7, c.y - 8, 15, 10, {0.87f, 0.88f, 0.75f, alpha});
        Text(c.x - 5, c.y - 7, 1, stamp, {0.04f, 0.05f, 0.04f, alpha});
    }
    if (!key.empty()) {
        const float w = KeyCapWidth(key);
        KeyCap(c.x + slot / 2 - w - 2, c.y + slot / 2 - 15, key, {0.91f, 0.98f, 0.9f, alpha});
    }
}

namespace {

// The text's scale, made smaller where the text would run past `room` canvas units.
float FitScale(const std::string& text, float scale, float room) {
    const float width = Overlay::TextWidth(text, 1.0f);
    // Thirty characters are 179 dots wide: at scale 2.6 they need 465 units, so a room of 310
    // brings the scale down to 310 / 179 = 1.73. Empty text has width 0 and keeps its scale, which
    // avoids a division by zero.
    return width > 0 && width * scale > room ? room / width : scale;
}

}  // namespace

// Two layouts: pages marked graphics have a panel fixed at the top with tighter rows and brackets
// round the selected value, and the others a panel centred by its height.
void Overlay::DrawMenu(const MenuPage& page) {
    const glm::vec4 sel(0.4f, 1, 0.42f, 0.98f), other(0.96f, 0.97f, 0.96f, 0.98f);
    const float rows = float(page.rows.size());
    if (!page.graphics) {
        ShadowedText(44 - ox, 40 - oy, 3.8f, page.title, other, 2);
        const float m = 34 * rows + 74, y0 = std::round((480 - m) / 2) - 4;
        Rect(136, y0, 368, m, {0.02f, 0.04f, 0.03f, 0.8f});
        Rect(136, y0, 368, 2, {0.4f, 1, 0.42f, 0.55f});
        for (size_t i = 0; i < page.rows.size(); ++i) {
            const float y = y0 + 22 + 34 * float(i);
            const bool on = int(i) == page.selected;
            const glm::vec4& c = on ? sel : other;
            if (on) ShadowedText(154, y, 2.6f, ">", c, 1.5f);
            const std::string& v = page.rows[i].value;
            // A label stays inside the panel and clear of its value.
            const float end = v.empty() ? 490 : 482 - TextWidth(v, 2.6f) - 12;
            ShadowedText(180, y, FitScale(page.rows[i].label, 2.6f, end - 180), page.rows[i].label, c, 1.5f);
            if (!v.empty()) ShadowedText(482 - TextWidth(v, 2.6f), y, 2.6f, v, c, 1.5f);
        }
        const float hs = FitScale(page.hint, 1.4f, 368 - 16);
        Text(CentredX(page.hint, hs), y0 + m - 22, hs, page.hint, {0.74f, 0.8f, 0.74f, 0.92f});
        return;
    }
    ShadowedText(44 - ox, 36 - oy, 3.6f, page.title, other, 2);
    const float m = 26 * rows + 54;
    Rect(112, 82, 416, m, {0.02f, 0.04f, 0.03f, 0.84f});
    Rect(112, 82, 416, 2, {0.4f, 1, 0.42f, 0.55f});
    for (size_t i = 0; i < page.rows.size(); ++i) {
        const float y = 96 + 26 * float(i);
        const bool on = int(i) == page.selected;
        const glm::vec4& c = on ? sel : other;
        if (on) ShadowedText(128, y, 2.2f, ">", c, 1.5f);
        std::string v = page.rows[i].value;
        // The brackets are added before the width is measured, so the value stays right-aligned
        // and the label gives way to the wider text.
        if (!v.empty() && on) v = "< " + v + " >";
        const float end = v.empty() ? 516 : 510 - TextWidth(v, 2.2f) - 12;
        ShadowedText(150, y, FitScale(page.rows[i].label, 2.2f, end - 150), page.rows[i].label, c, 1.5f);
        if (!v.empty()) ShadowedText(510 - TextWidth(v, 2.2f), y, 2.2f, v, c, 1.5f);
    }
    const float hs = FitScale(page.hint, 1.35f, 416 - 16);
    Text(CentredX(page.hint, hs), 82 + m - 20, hs, page.hint, {0.74f, 0.8f, 0.74f, 0.92f});
}

// The lamp shows okFlash ahead of wrongFlash when both are set, while the digits look at
// wrongFlash alone.
void Overlay::DrawKeypad(const KeypadView& v) {
    const glm::vec4 state = v.okFlash ? glm::vec4(0.25f, 1, 0.35f, 1)
                            : v.wrongFlash ? glm::vec4(1, 0.22f, 0.16f, 1)
                                           : glm::vec4(0.3f, 0.92f, 0.38f, 0.92f);
    Rect(204, 86, 232, 312, {0.32f, 0.34f, 0.33f, 0.98f});
    Rect(212, 94, 216, 296, {0.18f, 0.2f, 0.21f, 0.95f});
    Disc(232, 114, 5, state, 16);
    Rect(248, 102, 162, 34, {0.06f, 0.09f, 0.07f, 0.98f});
    std::string digits;
    // Four places are shown whatever the entry's length: an entry of 12 becomes 1 2 _ _, and
    // characters past the fourth are left out.
    for (size_t i = 0; i < 4; ++i) {
        if (i) digits += ' ';
        digits += i < v.entry.size() ? v.entry[i] : '_';
    }
    ShadowedText(268, 110, 2.8f, digits, v.wrongFlash ? glm::vec4(1, 0.3f, 0.25f, 1) : glm::vec4(0.35f, 1, 0.42f, 1), 1);
    const char* keys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "OK"};
    for (int i = 0; i < 12; ++i) {
        // The cursor counts keys row by row, three to a row: 10 is the 0 key, in column 1 of row 3
        // counted from 0, at x 292 and y 314.
        const float x = 228 + 64 * float(i % 3), y = 152 + 54 * float(i / 3);
        const bool cur = i == v.cursor;
        Rect(x, y, 54, 44, cur ? glm::vec4(0.3f, 0.52f, 0.32f, 0.96f) : glm::vec4(0.28f, 0.3f, 0.29f, 0.96f));
        Rect(x + 2, y + 2, 50, 40, cur ? glm::vec4(0.18f, 0.32f, 0.2f, 0.96f) : glm::vec4(0.14f, 0.15f, 0.15f, 0.96f));
        ShadowedText(x + 27 - TextWidth(keys[i], 2.4f) / 2, y + 13, 2.4f, keys[i], {0.92f, 0.94f, 0.9f, 0.98f}, 1);
    }
}

void Overlay::DrawEndingTitles(const EndingView& v, float t) {
    const float g = v.glassEnd;
    // Nothing shows before glassEnd, the prompt included, even if promptSec is earlier. From then
    // the titles fade in over 1.1 seconds.
    if (t < g) return;
    const float a = std::clamp((t - g) / 1.1f, 0.0f, 1.0f);
    ShadowedText(CentredX(v.title, 5.4f), 186, 5.4f, v.title, {0.95f, 0.96f, 0.93f, a}, 2.2f);
    ShadowedText(CentredX(v.subtitle, 2.2f), 246, 2.2f, v.subtitle, {0.58f, 0.92f, 0.6f, 0.92f * a}, 1.4f);
    if (t >= v.promptSec)
        ShadowedText(CentredX(v.prompt, 1.6f), 342, 1.6f, v.prompt,
                     {0.62f, 0.66f, 0.62f, 0.85f * std::clamp((t - v.promptSec) / 0.8f, 0.0f, 1.0f)}, 1);
}

}  // namespace Veyl
