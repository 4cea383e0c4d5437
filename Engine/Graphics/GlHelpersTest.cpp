/*
 * Checks the GLSL rewrite as plain text without a context, and the other helpers against a live
 * one from the shared fixture. The GL tests prepare state or objects with raw GL calls, run a
 * helper, then query GL or compare bytes to see its effect. The fixture skips them without a
 * display, clears pending errors before each test and fails a test that leaves one behind. The
 * context outlives a single test, so pack alignment and bindings changed here are set back by
 * hand.
 */
#include "Engine/Graphics/GlHelpers.h"

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Graphics/GlTestFixture.h"

using namespace Vorn;

namespace {

// Must match the rewrite's preamble character for character, up to but not including the #line
// directive, because the results are compared as whole strings.
const char* kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
    "precision highp sampler3D;\nprecision highp sampler2DShadow;\nprecision highp sampler2DArray;\n";

TEST(GlslEsRewrite, Cases) {
    struct Case {
        std::string source;
        std::string expected;
    };
    const std::string body = "out vec4 c;\nvoid main(){c=vec4(1.0);}\n";
    // The number after #line is the count of newlines ahead of the directive plus 2: none gives 2,
    // two blank lines give 4, and the byte order mark followed by one line break gives 3. A
    // version line with no newline leaves an empty body. The last four sources hold no complete
    // #version at the start and must come back unchanged, byte order mark included.
    const std::vector<Case> cases = {
        {"#version 330 core\n" + body, std::string(kEsHeader) + "#line 2\n" + body},
        {"\n\n#version 330 core\nx", std::string(kEsHeader) + "#line 4\nx"},
        {"\xEF\xBB\xBF \t\r\n#version 330 core\r\nx", std::string(kEsHeader) + "#line 3\nx"},
        {"#version 330 core", std::string(kEsHeader) + "#line 2\n"},
        {"void main(){}", "void main(){}"},
        {"\xEF\xBB\xBF void main(){}", "\xEF\xBB\xBF void main(){}"},
        {"  #versio", "  #versio"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Gl::ToGlslEs(c.source), c.expected) << c.source;
    EXPECT_EQ(Gl::ToGlslEs("#version 330 core\n" + body).find("330"), std::string::npos);
}

class GlHelpers : public Testing::GlFixture {};

TEST_F(GlHelpers, CapsDescribeTheContextAndLeaveNoError) {
    glBindTexture(GL_TEXTURE_2D, 12345678);  // a stale error the drain must remove
    // The forced refresh makes the queries and the error drain run even if the record was filled
    // earlier.
    const Gl::Caps& caps = Gl::QueryCaps(true);
    EXPECT_TRUE(Gl::CapsFilled());
    EXPECT_GT(caps.major, 2);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_GE(caps.maxRenderbufferSize, 2048);
    EXPECT_GE(caps.maxTextureUnits, 16);
    EXPECT_FALSE(caps.renderer.empty());
    EXPECT_FALSE(caps.version.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Drivers differ here, so the expected value follows what the context reports instead of
    // assuming the extension exists.
    bool aniso = Gl::HasExtension("GL_EXT_texture_filter_anisotropic") ||
                 Gl::HasExtension("GL_ARB_texture_filter_anisotropic");
    if (aniso)
        EXPECT_GE(caps.maxAnisotropy, 1.0f);
    else
        EXPECT_EQ(caps.maxAnisotropy, 0.0f);
    bool debug = caps.major > 4 || (caps.major == 4 && caps.minor >= 3) || Gl::HasExtension("GL_KHR_debug");
    EXPECT_EQ(caps.debugOutput, debug);
    // Without refresh the same record comes back untouched.
    EXPECT_EQ(&Gl::QueryCaps(), &caps);
}

TEST_F(GlHelpers, ExtensionsMatchWholeNamesOnly) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    ASSERT_GT(count, 0);
    // Taking a name from the driver itself guarantees one real match on any machine. Cutting its
    // last letter or adding one must then miss, which a prefix or substring search would not do.
    std::string first = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, 0));
    EXPECT_TRUE(Gl::HasExtension(first.c_str()));
    EXPECT_FALSE(Gl::HasExtension(first.substr(0, first.size() - 1).c_str()));
    EXPECT_FALSE(Gl::HasExtension((first + "x").c_str()));
    EXPECT_FALSE(Gl::HasExtension("GL_VORN_no_such_extension"));
}

