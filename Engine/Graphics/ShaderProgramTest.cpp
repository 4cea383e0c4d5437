/*
 * Tests shader loading, compiling, linking and uniform access against a real GL context. The
 * ShaderTest fixture points the asset root at the source tree and installs a sink that counts
 * loading pulses. Most tests write sources to a scratch directory through Load, then compare
 * exception texts with logs read straight from GL. One test swaps epoxy's function pointer to
 * count location queries, and another draws a triangle and reads pixels back.
 */
#include "Engine/Graphics/ShaderProgram.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/LoadingPulse.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/GlTestFixture.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;

namespace {
// Never reset between tests, so a test takes the value at its start and checks the difference.
int g_pulses = 0;
int g_locationQueries = 0;
PFNGLGETUNIFORMLOCATIONPROC g_realGetUniformLocation = nullptr;

// Counts the call and passes it on, so callers still get true locations.
GLint CountingGetUniformLocation(GLuint program, const GLchar* name) {
    ++g_locationQueries;
    return g_realGetUniformLocation(program, name);
}
}  // namespace


namespace {

// Builds one large triangle from gl_VertexID alone, so no vertex buffer is needed: ids 0, 1 and 2
// give (-1,-1), (3,-1) and (-1,3), which covers the whole viewport before transform is applied.
const char* kVertex =
    "#version 330 core\n"
    "uniform mat4 transform;\n"
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n"
    "    gl_Position = transform * vec4(p, 0.0, 1.0);\n"
    "}\n";
// Each uniform feeds the output colour, because a linker may drop one that does not and its
// location would then be -1. Dividing alpha by 255 lets an integer such as 128 come back as the
// same byte.
const char* kFragment =
    "#version 330 core\n"
    "uniform vec3 tint;\n"
    "uniform float scale;\n"
    "uniform vec2 offset;\n"
    "uniform int alpha;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    fragColor = vec4(tint * scale + vec3(offset, 0.0), float(alpha) / 255.0);\n"
    "}\n";

// Stands in for the loading screen so the tests can count work units.
const Loading::LoadingSink kCountingSink{[] { ++g_pulses; }, nullptr};

class ShaderTest : public Testing::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        Loading::SetLoadingSink(&kCountingSink);
        // Relative paths such as "Tests/fixtures/graphics/broken.frag" are resolved from here.
        Package::AssetRoot = Testing::SourceDir();
    }
    // Puts a carriage return before every line feed. Input should hold plain line feeds, since an
    // existing "\r\n" would become "\r\r\n".
    static std::string Crlf(const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }
    // Writes the source to a scratch file and loads it into a new shader of the given type.
    GLuint Load(GLenum type, const std::string& source, const char* name) {
        Testing::WriteBytes(dir_ / name, source);
        // The caller owns the returned shader and has to delete it.
        GLuint shader = glCreateShader(type);
        Gl::LoadShaderSource(&shader, dir_ / name);
        return shader;
    }
    // Turns the exception into its text so that tests can compare it; an empty string means the
    // shader compiled.
    std::string CompileError(GLuint shader) {
        try {
            Gl::CompileShader(&shader);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
    // Goes through the separate steps rather than LinkProgramFiles, since the sources are strings.
    // The shaders stay attached after glDeleteShader, so a test can link the program again.
    std::shared_ptr<ShaderProgram> Build(const std::string& vs, const std::string& fs) {
        auto program = std::make_shared<ShaderProgram>();
        GLuint v = Load(GL_VERTEX_SHADER, vs, "t.vert"), f = Load(GL_FRAGMENT_SHADER, fs, "t.frag");
        Gl::CompileShader(&v);
        Gl::CompileShader(&f);
        glAttachShader(program->program, v);
        glAttachShader(program->program, f);
        program->Link();
        glDeleteShader(v);
        glDeleteShader(f);
        return program;
    }
    Testing::TempDir dir_{"vorn-shader"};
};

TEST(CarriageReturns, AreRemovedAndLineFeedsKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "a\nb\n"}, {"\r\r\r", ""}, {"no returns\n", "no returns\n"}, {"x\ry", "xy"}, {"", ""}};
    // The pair is taken by value because StripCarriageReturns edits its argument in place and the
    // table is const.
    for (auto [in, out] : cases) {
        Gl::StripCarriageReturns(in);
        EXPECT_EQ(in, out);
    }
}

