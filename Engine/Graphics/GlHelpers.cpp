/*
 * Wraps small jobs on the current GL context: reading its limits, copying pixels back to memory,
 * building shaders and deleting objects, plus a GLSL rewrite that is plain text work and makes no
 * GL call. The limits live in one shared record behind a flag, so later calls return it without
 * asking the driver until a caller requests a refresh. Both read-back functions save the GL state
 * they change and put it back. Shaders go through two steps: stages returned by CompileSource are
 * handed to LinkStages, which uses them up.
 */
#include "Engine/Graphics/GlHelpers.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace Vorn::Gl {

namespace {

Caps g_caps;
bool g_capsFilled = false;

// glGetString gives null when the query fails, and building a std::string from null is undefined,
// so that case becomes an empty string.
std::string GlString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

}  // namespace

const Caps& QueryCaps(bool refresh) {
    if (g_capsFilled && !refresh) return g_caps;
    // Clearing first keeps a refresh from mixing in old values: a limit whose query fails stays at
    // its default. References handed out earlier still point at this same record and see the new
    // contents.
    g_caps = Caps{};
    g_capsFilled = true;

    g_caps.vendor = GlString(GL_VENDOR);
    g_caps.renderer = GlString(GL_RENDERER);
    g_caps.version = GlString(GL_VERSION);

    glGetIntegerv(GL_MAJOR_VERSION, &g_caps.major);
    glGetIntegerv(GL_MINOR_VERSION, &g_caps.minor);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g_caps.maxTextureSize);
    glGetIntegerv(GL_MAX_SAMPLES, &g_caps.maxSamples);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &g_caps.maxTextureUnits);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &g_caps.maxRenderbufferSize);

    if (HasExtension("GL_EXT_texture_filter_anisotropic") || HasExtension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &g_caps.maxAnisotropy);

    // KHR_debug became core in 4.3, so 4.3 passes by version alone, while 4.2 or 3.3 must list the
    // extension.
    if (g_caps.major > 4 || (g_caps.major == 4 && g_caps.minor >= 3))
        g_caps.debugOutput = true;
    else
        g_caps.debugOutput = HasExtension("GL_KHR_debug");

    // A query the driver rejects must not trip the frame loop's error check later.
    while (glGetError() != GL_NO_ERROR) {
    }
    return g_caps;
}

bool CapsFilled() { return g_capsFilled; }

// Walks the driver's indexed list on every call, because core profiles no longer offer the single
// joined string. Nothing is cached, so keep it out of hot loops.
bool HasExtension(const char* name) {
    if (!name) return false;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* ext = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (!ext) continue;
        if (std::strcmp(reinterpret_cast<const char*>(ext), name) == 0) return true;
    }
    return false;
}

bool ReadTextureRgba(unsigned texture, int width, int height, uint8_t* out) {
    if (texture == 0 || width < 1 || height < 1 || !out) return false;
    GLint alignment = 4;
    GLint previous = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    // With a pack alignment of 8, a row of three RGBA pixels (12 bytes) would be padded to 16; 1
    // keeps the rows packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return true;
}

void ReadPixelsRgb(int width, int height, uint8_t* out) {
    if (width <= 0 || height <= 0 || !out) return;
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

std::string ToGlslEs(const std::string& source) {
    size_t pos = 0;
    // The UTF-8 byte order mark is skipped only for the search; a source returned unchanged keeps
    // it. The casts matter where char is signed, since 0xEF would then compare as a negative
    // number.
    if (source.size() >= 3 && static_cast<unsigned char>(source[0]) == 0xEF &&
        static_cast<unsigned char>(source[1]) == 0xBB && static_cast<unsigned char>(source[2]) == 0xBF)
        pos = 3;
    while (pos < source.size() &&
           (source[pos] == ' ' || source[pos] == '\t' || source[pos] == '\r' || source[pos] == '\n'))
        ++pos;
    // Anything but whitespace ahead of the directive, even a comment, means the source comes back
    // as it was.
    if (source.size() - pos < 8 || source.compare(pos, 8, "#version") != 0) return source;

    size_t lineEnd = source.find('\n', pos);
    size_t linesBefore = 0;
    for (size_t i = 0; i < pos; ++i)
        if (source[i] == '\n') ++linesBefore;

    // ES requires the version on the first line and gives several of these sampler types, and
    // floats in fragment shaders, no default precision.
    std::string out =
        "#version 300 es\n"
        "precision highp float;\n"
        "precision highp int;\n"
        "precision highp sampler2D;\n"
        "precision highp sampler3D;\n"
        "precision highp sampler2DShadow;\n"
        "precision highp sampler2DArray;\n"
        "#line ";
    // The directive sits on line linesBefore + 1 and the body starts one below. Two blank lines
    // ahead of it give 4, so compile errors keep the numbers of the original text.
    out += std::to_string(linesBefore + 2);
    out += '\n';
    if (lineEnd != std::string::npos) out.append(source, lineEnd + 1, std::string::npos);
    return out;
}

void DeleteShaderId(unsigned* name) {
    if (name) glDeleteShader(*name);
}

void DeleteVertexArrayId(unsigned* name) {
    if (name) glDeleteVertexArrays(1, name);
}

void DeleteBufferId(unsigned* name) {
    if (name) glDeleteBuffers(1, name);
}

// GL ignores the name 0, so a pair that was never filled is accepted. The fields keep their old
// numbers afterwards.
void DeleteVertexArray(VertexArray* pair) {
    if (!pair) return;
    glDeleteBuffers(1, &pair->vbo);
    glDeleteVertexArrays(1, &pair->vao);
}

unsigned CompileSource(unsigned type, const char* source, std::string* log, size_t logLimit) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    if (log) {
        // GL counts the terminating null in the buffer size but not in length, so a limit of 100
        // needs 101 bytes.
        std::string text(logLimit + 1, '\0');
        GLsizei length = 0;
        glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), &length, text.data());
        text.resize(static_cast<size_t>(std::max<GLsizei>(0, length)));
        *log = std::move(text);
    }
    glDeleteShader(shader);
    return 0;
}

unsigned LinkStages(unsigned vertex, unsigned fragment, std::string* log, size_t logLimit) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; it goes away once the program does. The caller
    // must not use either stage name after this call, even when linking fails.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    if (log) {
        std::string text(logLimit + 1, '\0');
        GLsizei length = 0;
        glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), &length, text.data());
        text.resize(static_cast<size_t>(std::max<GLsizei>(0, length)));
        *log = std::move(text);
    }
    glDeleteProgram(program);
    return 0;
}

}  // namespace Vorn::Gl