TEST_F(GlHelpers, TextureReadBackKeepsCallerState) {
    // The last texel has four different values, so swapped channels or a lost alpha would show up.
    const uint8_t texels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    GLuint tex = 0, other = 0;
    glGenTextures(1, &tex);
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // Another texture and an alignment that is not GL's default of 4 are set on purpose: a helper
    // that reset to defaults instead of restoring the caller's values would fail the checks below.
    glBindTexture(GL_TEXTURE_2D, other);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    // Sixteen bytes hold 2 x 2 RGBA pixels. The fill value shows that the rejected calls write
    // nothing.
    std::vector<uint8_t> out(16, 0xAB);
    EXPECT_FALSE(Gl::ReadTextureRgba(0, 2, 2, out.data()));
    EXPECT_FALSE(Gl::ReadTextureRgba(tex, 0, 2, out.data()));
    EXPECT_FALSE(Gl::ReadTextureRgba(tex, 2, 2, nullptr));
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0xAB));

    ASSERT_TRUE(Gl::ReadTextureRgba(tex, 2, 2, out.data()));
    // Upload and read-back use the same row order, so the bytes match without a flip.
    EXPECT_EQ(0, std::memcmp(out.data(), texels, sizeof texels));
    GLint bound = 0, alignment = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    EXPECT_EQ(alignment, 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &tex);
    glDeleteTextures(1, &other);
}

TEST_F(GlHelpers, FramebufferRoundTripReadsBackWhatWasDrawn) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // One red pixel at (1, 0) and a green one at (0, 1): rows come back bottom row first.
    glEnable(GL_SCISSOR_TEST);
    // glClear respects the scissor box, so a 1 x 1 box paints a single pixel without any shader or
    // geometry.
    glScissor(1, 0, 1, 1);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 1, 1, 1);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Three pixels a row is 9 bytes: only correct without row padding.
    std::vector<uint8_t> rgb(3 * 2 * 3 + 1, 0xCD);
    // The spare byte at the end guards against overrun. With the caller's alignment of 4 the
    // second row would start at byte 12 instead of 9 and run over that byte, so both checks below
    // would catch it.
    Gl::ReadPixelsRgb(3, 2, rgb.data());
    const std::vector<uint8_t> expected = {0, 0, 255, 255, 0, 0, 0, 0, 255,   // bottom row
                                           0, 255, 0, 0, 0, 255, 0, 0, 255};  // row above
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.end() - 1), expected);
    EXPECT_EQ(rgb.back(), 0xCD);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);

    std::vector<uint8_t> untouched(12, 0x11);
    Gl::ReadPixelsRgb(0, 2, untouched.data());
    Gl::ReadPixelsRgb(2, -1, untouched.data());
    Gl::ReadPixelsRgb(2, 2, nullptr);
    EXPECT_EQ(untouched, std::vector<uint8_t>(12, 0x11));
}

TEST_F(GlHelpers, DeletersReleaseTheirObjects) {
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    // A name from glGenVertexArrays or glGenBuffers becomes an object only at its first bind;
    // without these binds glIsVertexArray and glIsBuffer would be false before the deletion too.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ASSERT_TRUE(glIsShader(shader) && glIsVertexArray(vao) && glIsBuffer(buffer));
    Gl::DeleteShaderId(&shader);
    Gl::DeleteVertexArrayId(&vao);
    Gl::DeleteBufferId(&buffer);
    // The deleters leave the variables' numbers alone, so the same names can still be queried
    // here.
    EXPECT_FALSE(glIsShader(shader));
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(buffer));

    Gl::VertexArray pair;
    glGenVertexArrays(1, &pair.vao);
    glGenBuffers(1, &pair.vbo);
    glBindVertexArray(pair.vao);
    glBindBuffer(GL_ARRAY_BUFFER, pair.vbo);
    glBindVertexArray(0);
    // The buffer is still bound to GL_ARRAY_BUFFER at this point; deleting it sets that binding
    // back to 0.
    Gl::DeleteVertexArray(&pair);
    EXPECT_FALSE(glIsVertexArray(pair.vao));
    EXPECT_FALSE(glIsBuffer(pair.vbo));
}

}  // namespace

// Covers both outcomes: a valid stage returns a shader that the caller must delete, and a broken
// one returns 0 with nothing left to delete.
TEST_F(GlHelpers, CompileSourceGivesTheShaderOrZeroWithTheDriversLogCut) {
    const char* good = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    const unsigned shader = Gl::CompileSource(GL_FRAGMENT_SHADER, good);
    ASSERT_NE(shader, 0u);
    EXPECT_TRUE(glIsShader(shader));
    glDeleteShader(shader);

    // Many errors make a long log, which the caller's limit cuts.
    std::string broken = "#version 330 core\n";
    for (int i = 0; i < 60; ++i) broken += "undefined_call_" + std::to_string(i) + "();\n";
    std::string log;
    // The limit counts characters without the terminating null, so a log of exactly 100 is still
    // within it.
    EXPECT_EQ(Gl::CompileSource(GL_FRAGMENT_SHADER, broken.c_str(), &log, 100), 0u);
    EXPECT_FALSE(log.empty());
    EXPECT_LE(log.size(), 100u);
    EXPECT_EQ(Gl::CompileSource(GL_FRAGMENT_SHADER, broken.c_str()), 0u);  // no log wanted
    // A failed compile is reported through the shader's status and is not a GL error, so the queue
    // must still be empty.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