TEST_F(ShaderTest, MissingFileNamesTheAbsolutePath) {
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    // Both spellings must give one message: the "./" drops out and "graphics/.." cancels, leaving
    // Tests/fixtures/missing.vert.
    for (const char* path : {"Tests/fixtures/missing.vert", "Tests/./fixtures/graphics/../missing.vert"}) {
        try {
            Gl::LoadShaderSource(&shader, path);
            ADD_FAILURE() << "no exception for " << path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot open shader: " + (Testing::SourceDir() / "Tests/fixtures/missing.vert").lexically_normal().string());
        }
    }
    glDeleteShader(shader);
}

TEST_F(ShaderTest, CompileFailureCarriesTheDriverLog) {
    const int pulses = g_pulses;
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    Gl::LoadShaderSource(&shader, "Tests/fixtures/graphics/broken.frag");
    const std::string message = CompileError(shader);
    // Reads the log again with a larger buffer. CompileShader's 512 bytes include the terminating
    // zero, hence the comparison with the first 511 characters.
    char log[4096] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    ASSERT_GT(std::string(log).size(), 0u);
    EXPECT_EQ(message, "Shader compilation failed: " + std::string(log).substr(0, 511));
    // A failed compile must not count as a loading work unit.
    EXPECT_EQ(g_pulses, pulses);
    glDeleteShader(shader);

    // A log longer than the buffer is cut at 511 characters.
    std::string many = "#version 330 core\nvoid main() {\n";
    // Each line assigns to an undeclared name, which gives the driver 200 errors to report. With a
    // full buffer the message is 27 characters of prefix plus 511 of log, 538 in all.
    for (int i = 0; i < 200; ++i) many += "  undefined_name_" + std::to_string(i) + " = 1;\n";
    many += "}\n";
    GLuint big = Load(GL_FRAGMENT_SHADER, many, "many.frag");
    EXPECT_EQ(CompileError(big).size(), std::string("Shader compilation failed: ").size() + 511);
    glDeleteShader(big);
}

TEST_F(ShaderTest, WindowsLineEndsCompileLikeLineFeeds) {
    const int pulses = g_pulses;
    GLuint good = Load(GL_FRAGMENT_SHADER, Crlf(kFragment), "crlf.frag");
    char source[2048] = {};
    // Reading the source back from GL shows that the returns were gone before the compiler saw the
    // text.
    glGetShaderSource(good, sizeof source, nullptr, source);
    EXPECT_EQ(std::string(source), kFragment);
    EXPECT_EQ(CompileError(good), "");
    EXPECT_EQ(g_pulses, pulses + 1);
    glDeleteShader(good);

    const std::string broken = Testing::ReadBytes(Testing::SourceDir() / "Tests/fixtures/graphics/broken.frag");
    GLuint lf = Load(GL_FRAGMENT_SHADER, broken, "lf.frag");
    GLuint crlf = Load(GL_FRAGMENT_SHADER, Crlf(broken), "crlf2.frag");
    // GL receives only text and no file name, so the two logs can match exactly, line numbers
    // included.
    EXPECT_EQ(CompileError(crlf), CompileError(lf));
    glDeleteShader(lf);
    glDeleteShader(crlf);
}

TEST_F(ShaderTest, LinkFailureCarriesTheLogAndLeavesTheCacheEmpty) {
    auto program = std::make_shared<ShaderProgram>();
    GLuint v = Load(GL_VERTEX_SHADER, kVertex, "v.vert");
    // A shader without main still compiles; the missing entry point only shows up at link time.
    GLuint f = Load(GL_FRAGMENT_SHADER, "#version 330 core\nout vec4 c;\nvoid notMain() { c = vec4(1.0); }\n", "f.frag");
    Gl::CompileShader(&v);
    Gl::CompileShader(&f);
    glAttachShader(program->program, v);
    glAttachShader(program->program, f);
    // A planted entry shows that Link empties the cache even when it throws.
    program->uniformCache["stale"] = 3;
    try {
        program->Link();
        FAIL() << "linked without a fragment main";
    } catch (const std::runtime_error& e) {
        // Same size as the buffer in Link, so a long log is cut at the same place in both texts.
        std::vector<char> log(2048, 0);
        glGetProgramInfoLog(program->program, 2048, nullptr, log.data());
        EXPECT_EQ(std::string(e.what()), std::string("Shader link failed: ") + log.data());
        EXPECT_GT(std::string(log.data()).size(), 0u);
    }
    EXPECT_TRUE(program->uniformCache.empty());
    glDeleteShader(v);
    glDeleteShader(f);
}

