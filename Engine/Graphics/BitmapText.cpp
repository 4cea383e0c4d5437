/*
 * Builds the font's shader program and texture atlas from compiled-in tables and keeps both in one
 * process-wide state that the accessors read. Init links the program first and unpacks the atlas
 * only once that has worked, so a failure has just the program to undo. The atlas is made in two
 * passes over the glyphs: one reads the metrics and adds up the widths, the other places each
 * drawable glyph and copies its pixels. Building needs a current OpenGL context, and so does
 * releasing what was built.
 */
#include "Engine/Graphics/BitmapText.h"

#include <epoxy/gl.h>

#include <array>
#include <vector>

#include "Engine/Graphics/GlHelpers.h"

namespace Vorn::Text::BitmapText {

namespace {

#include "Engine/Graphics/BitmapFontData.inc"

const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
uniform mat4 mvp;
out vec2 uv;
void main() {
    uv = texCoord;
    gl_Position = mvp * vec4(position, 0.0, 1.0);
}
)";

const char* kFragmentSource = R"(#version 330 core
in vec2 uv;
uniform sampler2D diffuse;
uniform vec4 color = vec4(1.0);
out vec4 fragColor;
void main() {
    fragColor = texture(diffuse, uv) * color;
}
)";

struct State {
    bool initialised = false;
    GLuint program = 0;
    GLint colorLocation = -1;
    GLuint texture = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    std::array<BitmapGlyph, kTableSize> table{};
};

State& S() {
    static State state;
    return state;
}

// Handed out by reference for codes outside the table, so it has to outlive every caller.
const BitmapGlyph kNoGlyph{};

// Deletes only what is held and zeroes the names, so it serves a half-built state as well as a
// full one and may run twice. The glyph table and atlas size keep their old values until the next
// build.
void ReleaseAll() {
    State& s = S();
    if (s.program) glDeleteProgram(s.program);
    s.program = 0;
    if (s.texture) glDeleteTextures(1, &s.texture);
    s.texture = 0;
    s.initialised = false;
}

