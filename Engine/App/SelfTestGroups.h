#pragma once
// The regression groups of RunEngineTests, one function each, in run order. Each throws the
// message of its first failing check.
struct GLFWwindow;

namespace Vorn::Tests {

void UnicodeTextGroup();       // logical storage, Arabic shaping, bidi, wrapping, glyph texture
void InlineGlyphGroup();       // inline input glyphs: widths, wrapping, Arabic bidi
void HeldKeysGroup(GLFWwindow* window);
void FrameTimeClampGroup();
void RayGroup();
void TextureGroup();
void ShaderGroup();
void PostProcessGroup();
void PortabilityGroup();       // byte order, shader profiles, OS services

}  // namespace Vorn::Tests
