#pragma once
// Small OpenGL services shared by every renderer. All of them run on the thread that owns the
// context and expect a current 3.3 core context with the functions loaded (libepoxy).
//
//   Caps / QueryCaps       what the live context can do (filled once, refreshed on request)
//   HasExtension           exact match against the context's extension strings
//   ReadTextureRgba        level 0 of a texture into memory, caller's state kept
//   ReadPixelsRgb          lower-left rectangle of the read framebuffer into memory
//   ToGlslEs               desktop GLSL 3.30 source to GLSL ES 3.00, line numbers kept
//   CompileSource          one shader stage from source text, 0 and the log on failure
//   LinkStages             a program from two compiled stages, 0 and the log on failure
//   Delete*                one-line deleters for scope guards
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vorn::Gl {

struct Caps {
    int major = 0;
    int minor = 0;
    int maxTextureSize = 0;
    int maxSamples = 0;
    int maxTextureUnits = 0;
    int maxRenderbufferSize = 0;
    float maxAnisotropy = 0.0f;  // 0 when no anisotropy extension is present
    bool debugOutput = false;
    std::string vendor;
    std::string renderer;
    std::string version;
};

// One vertex array with its one vertex buffer.
struct VertexArray {
    unsigned vao = 0;
    unsigned vbo = 0;
};

// The process-wide record; filled on first use or when refresh is true. Leaves no GL error behind.
const Caps& QueryCaps(bool refresh = false);
// True once QueryCaps has filled the record since start.
bool CapsFilled();

bool HasExtension(const char* name);

// False for texture 0, a size below 1 or a null buffer. The texture's own level-0 size decides
// how much is written, so out must hold at least that many RGBA pixels.
bool ReadTextureRgba(unsigned texture, int width, int height, uint8_t* out);
// Bottom row first, three bytes a pixel, no row padding. Does nothing for a bad size or null out.
void ReadPixelsRgb(int width, int height, uint8_t* out);

std::string ToGlslEs(const std::string& source);

// Creates, sets the source of and compiles one stage. On failure the shader is deleted, the
// driver's log (at most logLimit characters) goes to *log when given, and the result is 0.
unsigned CompileSource(unsigned type, const char* source, std::string* log = nullptr, size_t logLimit = 2047);
// Attaches both stages to a new program and links it; the stages are deleted either way. On
// failure the program is deleted, the log goes to *log when given, and the result is 0.
unsigned LinkStages(unsigned vertex, unsigned fragment, std::string* log = nullptr, size_t logLimit = 2047);

void DeleteShaderId(unsigned* name);
void DeleteVertexArrayId(unsigned* name);
void DeleteBufferId(unsigned* name);
void DeleteVertexArray(VertexArray* pair);

}  // namespace Vorn::Gl
