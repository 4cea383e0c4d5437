// Regression groups 6, 7 and 8: textures, shaders and GL objects, post-processing.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Engine/App/SelfTest.h"
#include "Engine/App/SelfTestGroups.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/PostProcess.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Platform/Window.h"

namespace Vorn::Tests {

namespace {

// Three RGB pixels make a row of 9 bytes, which is no multiple of 4. With an unpack alignment of
// 4, GL would look for the second row at byte 12 and shift its colours.
constexpr const char* kOddWidth = "Tests/fixtures/odd-width.ppm";

// The index counts pixels row by row, four bytes each, so index 3 starts at byte 12. Alpha is not
// compared.
bool Texel(const uint8_t* pixels, int index, uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t* p = pixels + index * 4;
    return p[0] == r && p[1] == g && p[2] == b;
}

// A shader created, sourced from a file and compiled; deleted whatever happens.
void CompileFile(GLenum kind, const char* path) {
    unsigned shader = glCreateShader(kind);
    // The guard is in place before the load and the compile, so an exception from either one
    // unwinds through it and the shader is still deleted.
    struct Guard {
        unsigned* name;
        ~Guard() { Gl::DeleteShaderId(name); }
    } guard{&shader};
    Gl::LoadShaderSource(&shader, path);
    Gl::CompileShader(&shader);
}

// The pixel at (200, 100) of what stands for the window, as RGBA.
void WindowPixel(uint8_t rgba[4]) {
    // The read framebuffer stays bound afterwards; only the pack alignment is put back to what it
    // was.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Window::ScreenFramebuffer());
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(200, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

// One frame through the pass: Begin, clear the scene to a grey, End, and the red of the result.
int GreyFrame(Post::PostProcess& post, int width, int height, float grey) {
    // Begin and End get the same size, and the clear lands in whatever target Begin has set up.
    // The sampled pixel is fixed, so the output must be wider than 200 and taller than 100. The
    // result is a byte: an unchanged grey of 0.45 comes back as about 115.
    post.Begin(width, height);
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    post.End(width, height);
    uint8_t rgba[4] = {};
    WindowPixel(rgba);
    return rgba[0];
}

// The tolerance is inclusive: with 85 and 1, the values 84, 85 and 86 pass.
bool Near(int value, int expected, int tolerance) { return std::abs(value - expected) <= tolerance; }

}  // namespace

void TextureGroup() {
    auto texture = std::make_unique<Texture2D>(kOddWidth, GL_RGBA, 0);
    Check(texture->width == 3 && texture->height == 2, "Fixture dimensions");

    // glGetTexParameteriv asks about the texture bound to the active unit, not about a name, so
    // the texture has to be bound first.
    texture->Bind(0);
    GLint magFilter = 0, unpack = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    // 4 is the initial GL value. A loader that lowers it for tightly packed rows must put it back,
    // or later uploads would read their rows with the wrong stride.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    Check(magFilter == GL_NEAREST && unpack == 4, "Texture filtering or unpack-state restoration");

    uint8_t pixels[3 * 2 * 4] = {};
    Gl::ReadTextureRgba(texture->id, 3, 2, pixels);
    // Byte 3 is the alpha of the first pixel and byte 5 * 4 + 3 = 23 that of the last of the six.
    Check(pixels[3] == 255 && pixels[5 * 4 + 3] == 255, "RGB must convert to RGBA with opaque alpha");
    Check(Texel(pixels, 0, 255, 255, 0), "Image orientation / row upload");

    // The name is copied because the object that holds it is gone after the reset. No texture is
    // created in between, so the name cannot have been handed out again when it is queried.
    const unsigned name = texture->id;
    texture.reset();
    Check(!glIsTexture(name), "Texture was not deleted");

    Texture2D rgb(kOddWidth, GL_RGB, 0);
    Gl::ReadTextureRgba(rgb.id, 3, 2, pixels);
    // Index 3 is the first pixel of the second row in a texture three wide, the first place where
    // a wrong row stride shows. The first row would look right even then.
    Check(Texel(pixels, 3, 255, 0, 0), "Odd-width RGB rows corrupted");

    ExpectThrows([] { Texture2D missing("Tests/fixtures/missing.png", GL_RGBA, 0); }, "Missing texture must fail");
}

void ShaderGroup() {
    // The shader object exists before its file is looked for, so this also takes the path where a
    // failed load has to release it.
    ExpectThrows([] {
        unsigned shader = glCreateShader(GL_VERTEX_SHADER);
        struct Guard {
            unsigned* name;
            ~Guard() { Gl::DeleteShaderId(name); }
        } guard{&shader};
        Gl::LoadShaderSource(&shader, "Tests/fixtures/missing.vert");
    }, "Missing shader must fail");
    ExpectThrows([] { CompileFile(GL_FRAGMENT_SHADER, "Tests/fixtures/broken.frag"); }, "Bad shader must fail");

    // The names live outside the block so that they can still be queried once the program record
    // has been destroyed.
    unsigned program = 0, vertex = 0, fragment = 0;
    {
        ShaderProgram linked;
        vertex = glCreateShader(GL_VERTEX_SHADER);
        fragment = glCreateShader(GL_FRAGMENT_SHADER);
        Gl::LoadShaderSource(&vertex, "Shaders/postprocess.vert");
        Gl::LoadShaderSource(&fragment, "Shaders/postprocess.frag");
        Gl::CompileShader(&vertex);
        Gl::CompileShader(&fragment);
        glAttachShader(linked.program, vertex);
        glAttachShader(linked.program, fragment);
        linked.Link();
        linked.Use();
        // GL only marks a program for deletion while it is in use. Without this call it would
        // outlive its record, and glIsProgram would still report it at the end.
        glUseProgram(0);
        // Both shaders are still attached, so these calls only mark them. They disappear when the
        // program is deleted at the end of the block, which is why the final check can expect them
        // gone.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        program = linked.program;
    }  // the program goes with its record

    // Generating names only reserves them; the objects come into being at the first bind. Each one
    // is therefore bound, so that there is something to delete.
    unsigned vertexArray = 0, buffers[2] = {0, 0};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12, nullptr, GL_STATIC_DRAW);
    // The element buffer binding belongs to the vertex array and goes with it. The GL_ARRAY_BUFFER
    // binding belongs to the context and needs its own reset.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);

    // This pair is neither in use nor attached, so deletion takes effect at once, unlike with the
    // shaders above.
    const unsigned second = glCreateProgram();
    const unsigned loneShader = glCreateShader(GL_VERTEX_SHADER);
    glDeleteProgram(second);
    glDeleteShader(loneShader);

    Check(!glIsVertexArray(vertexArray) && !glIsBuffer(buffers[0]) && !glIsBuffer(buffers[1]) && !glIsProgram(program) &&
              !glIsProgram(second) && !glIsShader(vertex) && !glIsShader(fragment) && !glIsShader(loneShader),
          "GL resource destruction failed");
}

void PostProcessGroup() {
    Post::PostProcess post;
    post.renderHeight = 180;
    post.colorLevels = 4;

    // 360 lines brought down to 180 is a factor of one half, so the width goes from 640 to 320 and
    // the aspect ratio is kept.
    post.Begin(640, 360);
    Check(post.internalWidth == 320 && post.internalHeight == 180, "Internal resolution mismatch");
    post.End(640, 360);
    // Four evenly spaced levels are 0, 85, 170 and 255. The input 0.45 is about 115, and 85 is the
    // nearest of them.
    Check(Near(GreyFrame(post, 640, 360, 0.45f), 85, 1), "Posterization must reduce color levels");

    post.retro = false;
    post.Begin(800, 600);
    Check(post.internalWidth == 800 && post.internalHeight == 600, "Bypass must use native resolution");
    post.End(800, 600);
    // Without quantization 0.45 * 255 = 114.75, which is stored as 115.
    Check(Near(GreyFrame(post, 800, 600, 0.45f), 115, 1), "Bypass must preserve unquantized colors");

    post.Begin(2560, 1440);
    Check(post.internalWidth == 2560 && post.internalHeight == 1440,
          "Native rendering must not inherit the 720p retro cap");
    post.End(2560, 1440);
    // The output shrinks here after the larger frame, so an internal size that could only grow
    // would fail.
    post.Begin(1920, 1080);
    Check(post.internalWidth == 1920 && post.internalHeight == 1080,
          "Native internal resolution must follow output resizing");
    post.End(1920, 1080);

    post.msaa = 4;
    post.brightness = 0.8f;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A driver may support fewer than four samples, so the expectation is capped by its limit.
    // Below two there is no multisampling to speak of, and the allocated count is then not
    // compared.
    const int expected = std::min(4, static_cast<int>(maxSamples));
    post.Begin(800, 600);
    GLint allocated = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, post.msaaScene.ColourRenderbuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &allocated);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    Check(post.samples == expected && (expected < 2 || allocated == expected),
          "MSAA setting must allocate actual multisample buffers");
    Check(post.internalWidth == 800 && post.internalHeight == 600, "Anti-aliasing must retain native resolution");
    post.End(800, 600);
    // 0.5 * 0.8 * 255 = 102. The tolerance is 2 because the grey is rounded once in the scene
    // buffer and again after the brightness is applied.
    Check(Near(GreyFrame(post, 800, 600, 0.5f), 102, 2),
          "MSAA resolves scene pixels and brightness changes actual output");

    // The size stays at 800 by 600, so the sample count has to change on account of the setting
    // alone.
    post.msaa = 0;
    post.brightness = 1.0f;
    post.Begin(800, 600);
    Check(post.samples == 0, "MSAA can turn off without a window resize");
    post.End(800, 600);
    glBindFramebuffer(GL_FRAMEBUFFER, Window::ScreenFramebuffer());
}

}  // namespace Vorn::Tests