// On a failed link the program stays in the state; Init deletes it through ReleaseAll.
bool BuildProgram() {
    State& s = S();
    GLuint vs = Vorn::Gl::CompileSource(GL_VERTEX_SHADER, kVertexSource);
    if (!vs) return false;
    GLuint fs = Vorn::Gl::CompileSource(GL_FRAGMENT_SHADER, kFragmentSource);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    s.program = glCreateProgram();
    glAttachShader(s.program, vs);
    glAttachShader(s.program, fs);
    glBindAttribLocation(s.program, 0, "position");
    glBindAttribLocation(s.program, 1, "texCoord");
    glBindFragDataLocation(s.program, 0, "fragColor");
    glLinkProgram(s.program);
    // The linked program keeps its own executable. A shader left attached would only be marked for
    // deletion and live as long as the program.
    glDetachShader(s.program, vs);
    glDetachShader(s.program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(s.program, GL_LINK_STATUS, &ok);
    if (ok != 1) return false;

    // glUniform calls act on the program in use, so it is bound for these defaults. Sampler value
    // 0 means the atlas must be bound to texture unit 0 when drawing.
    glUseProgram(s.program);
    glGetUniformLocation(s.program, "mvp");
    s.colorLocation = glGetUniformLocation(s.program, "color");
    glUniform1i(glGetUniformLocation(s.program, "diffuse"), 0);
    glUniform4f(s.colorLocation, 1.0f, 1.0f, 1.0f, 1.0f);
    glUseProgram(0);
    return true;
}

// Pixels take two bits each, lowest bits first, so none straddles two words. Pixel 33 starts at
// bit 66: word 1, shifted right by 2.
int StreamPixel(int p) {
    const uint64_t word = kGlyphPixels[(2 * p) / 64];
    return static_cast<int>((word >> ((2 * p) % 64)) & 3u);
}

void BuildAtlas() {
    State& s = S();
    s.table.fill(BitmapGlyph{});
    std::array<BitmapGlyph, kGlyphCount> records{};
    std::array<int, kGlyphCount> above{};
    int widthSum = 0, drawableCount = 0;
    for (int i = 0; i < kGlyphCount; ++i) {
        const uint64_t d = kGlyphDescriptors[i];
        BitmapGlyph& g = records[i];
        g.ch = kGlyphChars[i];
        g.sheetX = static_cast<int>(d & 0xFFFF);
        g.sheetY = 0;
        g.width = static_cast<int>((d >> 16) & 0xFF);
        g.height = kCellHeight;
        above[i] = static_cast<int>((d >> 24) & 0xFF);
        const int below = static_cast<int>((d >> 32) & 0xFF);
        // Margins count against the cell: 2 empty rows above and 3 below leave 17 - 2 - 3 = 12
        // stored rows.
        g.drawable = g.width > 0 && kCellHeight - above[i] - below > 0;
        if (g.drawable) {
            widthSum += g.width;
            ++drawableCount;
        }
    }
    // One empty column at the left and one after each drawable glyph keep neighbours apart; the
    // two extra rows do the same above and below.
    s.atlasWidth = 1 + widthSum + drawableCount;
    s.atlasHeight = kCellHeight + 2;

    // Pixel values: 0 transparent, 1 opaque black, 2 opaque white.
    static constexpr uint8_t kColours[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}};
    std::vector<uint8_t> pixels(static_cast<size_t>(s.atlasWidth) * s.atlasHeight * 4, 0);
    const float aw = static_cast<float>(s.atlasWidth), ah = static_cast<float>(s.atlasHeight);
    // The stream position runs on from glyph to glyph and is never reset, so the glyphs must be
    // visited in table order.
    int pen = 1, stream = 0;
    for (int i = 0; i < kGlyphCount; ++i) {
        BitmapGlyph& g = records[i];
        if (!g.drawable) continue;
        g.uMin = pen / aw;
        g.uMax = g.uMin + g.width / aw;
        // The first uploaded row is v = 0 and holds the top, so vMin is the cell's upper edge:
        // 1/19, with vMax at 18/19.
        g.vMin = 1.0f / ah;
        g.vMax = g.vMin + kCellHeight / ah;
        const int below = static_cast<int>((kGlyphDescriptors[i] >> 32) & 0xFF);
        const int rows = kCellHeight - above[i] - below;
        for (int r = 0; r < rows; ++r) {
            for (int x = 0; x < g.width; ++x) {
                const uint8_t* c = kColours[StreamPixel(stream++)];
                // The 1 skips the empty top row; a glyph with 2 empty rows above it starts in
                // atlas row 3.
                const size_t at = (static_cast<size_t>(1 + above[i] + r) * s.atlasWidth + pen + x) * 4;
                for (int k = 0; k < 4; ++k) pixels[at + k] = c[k];
            }
        }
        pen += g.width + 1;
    }
    for (const BitmapGlyph& g : records) {
        const int code = static_cast<unsigned char>(g.ch);
        if (code >= kFirstCode && code <= kLastCode) s.table[code - kFirstCode] = g;
    }

    glGenTextures(1, &s.texture);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    // Alignment 1 matches the tightly packed rows whatever the caller had set, and the caller's
    // value goes back after the upload.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.atlasWidth, s.atlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // Only level 0 exists. OpenGL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

bool Init() {
    State& s = S();
    if (s.initialised) return true;
    if (!BuildProgram()) {
        ReleaseAll();
        return false;
    }
    BuildAtlas();
    s.initialised = true;
    return true;
}

void Shutdown() { ReleaseAll(); }

bool Initialised() { return S().initialised; }
unsigned Program() { return S().program; }
int ColorLocation() { return S().colorLocation; }
unsigned FontTexture() { return S().texture; }
int AtlasWidth() { return S().atlasWidth; }
int AtlasHeight() { return S().atlasHeight; }

const BitmapGlyph& Glyph(int code) {
    if (code < kFirstCode || code > kLastCode) return kNoGlyph;
    return S().table[code - kFirstCode];
}

}  // namespace Vorn::Text::BitmapText
