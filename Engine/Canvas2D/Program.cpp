/*
 * Collects triangles into blend and image batches and draws them with OpenGL, using shader
 * programs built for the paint kinds in use. CreateProgram must run first, with a GL context
 * current, because Flush draws nothing until it has. A paint is resolved to colours and gradient
 * data, BeginBatch opens or extends a command and returns the base vertex index, and the push
 * methods append indices to that command. Flush picks or links a program, uploads vertices,
 * indices, ramp and atlas, issues one draw per non-empty command and then empties the pending
 * arrays. Indices therefore hold only until the next Flush, which BeginBatch and GradientRow can
 * trigger themselves.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Engine/Canvas2D/Context.h"
#include "Engine/Graphics/GlHelpers.h"

namespace Vorn::Canvas2D {

namespace {

// Maps device pixels, with y pointing down, to clip space, with y pointing up. For a u_size of 800
// by 600, the point (200,150) becomes (-0.5, 0.5).
const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_col;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_p0;
layout(location = 4) in vec4 a_p1;
uniform vec2 u_size;
out vec4 v_col;
out vec2 v_uv;
out vec4 v_p0;
out vec4 v_p1;
void main() {
    v_col = a_col;
    v_uv = a_uv;
    v_p0 = a_p0;
    v_p1 = a_p1;
    gl_Position = vec4(a_pos.x / u_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_size.y * 2.0, 0.0, 1.0);
}
)";

// The fragment shader is built for the paint kinds a batch holds: a software rasteriser runs
// every branch of a shader for every fragment, so branches a batch cannot take are left out.
// Each kind's branch is the same code in every variant, so the pixels do not depend on it.
const char* kFragmentHead = R"(in vec4 v_col;
in vec2 v_uv;
in vec4 v_p0;
in vec4 v_p1;
uniform sampler2D u_grad;
uniform sampler2D u_pattern;
uniform sampler2D u_glyph;
uniform sampler2D u_layer;
out vec4 o_color;

vec4 Grad(float t) {
    return texture(u_grad, vec2((clamp(t, 0.0, 1.0) * 255.0 + 0.5) / 256.0, (v_p1.w + 0.5) / 256.0));
}

void main() {
    int kind = int(v_p0.w + 0.5);
    vec4 p = vec4(1.0);
)";

// Indexed by vertex kind, so the order must match the number each branch tests. Kind 0 has no
// branch and keeps p at white, leaving the plain vertex colour. In the radial branch the larger
// root with a non-negative radius wins, and a pixel with no such root is transparent.
const char* kFragmentKinds[kVertexKinds] = {
    nullptr,
    R"(    if (kind == 1) {
        vec2 d = v_p1.xy - v_p0.xy;
        p = Grad(dot(v_uv - v_p0.xy, d) / max(dot(d, d), 1e-12));
    } else
)",
    R"(    if (kind == 2) {
        vec2 cd = v_p1.xy - v_p0.xy;
        vec2 pd = v_uv - v_p0.xy;
        float r0 = v_p0.z;
        float dr = v_p1.z - r0;
        float qa = dot(cd, cd) - dr * dr;
        float qb = dot(pd, cd) + r0 * dr;
        float qc = dot(pd, pd) - r0 * r0;
        float t = -1e9;
        if (abs(qa) < 1e-9) {
            if (abs(qb) > 1e-12) t = qc / (2.0 * qb);
        } else {
            float disc = qb * qb - qa * qc;
            if (disc >= 0.0) {
                float s = sqrt(disc);
                float t1 = (qb + s) / qa;
                float t2 = (qb - s) / qa;
                float hi = max(t1, t2);
                float lo = min(t1, t2);
                if (r0 + hi * dr >= 0.0) t = hi;
                else if (r0 + lo * dr >= 0.0) t = lo;
                else t = -1e9;
            }
        }
        p = t < -1e8 ? vec4(0.0) : Grad(t);
    } else
)",
    R"(    if (kind == 3) {
        p = texture(u_pattern, vec2(v_uv.x, 1.0 - v_uv.y));
    } else
)",
    R"(    if (kind == 4) {
        float g = texture(u_glyph, v_uv).r;
        p = vec4(g);
    } else
)",
    R"(    if (kind == 5) {
        p = texture(u_layer, v_uv);
    } else
)",
};

// Bit k of kinds adds the branch for kind k. A mask of 19 (bits 0, 1 and 4) yields the linear and
// glyph branches; bit 0 adds no code.
std::string FragmentSource(unsigned kinds) {
    std::string source = "#version 330 core\n";
    source += kFragmentHead;
    for (int k = 1; k < kVertexKinds; ++k)
        if (kinds & (1u << k)) source += kFragmentKinds[k];
    // Each branch ends in a dangling else, so this empty block completes the chain. With no
    // branches it stands alone as a harmless statement.
    source += "    {}\n    o_color = p * v_col;\n}\n";
    return source;
}

std::string ProgramLog(GLuint program) {
    char log[2048] = {};
    GLsizei length = 0;
    glGetProgramInfoLog(program, sizeof log, &length, log);
    return std::string(log, static_cast<size_t>(std::max<GLsizei>(0, std::min<GLsizei>(length, sizeof log))));
}

}  // namespace

// Throws with the compiler log on failure, so a returned id is usable. The caller owns the shader
// and has to delete it.
unsigned CompileShader(unsigned type, const char* source) {
    std::string log;
    const unsigned shader = Vorn::Gl::CompileSource(type, source, &log, 2048);
    if (!shader) throw std::runtime_error("Canvas2D shader: " + log);
    return shader;
}

// Allocates storage without pixel data, so the contents are undefined until an upload. The new
// texture is left bound on the active unit.
unsigned MakeTexture(int internalFormat, int width, int height, unsigned format) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists. The default minifying filter expects mipmaps and would leave the
    // texture incomplete, so a plain linear filter is required.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

unsigned Context::LinkVariant(unsigned kinds) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexSource);
    GLuint fs = 0;
    try {
        fs = CompileShader(GL_FRAGMENT_SHADER, FragmentSource(kinds).c_str());
    } catch (...) {
        // The vertex shader already exists when the fragment shader fails to compile, so it is
        // released before the error goes on.
        glDeleteShader(vs);
        throw;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // Attached shaders are only marked for deletion here, and GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = ProgramLog(prog);
        glDeleteProgram(prog);
        throw std::runtime_error("Canvas2D link: " + log);
    }
    // glUniform1i acts on the program in use, so the new one is made current for a moment and the
    // previous one is put back afterwards.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(prog);
    // These unit numbers must match the ones Flush binds: ramp 0, pattern 1, glyph atlas 2, layer
    // 3.
    glUniform1i(glGetUniformLocation(prog, "u_grad"), 0);
    glUniform1i(glGetUniformLocation(prog, "u_pattern"), 1);
    glUniform1i(glGetUniformLocation(prog, "u_glyph"), 2);
    glUniform1i(glGetUniformLocation(prog, "u_layer"), 3);
    glUseProgram(static_cast<GLuint>(current));
    // Bit 0, the solid kind, needs no branch and is shifted out, so masks that differ only there
    // share a slot. A mask of 19 goes to slot 9.
    const size_t slot = kinds >> 1;
    variantPrograms[slot] = prog;
    variantSizeLocations[slot] = glGetUniformLocation(prog, "u_size");
    return prog;
}

// Returns a slot, which may still be empty while the warm-up lasts; Flush then links it.
size_t Context::DrawingVariant(unsigned kinds) const {
    const size_t wanted = kinds >> 1;
    if (variantPrograms[wanted] || framesBegun <= kVariantWarmFrames) return wanted;
    // Past the warm-up a new mix is drawn by the linked variant with the fewest kinds that holds
    // all of its own: each kind's code is the same in every variant, so the pixels are too, and
    // no program is linked (each holds a megabyte or so in a software driver) after the first
    // seconds.
    size_t best = kAllVertexKinds >> 1;
    for (size_t slot = 0; slot < variantPrograms.size(); ++slot)
        if (variantPrograms[slot] && (slot & wanted) == wanted && std::popcount(slot) < std::popcount(best))
            best = slot;
    return best;
}

// Repeated calls do nothing. The flag is set at the very end, so an exception while linking leaves
// the context marked as not created.
void Context::CreateProgram() {
    if (programCreated) return;
    program = LinkVariant(kAllVertexKinds);
    sizeLocation = variantSizeLocations[kAllVertexKinds >> 1];

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The index buffer binding is stored in the vertex array object, so it is made while that
    // object is bound. The array object is also unbound first below, which keeps the binding in
    // it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    // Each attribute records the buffer bound to GL_ARRAY_BUFFER at this call. Locations and
    // component counts have to agree with both the vertex shader's layout and the Vertex struct.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, col)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, p0)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, p1)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    rampTexture = MakeTexture(GL_RGBA8, kRampTexels, kRampTexels, GL_RGBA);
    atlasTexture = MakeTexture(GL_R8, atlasSize, atlasSize, GL_RED);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    if (maxTexture >= 1024) atlasMaxSize = std::min(maxTexture, kAtlasLimit);

    // Glyphs may have been placed in the atlas before the texture existed. The new texture has no
    // contents, so the next Flush uploads the whole atlas and not just the dirty rows.
    if (!atlasEntries.empty() || atlasDirtyRows) atlasFullUpload = true;
    programCreated = true;
}

// Call this before BeginBatch: a new gradient can find the ramp full and flush, which would make a
// base index taken earlier stale.
ResolvedPaint Context::ResolvePaint(const Paint& paint, double alpha) {
    ResolvedPaint r;
    float k = static_cast<float>(alpha * globalAlpha);
    if (paint.kind == Paint::kSolid) {
        const Rgba& c = paint.color;
        // Colours are premultiplied, as the blend functions expect. With k = 0.5, the colour (1,
        // 0.5, 0) at alpha 0.5 becomes (0.25, 0.125, 0) at alpha 0.25.
        r.color[0] = c.r * c.a * k;
        r.color[1] = c.g * c.a * k;
        r.color[2] = c.b * c.a * k;
        r.color[3] = c.a * k;
        return r;
    }
    // For the textured kinds the vertex colour carries only the opacity. The shader multiplies it
    // into all four channels of the sample, which keeps a premultiplied sample premultiplied.
    for (float& ch : r.color) ch = k;
    const Transform2D& t = transform;
    double det = t.a * t.d - t.c * t.b;
    // The inverse takes device pixels back to the user space in which gradients and patterns are
    // defined. A scale of 2 with an offset of (10,20) gives 0.5, 0, 0, 0.5, -5, -10, so (30,40)
    // maps to (10,10). A transform that cannot be inverted leaves the default values in place.
    if (std::fabs(det) >= 1e-300) {
        r.inverse[0] = t.d / det;
        r.inverse[1] = -t.b / det;
        r.inverse[2] = -t.c / det;
        r.inverse[3] = t.a / det;
        r.inverse[4] = (t.c * t.f - t.d * t.e) / det;
        r.inverse[5] = (t.b * t.e - t.a * t.f) / det;
    }
    if (paint.kind == Paint::kPattern) {
        r.kind = kVertexPattern;
        r.image = paint.image;
        // An unknown image draws as an empty pattern rather than reading past the list.
        if (paint.image >= 0 && static_cast<size_t>(paint.image) < images.size()) {
            r.patternScale = images[paint.image].width;
            r.patternScaleY = images[paint.image].height;
        } else {
            // -1 is the value BeginBatch and Flush take as "no image", so texture 0 is bound for
            // it.
            r.image = -1;
        }
        return r;
    }
    if (paint.kind == Paint::kGradient && paint.gradient) {
        const Gradient& g = *paint.gradient;
        r.kind = g.radial ? kVertexRadial : kVertexLinear;
        r.x0 = static_cast<float>(g.x0);
        r.y0 = static_cast<float>(g.y0);
        r.r0 = static_cast<float>(g.r0);
        r.x1 = static_cast<float>(g.x1);
        r.y1 = static_cast<float>(g.y1);
        r.r1 = static_cast<float>(g.r1);
        r.row = static_cast<float>(GradientRow(g));
    }
    return r;
}

// Returns the index the next pushed vertex will have. The size check comes first, because a Flush
// restarts numbering at 0 and the base has to be read after it.
uint32_t Context::BeginBatch(int mode, int image, bool separate) {
    if (vertices.size() > kMaxPendingVertices) Flush();
    uint32_t base = static_cast<uint32_t>(vertices.size());
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        // -1 fits any image, so shapes without one join an image batch. Draws with images -1, 3
        // and -1 share one command that ends up with image 3, and image 4 then starts another.
        bool compatible = image == -1 || last.image == -1 || image == last.image;
        if (last.mode == mode && last.separate == separate && compatible) {
            if (image != -1) last.image = image;
            return base;
        }
        // A command that never received indices is overwritten, so it does not pile up as an empty
        // draw.
        if (last.count == 0) {
            last = {mode, image, separate, static_cast<uint32_t>(indices.size()), 0};
            return base;
        }
    }
    commands.push_back({mode, image, separate, static_cast<uint32_t>(indices.size()), 0});
    return base;
}

// The corners go around the quad in order, and the two triangles share the diagonal from i0 to i2.
// A command must already be open, since its count is raised here.
void Context::PushQuad(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
    // One by one: the initializer-list insert takes the general range path (a copy call) for six
    // numbers.
    indices.push_back(i0);
    indices.push_back(i1);
    indices.push_back(i2);
    indices.push_back(i0);
    indices.push_back(i2);
    indices.push_back(i3);
    commands.back().count += 6;
}

void Context::PushTriangle(uint32_t i0, uint32_t i1, uint32_t i2) {
    indices.push_back(i0);
    indices.push_back(i1);
    indices.push_back(i2);
    commands.back().count += 3;
}

// Assumes premultiplied source colours, which is why source-over and additive use GL_ONE for the
// source. Erase ignores the source colour and scales what is there by one minus the source alpha,
// so alpha 0.25 leaves 75 percent.
void Context::ApplyBlend(int mode) {
    switch (mode) {
    case kSourceOver:
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case kAdditive:
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
        break;
    case kErase:
        glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:
        break;  // other modes keep whatever blend function was set last
    }
}

// Pending geometry is emptied at the end whether or not it was drawn, so callers must take a new
// base index afterwards.
void Context::Flush() {
    if (programCreated && !commands.empty() && !indices.empty()) {
        // The kinds are known when every pending vertex came through PushVertex or AddVertex.
        const unsigned kinds = batchKindVertices == vertices.size() ? batchKinds : kAllVertexKinds;
        const size_t slot = DrawingVariant(kinds | 1u);
        // An empty slot comes back only when it is the exact match for these kinds, so linking
        // them fills that same slot. Its size location is therefore valid two lines further on.
        const unsigned prog = variantPrograms[slot] ? variantPrograms[slot] : LinkVariant(kinds | 1u);
        drawnVariants |= 1u << slot;
        glUseProgram(prog);
        // Uniforms belong to a program, so the frame size is set again for whichever variant was
        // chosen.
        glUniform2f(variantSizeLocations[slot], static_cast<float>(frameWidth), static_cast<float>(frameHeight));
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        // The buffers keep their storage from flush to flush, as the arrays do: new storage for
        // every flush costs a software driver an allocation and a page fault per 4 KiB.
        const size_t vertexBytes = vertices.size() * sizeof(Vertex);
        const size_t indexBytes = indices.size() * sizeof(uint32_t);
        // The recorded size only grows, and a smaller batch overwrites the front of the existing
        // storage. The stale tail does no harm, because the draws read only indices pushed since
        // the last flush.
        if (vertexBytes > vertexBufferBytes) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices.data(), GL_STREAM_DRAW);
            vertexBufferBytes = vertexBytes;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices.data());
        }
        if (indexBytes > indexBufferBytes) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices.data(), GL_STREAM_DRAW);
            indexBufferBytes = indexBytes;
        } else {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices.data());
        }

        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, rampTexture);
        if (rampDirty) {
            // Rows are tightly packed. GL's default alignment of 4 would expect padding after rows
            // whose byte length is not a multiple of 4, which matters for the one-byte atlas
            // texels below.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kRampTexels, kRampTexels, GL_RGBA, GL_UNSIGNED_BYTE, ramp.data());
            rampDirty = false;
        }

        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        // Specifies the texture anew at the current atlasSize, so it also covers a change of size.
        // It includes any dirty rows, and both flags are cleared.
        if (atlasFullUpload) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize, atlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                         atlasPixels.data());
            atlasFullUpload = false;
            atlasDirtyRows = false;
        } else if (atlasDirtyRows) {
            // Clamping the upper bound from y0 keeps the range ordered and inside the atlas. Rows
            // are uploaded at full width, so a range from 10 to 14 sends 4 rows starting 10 *
            // atlasSize bytes in.
            int y0 = std::clamp(atlasDirtyMin, 0, atlasSize);
            int y1 = std::clamp(atlasDirtyMax, y0, atlasSize);
            if (y0 < y1) {
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, atlasSize, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                                atlasPixels.data() + static_cast<size_t>(y0) * atlasSize);
            }
            atlasDirtyRows = false;
        }

        glActiveTexture(GL_TEXTURE3);
        // Sampling a texture while it is being rendered to is undefined in OpenGL, so nothing is
        // bound on this unit while inLayer is set.
        glBindTexture(GL_TEXTURE_2D, inLayer ? 0 : layer.ColourTexture());

        // Unit 1's texture and the blend function are set again only where a command's differ
        // from the last drawn command's: every draw sees the same state, with a few thousand
        // calls fewer a frame for the driver to take.
        bool drawn = false;
        unsigned boundTexture = 0;
        int32_t blendMode = 0;
        for (const DrawCommand& cmd : commands) {
            // Skipped before any state is compared, so an empty command changes neither the
            // texture nor the blend function.
            if (cmd.count == 0) continue;
            unsigned texture = 0;
            if (cmd.image >= 0 && static_cast<size_t>(cmd.image) < images.size()) texture = images[cmd.image].texture;
            if (!drawn) glActiveTexture(GL_TEXTURE1);
            if (!drawn || texture != boundTexture) glBindTexture(GL_TEXTURE_2D, texture);
            if (!drawn || cmd.mode != blendMode) ApplyBlend(cmd.mode);
            drawn = true;
            boundTexture = texture;
            blendMode = cmd.mode;
            // first counts indices, while GL wants a byte offset into the bound index buffer:
            // index 6 starts at byte 24.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.first) * sizeof(uint32_t)));
        }
        glActiveTexture(GL_TEXTURE0);
    }
    // clear keeps the capacity, so the next batch can fill the arrays without allocating again.
    vertices.clear();
    indices.clear();
    commands.clear();
    // Reset along with the vertices. The next Flush trusts the recorded kinds only if this count
    // equals the number of pending vertices.
    batchKinds = 0;
    batchKindVertices = 0;
}

}  // namespace Vorn::Canvas2D
