#pragma once
// A tiny text renderer that needs no font file: an 83-glyph pixel font compiled into the
// program, unpacked at start-up into one RGBA atlas, with its own two-stage program
// (attributes "position" 0 and "texCoord" 1, uniforms "mvp", "diffuse" and "color").
// Process-wide; main thread only.
#include <cstdint>

namespace Vorn::Text {

struct BitmapGlyph {
    char ch = 0;
    int sheetX = 0;  // position in the designer's sheet; not used for layout
    int sheetY = 0;
    int width = 0;   // advance and cell width
    int height = 0;  // 17 for every glyph
    float uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    bool drawable = false;
};

namespace BitmapText {

constexpr int kFirstCode = 32;   // space
constexpr int kLastCode = 122;   // 'z'
constexpr int kTableSize = kLastCode - kFirstCode + 1;
constexpr int kCellHeight = 17;

// Builds program, atlas and glyph table; true at once when already done. False (and nothing
// left behind) when the program does not compile or link.
bool Init();
// Releases program and atlas; a later Init builds everything again.
void Shutdown();

bool Initialised();
unsigned Program();
int ColorLocation();
unsigned FontTexture();
int AtlasWidth();
int AtlasHeight();
// The record of a character; an all-zero record for codes without a glyph.
const BitmapGlyph& Glyph(int code);

}  // namespace BitmapText
}  // namespace Vorn::Text
