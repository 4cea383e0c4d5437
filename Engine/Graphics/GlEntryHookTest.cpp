// Hooks in epoxy's slots on a real context: stacked (a detour over a hook that stays in), over
// entries epoxy has not resolved yet (its stub resolves them under both), one that does not call
// on, and a draw made one pixel. Each case uses entry points no other case has called.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "Engine/Graphics/GlEntryHook.h"
#include "Engine/Testing/GLTestContext.h"

namespace {

using Vorn::Gl::EntryDetour;
using Vorn::Gl::EntryHook;

int clockCalls = 0, detourCalls = 0, takenHints = 0;
EntryHook<PFNGLPOLYGONOFFSETPROC> clockHook;
EntryHook<PFNGLPOLYGONOFFSETPROC>* detourHook = nullptr;

void GLAPIENTRY ClockOffset(GLfloat factor, GLfloat units) {
    ++clockCalls;
    clockHook(factor, units);
}

void GLAPIENTRY DetourOffset(GLfloat factor, GLfloat units) {
    ++detourCalls;
    (*detourHook)(factor, units);
}

void GLAPIENTRY TakeHint(GLenum, GLenum) { ++takenHints; }

float Get(GLenum name) {
    GLfloat v = -1;
    glGetFloatv(name, &v);
    return v;
}

TEST(GlEntryHook, StackedHooksOverAnEntryNotYetResolved) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl;
    clockHook.Install(epoxy_glPolygonOffset, &ClockOffset);
    ASSERT_TRUE(clockHook.Installed());
    {
        EntryDetour<PFNGLPOLYGONOFFSETPROC> detour(epoxy_glPolygonOffset, &DetourOffset);
        detourHook = &detour;
        glPolygonOffset(2, 3);  // the first call of the run: epoxy's stub resolves it below both
        EXPECT_EQ(epoxy_glPolygonOffset, &DetourOffset) << "the detour still stands after the resolving call";
        glPolygonOffset(4, 5);
        EXPECT_EQ(detourCalls, 2);
        EXPECT_EQ(clockCalls, 2);
        EXPECT_EQ(Get(GL_POLYGON_OFFSET_FACTOR), 4);
        EXPECT_EQ(Get(GL_POLYGON_OFFSET_UNITS), 5);
        detourHook = nullptr;
    }
    EXPECT_EQ(epoxy_glPolygonOffset, &ClockOffset) << "the detour gone, the hook below it stands again";
    glPolygonOffset(6, 7);
    EXPECT_EQ(detourCalls, 2);
    EXPECT_EQ(clockCalls, 3);
    EXPECT_EQ(Get(GL_POLYGON_OFFSET_FACTOR), 6);
    clockHook.Remove();
    EXPECT_NE(epoxy_glPolygonOffset, &ClockOffset);
    glPolygonOffset(8, 9);
    EXPECT_EQ(clockCalls, 3) << "the driver's entry again";
    EXPECT_EQ(Get(GL_POLYGON_OFFSET_UNITS), 9);

    // A hook that takes calls down and does not call on: the driver sees none of them.
    GLint hint = 0;
    glGetIntegerv(GL_LINE_SMOOTH_HINT, &hint);
    {
        EntryDetour<PFNGLHINTPROC> taken(epoxy_glHint, &TakeHint);
        glHint(GL_LINE_SMOOTH_HINT, hint == GL_NICEST ? GL_FASTEST : GL_NICEST);
    }
    EXPECT_EQ(takenHints, 1);
    GLint after = 0;
    glGetIntegerv(GL_LINE_SMOOTH_HINT, &after);
    EXPECT_EQ(after, hint);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

GLuint Compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// A triangle over the whole target, drawn one pixel: only the pixel at the corner is filled, and
// the viewport is as it was.
TEST(GlEntryHook, DrawOnePixelFillsOnePixel) {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(16, 16);
    gl.BindOffscreen();
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER,
                              "#version 330 core\nvoid main() { vec2 p = vec2((gl_VertexID & 1) * 4 - 1, "
                              "(gl_VertexID >> 1) * 4 - 1); gl_Position = vec4(p, 0, 1); }\n");
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, "#version 330 core\nout vec4 c; void main() { c = vec4(1, 0, 0, 1); }\n");
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glUseProgram(program);
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Vorn::Gl::DrawOnePixel([] { glDrawArrays(GL_TRIANGLES, 0, 3); });
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 16);
    int red = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) red += (gl.Pixel(x, y) >> 24) == 0xff;
    EXPECT_EQ(red, 1);
    EXPECT_EQ(gl.Pixel(0, 0), 0xff0000ffu);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