TEST_F(ShaderTest, UniformLocationsAreAskedOncePerLink) {
    auto program = Build(kVertex, kFragment);
    glGetUniformLocation(program->program, "scale");  // lets epoxy resolve the entry point first
    // Before its first call the pointer leads to epoxy's resolver, which overwrites the pointer
    // with the real function. Saving it too early would let the first forwarded call remove the
    // counting hook.
    g_realGetUniformLocation = epoxy_glGetUniformLocation;
    epoxy_glGetUniformLocation = CountingGetUniformLocation;
    g_locationQueries = 0;
    const int tint = program->Uniform("tint");
    EXPECT_GE(tint, 0);
    EXPECT_EQ(program->Uniform("tint"), tint);
    EXPECT_EQ(program->Uniform("absent"), -1);
    EXPECT_EQ(program->Uniform("absent"), -1);
    // Four lookups but two queries, one for tint and one for absent, so the -1 was cached too.
    EXPECT_EQ(g_locationQueries, 2);
    EXPECT_EQ(program->uniformCache.at("absent"), -1);

    program->Link();
    EXPECT_TRUE(program->uniformCache.empty());
    EXPECT_EQ(program->Uniform("tint"), tint);
    // The relink emptied the cache, so tint costs a third query.
    EXPECT_EQ(g_locationQueries, 3);
    // The pointer is global, so it has to be put back or later tests would run through the hook.
    epoxy_glGetUniformLocation = g_realGetUniformLocation;

    program->Use();
    program->SetFloat("absent", 1.0f);  // -1 is ignored by GL
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glUseProgram(0);
}

TEST_F(ShaderTest, SettersReachTheShader) {
    auto program = Build(kVertex, kFragment);
    program->Use();
    const float tint[3] = {0.5f, 0.25f, 1.0f};
    // Halves the full-screen triangle's width, so the top right corner stays uncovered.
    const float transform[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1};
    program->SetVec3("tint", tint);
    program->SetFloat("scale", 0.8f);
    program->SetVec2("offset", 0.1f, 0.2f);
    program->SetInt("alpha", 128);
    program->SetMat4("transform", transform);
    // A core profile refuses to draw without a bound vertex array, even when no attributes are
    // read.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // With blending on, the stored colour would no longer be the shader's own output.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glUseProgram(0);
    // The shifts below read red from the top byte, then green, blue and alpha.
    const uint32_t px = Context().Pixel(10, 10);
    EXPECT_NEAR(px >> 24, 0.5 * 255, 1.5);                 // 0.5 * 0.8 + 0.1
    EXPECT_NEAR((px >> 16) & 0xFF, 0.4 * 255, 1.5);        // 0.25 * 0.8 + 0.2
    // Blue gets no offset: 1.0 * 0.8 + 0.
    EXPECT_NEAR((px >> 8) & 0xFF, 0.8 * 255, 1.5);
    EXPECT_EQ(px & 0xFF, 128u);
    // This pixel lies outside the narrowed triangle and keeps the zero clear colour, which fails
    // if the matrix is not applied.
    EXPECT_EQ(Context().Pixel(50, 60), 0u);
}

TEST_F(ShaderTest, NothingOutlivesGuardsAndRecord) {
    auto program = std::make_shared<ShaderProgram>();
    GLuint v = Load(GL_VERTEX_SHADER, kVertex, "v.vert"), f = Load(GL_FRAGMENT_SHADER, kFragment, "f.frag");
    Gl::CompileShader(&v);
    Gl::CompileShader(&f);
    glAttachShader(program->program, v);
    glAttachShader(program->program, f);
    program->Link();
    Gl::DeleteShaderId(&v);
    Gl::DeleteShaderId(&f);
    // Copied because reset destroys the object that holds it.
    const GLuint name = program->program;
    EXPECT_TRUE(glIsProgram(name));
    program.reset();
    EXPECT_FALSE(glIsProgram(name));
    // Shaders flagged for deletion last as long as they are attached, so they can only be gone
    // once the program is.
    EXPECT_FALSE(glIsShader(v));
    EXPECT_FALSE(glIsShader(f));
}

}  // namespace
