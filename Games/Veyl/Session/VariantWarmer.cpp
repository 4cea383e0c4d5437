#include "Games/Veyl/Session/VariantWarmer.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

namespace Veyl {

namespace {

// The fixed-function state a variant is made for, taken and applied in this one order.
constexpr GLenum kCaps[] = {GL_BLEND,
                            GL_DEPTH_TEST,
                            GL_CULL_FACE,
                            GL_STENCIL_TEST,
                            GL_POLYGON_OFFSET_FILL,
                            GL_POLYGON_OFFSET_LINE,
                            GL_SCISSOR_TEST,
                            GL_MULTISAMPLE,
                            GL_SAMPLE_ALPHA_TO_COVERAGE,
                            GL_FRAMEBUFFER_SRGB,
                            GL_DEPTH_CLAMP,
                            GL_PROGRAM_POINT_SIZE,
                            GL_PRIMITIVE_RESTART,
                            GL_CLIP_DISTANCE0,
                            GL_CLIP_DISTANCE1,
                            GL_CLIP_DISTANCE2,
                            GL_CLIP_DISTANCE3};
// Read one integer each, so the place in this list is the index ApplyState uses: v[6] is
// GL_DEPTH_FUNC, v[15] is GL_STENCIL_BACK_FUNC. An entry added or moved here shifts those numbers
// and must be matched there.
constexpr GLenum kValues[] = {GL_BLEND_SRC_RGB,       GL_BLEND_DST_RGB,          GL_BLEND_SRC_ALPHA,
                              GL_BLEND_DST_ALPHA,     GL_BLEND_EQUATION_RGB,     GL_BLEND_EQUATION_ALPHA,
                              GL_DEPTH_FUNC,          GL_CULL_FACE_MODE,         GL_FRONT_FACE,
                              GL_STENCIL_FUNC,        GL_STENCIL_VALUE_MASK,     GL_STENCIL_WRITEMASK,
                              GL_STENCIL_FAIL,        GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
                              GL_STENCIL_BACK_FUNC,   GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_WRITEMASK,
                              GL_STENCIL_BACK_FAIL,   GL_STENCIL_BACK_PASS_DEPTH_FAIL,
                              GL_STENCIL_BACK_PASS_DEPTH_PASS};

// Flattens the current context's state into 44 ints: 17 capabilities at 0 to 16, 21 values at 17
// to 37, the polygon mode at 38, the depth mask at 39 and the colour mask at 40 to 43. The fixed
// length and order let ApplyState read it by position and Key compare it as plain numbers.
std::vector<int> TakeState() {
    std::vector<int> s;
    for (GLenum cap : kCaps) s.push_back(glIsEnabled(cap));
    for (GLenum v : kValues) {
        GLint x = 0;
        glGetIntegerv(v, &x);
        s.push_back(x);
    }
    // Two ints, since a driver may write a front and a back mode for this query. The first alone
    // is kept, and ApplyState sets it for both faces.
    GLint polygon[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    s.push_back(polygon[0]);
    GLboolean depthMask = GL_TRUE, colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    s.push_back(depthMask);
    for (GLboolean c : colourMask) s.push_back(c);
    return s;
}

// Expects a vector from TakeState, since nothing here checks its length. It acts on whichever
// context is current, which during the replay is the hidden window's.
void ApplyState(const std::vector<int>& s) {
    size_t i = 0;
    for (GLenum cap : kCaps) (s[i++] ? glEnable : glDisable)(cap);
    // From here v[0] is s[17], the first entry of kValues, while i stays put until all 21 have
    // been used and is then moved past them to the polygon mode.
    const int* v = &s[i];
    glBlendFuncSeparate(GLenum(v[0]), GLenum(v[1]), GLenum(v[2]), GLenum(v[3]));
    glBlendEquationSeparate(GLenum(v[4]), GLenum(v[5]));
    glDepthFunc(GLenum(v[6]));
    glCullFace(GLenum(v[7]));
    glFrontFace(GLenum(v[8]));
    // The stencil reference is not among the recorded values, so 0 stands in for it on both faces.
    glStencilFuncSeparate(GL_FRONT, GLenum(v[9]), 0, GLuint(v[10]));
    glStencilMaskSeparate(GL_FRONT, GLuint(v[11]));
    glStencilOpSeparate(GL_FRONT, GLenum(v[12]), GLenum(v[13]), GLenum(v[14]));
    glStencilFuncSeparate(GL_BACK, GLenum(v[15]), 0, GLuint(v[16]));
    glStencilMaskSeparate(GL_BACK, GLuint(v[17]));
    glStencilOpSeparate(GL_BACK, GLenum(v[18]), GLenum(v[19]), GLenum(v[20]));
    i += std::size(kValues);
    glPolygonMode(GL_FRONT_AND_BACK, GLenum(s[i++]));
    glDepthMask(GLboolean(s[i++]));
    glColorMask(GLboolean(s[i]), GLboolean(s[i + 1]), GLboolean(s[i + 2]), GLboolean(s[i + 3]));
}

// The texture target a sampler type reads, 0 for those not drawn here.
GLenum SamplerTarget(GLenum type) {
    // TakeProgram drops uniforms that give 0, which also leaves out everything that is no sampler,
    // such as a matrix. A sampler type added here needs its target in TargetBinding too, or the 2D
    // binding would be read for it.
    switch (type) {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D: return GL_TEXTURE_2D;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW: return GL_TEXTURE_CUBE_MAP;
    case GL_SAMPLER_3D: return GL_TEXTURE_3D;
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_2D_ARRAY_SHADOW: return GL_TEXTURE_2D_ARRAY;
    default: return 0;
    }
}

GLenum TargetBinding(GLenum target) {
    switch (target) {
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_2D_ARRAY: return GL_TEXTURE_BINDING_2D_ARRAY;
    default: return GL_TEXTURE_BINDING_2D;
    }
}

// A side of a target's stand-in: small, and a power of two exactly where the original's is (a
// sampler's variant differs by that).
int Small(int n) {
    // 1024 becomes 4, 2 stays 2 and 1000 becomes 3, the smallest size that is no power of two.
    // Zero or a negative size also gives 3, so the result is at least 1 and can be used for
    // storage.
    const bool pot = n > 0 && (n & (n - 1)) == 0;
    return pot ? std::min(n, 4) : 3;
}

// TakeTarget stores the values in this order and MakeTargets sets them by the same index, so the
// list is the only key to what each number in an attachment's params means.
constexpr GLenum kTextureParams[] = {GL_TEXTURE_MIN_FILTER,   GL_TEXTURE_MAG_FILTER,   GL_TEXTURE_WRAP_S,
                                     GL_TEXTURE_WRAP_T,       GL_TEXTURE_WRAP_R,       GL_TEXTURE_COMPARE_MODE,
                                     GL_TEXTURE_COMPARE_FUNC, GL_TEXTURE_SWIZZLE_R,    GL_TEXTURE_SWIZZLE_G,
                                     GL_TEXTURE_SWIZZLE_B,    GL_TEXTURE_SWIZZLE_A,    GL_TEXTURE_BASE_LEVEL,
                                     GL_TEXTURE_MAX_LEVEL};

}  // namespace

// What the replay made, deleted on its own thread before the context goes.
struct VariantWarmer::Made {
    std::vector<GLuint> arrays, buffers, textures, renderbuffers, framebuffers;
    ~Made() {
        // Vertex arrays and framebuffers are not shared between contexts, so they can be deleted
        // only where they were made. Replay holds this struct as a local, so the deletion also
        // runs when a stop ends the loop early, while the hidden context is still current.
        if (!arrays.empty()) glDeleteVertexArrays(GLsizei(arrays.size()), arrays.data());
        if (!buffers.empty()) glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
        if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
        if (!renderbuffers.empty()) glDeleteRenderbuffers(GLsizei(renderbuffers.size()), renderbuffers.data());
        if (!framebuffers.empty()) glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
    }
};

// A std::thread destroyed while joinable ends the process, so the join in Close has to happen
// before the members go.
VariantWarmer::~VariantWarmer() { Close(); }

// Call it on the main thread, as GLFW asks for window creation, with the session's context
// current. A second call returns true without making another window. False means that no replay is
// possible, and Run then does nothing.
bool VariantWarmer::Open() {
    if (window_) return true;
    GLFWwindow* shared = glfwGetCurrentContext();
    // The copies need program binaries (kept only with a disk cache) and the direct calls that
    // read an object's state without binding it.
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (!shared || formats < 1 || epoxy_gl_version() < 45) return false;
    // Window hints are global to GLFW: this clears what earlier windows left behind, and the
    // second call keeps the hidden window's hints from reaching the next one.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window_ = glfwCreateWindow(1, 1, "Vorn", nullptr, shared);
    glfwDefaultWindowHints();
    // The caller gets its own context back whether or not the window could be made.
    glfwMakeContextCurrent(shared);
    return window_ != nullptr;
}

void VariantWarmer::Begin() {
    // Set before the detour is in place, because Elements and Arrays use taking_ without a null
    // check. End undoes the two in the opposite order for the same reason. The pointer is shared
    // by all warmers, so one records at a time.
    taking_ = this;
    detour_.emplace(&Elements, &Arrays);
}

void VariantWarmer::End() {
    detour_.reset();
    taking_ = nullptr;
}

// Count and index offset are dropped because the replay draws six vertices from its own buffers.
// Only the primitive mode and the index type go into the record.
void GLAPIENTRY VariantWarmer::Elements(GLenum mode, GLsizei, GLenum type, const void*) {
    taking_->Take(true, int(mode), int(type));
}

void GLAPIENTRY VariantWarmer::Arrays(GLenum mode, GLint, GLsizei) { taking_->Take(false, int(mode), 0); }

// Runs inside a draw call, while everything the draw uses is still bound, and leaves the bindings
// as they were. Programs, layouts and framebuffers are copied the first time their name turns up,
// so later draws with them cost only the sampler and state queries.
void VariantWarmer::Take(bool elements, int mode, int type) {
    Draw d;
    d.elements = elements;
    d.mode = mode;
    d.type = type;
    GLint program = 0, vao = 0, fbo = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    // Without a program or a vertex array there is nothing to copy, so the draw is left out before
    // any record is made.
    if (program == 0 || vao == 0) return;
    d.program = GLuint(program);
    d.vao = GLuint(vao);
    d.fbo = GLuint(fbo);

    if (!programs_.count(d.program)) TakeProgram(d.program);
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (const auto& [location, utype] : samplers_[d.program]) {
        // The unit is the sampler uniform's present value and can change between draws of one
        // program, so it is read each time, unlike the location and type.
        GLint unit = 0;
        glGetUniformiv(d.program, location, &unit);
        d.samplerUnits.emplace_back(location, unit);
        const GLenum target = SamplerTarget(GLenum(utype));
        // A binding query answers for the active unit, so each sampler's unit has to be made
        // active first. The session's own choice, saved in active, is put back after the loop.
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLint name = 0;
        glGetIntegerv(TargetBinding(target), &name);
        d.textures.push_back({unit, int(target), GLuint(name)});
    }
    glActiveTexture(GLenum(active));

    if (!layouts_.count(d.vao)) TakeLayout(d.vao);
    // Framebuffer 0 belongs to the window and has no attachments to copy; the replay uses the
    // hidden window's own instead.
    if (d.fbo != 0 && !targets_.count(d.fbo)) TakeTarget(d.fbo);
    d.state = TakeState();
    draws_.push_back(std::move(d));
}

void VariantWarmer::Run() {
    // A thread that has finished stays joinable until Close, so a second call does not replay
    // again.
    if (!window_ || thread_.joinable()) return;
    thread_ = std::thread([this] {
        glfwMakeContextCurrent(window_);
        Replay();
        // Waits until the driver has carried out the replay, so finished_ is not set while work is
        // pending. It is set after a stopped replay as well, so it tells that the thread is done,
        // not that every draw was repeated.
        glFinish();
        // A context must not be current on another thread when its window is destroyed, so it is
        // let go here, ahead of the join in Close.
        glfwMakeContextCurrent(nullptr);
        finished_.store(true);
    });
}

// A program's binary, and where its samplers are.
void VariantWarmer::TakeProgram(unsigned program) {
    Binary& b = programs_[program];
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    b.bytes.resize(size_t(std::max(length, 0)));
    GLsizei got = 0;
    if (length > 0) glGetProgramBinary(program, length, &got, &b.format, b.bytes.data());
    // Cut to what was really written. If the driver has no binary or the call fails, got stays 0
    // and the empty vector makes Replay skip the program.
    b.bytes.resize(size_t(got));
    auto& samplers = samplers_[program];
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint size = 0;
        GLenum utype = 0;
        glGetActiveUniform(program, GLuint(i), sizeof name, nullptr, &size, &utype, name);
        if (!SamplerTarget(utype)) continue;
        const GLint at = glGetUniformLocation(program, name);
        // An array of samplers is listed as one uniform, with its elements at consecutive
        // locations: size 3 at location 5 gives 5, 6 and 7. A uniform without a location gives -1
        // and adds nothing.
        for (GLint k = 0; at >= 0 && k < size; ++k) samplers.emplace_back(at + k, int(utype));
    }
}

// The bound vertex array's layout: each attribute's format and its offset from the lowest of its
// buffer's (the driver takes attributes interleaved in one buffer as one).
void VariantWarmer::TakeLayout(unsigned vao) {
    Layout& l = layouts_[vao];
    GLint element = 0, most = 16;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &most);
    l.elements = element != 0;
    std::vector<std::pair<GLint, long>> buffers;  // a buffer and its lowest offset
    std::vector<std::pair<GLint, long>> where;    // each attribute's buffer and offset
    // At most 16 attributes are looked at, even where the driver offers more.
    for (GLint i = 0; i < std::min(most, 16); ++i) {
        GLint on = 0;
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        if (!on) continue;
        Attrib a;
        a.index = i;
        GLint v = 0;
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &a.divisor);
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &v);
        a.normalized = v != 0;
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_INTEGER, &v);
        a.integer = v != 0;
        GLint buffer = 0;
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // With a buffer bound to the attribute, the pointer is really a byte offset into that
        // buffer.
        const long offset = long(reinterpret_cast<std::intptr_t>(pointer));
        auto it = std::find_if(buffers.begin(), buffers.end(), [&](const auto& b) { return b.first == buffer; });
        if (it == buffers.end()) buffers.emplace_back(buffer, offset);
        else it->second = std::min(it->second, offset);
        where.emplace_back(buffer, offset);
        l.attribs.push_back(a);
    }
    // A second pass, because a buffer's lowest offset is known only once all attributes are read.
    // Offsets 32, 44 and 56 in one buffer become 0, 12 and 24. Groups are numbered in the order
    // their buffers first appeared, so two vertex arrays with the same format over different
    // buffers come out equal.
    for (size_t k = 0; k < l.attribs.size(); ++k) {
        const auto it =
            std::find_if(buffers.begin(), buffers.end(), [&](const auto& b) { return b.first == where[k].first; });
        l.attribs[k].group = int(it - buffers.begin());
        l.attribs[k].offset = where[k].second - it->second;
    }
    l.groups = int(buffers.size());
}

// The bound draw framebuffer's attachments: formats, sizes, samples and a texture's sampling.
void VariantWarmer::TakeTarget(unsigned fbo) {
    Target& t = targets_[fbo];
    GLenum points[10] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (int i = 0; i < 8; ++i) points[2 + i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
    // No object has the name -1, so a stencil without a recorded depth attachment is not merged.
    // The name is set only after the depth attachment was stored, which is why front() is that
    // attachment.
    GLint depthName = -1;
    for (GLenum point : points) {
        GLint kind = GL_NONE, name = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &kind);
        if (kind == GL_NONE) continue;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        // Depth comes first, so a stencil of the same object is that attachment, taken as one.
        if (point == GL_STENCIL_ATTACHMENT && name == depthName) {
            t.attachments.front().point = GL_DEPTH_STENCIL_ATTACHMENT;
            continue;
        }
        Attachment a;
        a.point = int(point);
        a.name = GLuint(name);
        a.texture = kind == GL_TEXTURE;
        if (a.texture) {
            GLint target = 0;
            glGetTextureParameteriv(a.name, GL_TEXTURE_TARGET, &target);
            // Other texture kinds, such as cube faces or array layers, are left out of the copy.
            if (target != GL_TEXTURE_2D && target != GL_TEXTURE_2D_MULTISAMPLE) continue;
            glGetTextureLevelParameteriv(a.name, 0, GL_TEXTURE_INTERNAL_FORMAT, &a.format);
            glGetTextureLevelParameteriv(a.name, 0, GL_TEXTURE_WIDTH, &a.width);
            glGetTextureLevelParameteriv(a.name, 0, GL_TEXTURE_HEIGHT, &a.height);
            glGetTextureLevelParameteriv(a.name, 0, GL_TEXTURE_SAMPLES, &a.samples);
            // -1 marks a plain 2D texture and tells MakeTargets which kind to create. Multisample
            // textures and renderbuffers keep their real count.
            if (target == GL_TEXTURE_2D) a.samples = -1;
            for (GLenum p : kTextureParams) {
                GLint v = 0;
                glGetTextureParameteriv(a.name, p, &v);
                a.params.push_back(v);
            }
        } else {
            glGetNamedRenderbufferParameteriv(a.name, GL_RENDERBUFFER_INTERNAL_FORMAT, &a.format);
            glGetNamedRenderbufferParameteriv(a.name, GL_RENDERBUFFER_WIDTH, &a.width);
            glGetNamedRenderbufferParameteriv(a.name, GL_RENDERBUFFER_HEIGHT, &a.height);
            glGetNamedRenderbufferParameteriv(a.name, GL_RENDERBUFFER_SAMPLES, &a.samples);
        }
        t.attachments.push_back(a);
        if (point == GL_DEPTH_ATTACHMENT) depthName = name;
    }
    for (int i = 0; i < 8; ++i) {
        GLint buffer = GL_NONE;
        glGetIntegerv(GLenum(GL_DRAW_BUFFER0 + i), &buffer);
        t.drawBuffers.push_back(buffer);
    }
}

// Needs the hidden context current on the calling thread, both for the lookups below and for every
// object made. Layouts and targets are built once up front, then shared by all the draws.
void VariantWarmer::Replay() {
    // The draws by the driver's own entries, not epoxy's slots: the drawing thread may stand in
    // those meanwhile.
    const auto drawElements = reinterpret_cast<PFNGLDRAWELEMENTSPROC>(glfwGetProcAddress("glDrawElements"));
    const auto drawArrays = reinterpret_cast<PFNGLDRAWARRAYSPROC>(glfwGetProcAddress("glDrawArrays"));
    if (!drawElements || !drawArrays) return;
    Made made;
    std::map<unsigned, GLuint> arrays, framebuffers, textures;
    MakeLayouts(arrays, made);
    MakeTargets(framebuffers, textures, made);
    std::set<std::vector<long>> replayed;
    for (const Draw& d : draws_) {
        // Asked once per recorded draw, so a stop takes effect after the draw in progress.
        if (stop_.load()) return;
        // A draw like one replayed already (the same program, state, target, vertex layout and
        // textures) would make no variant of its own.
        if (!replayed.insert(Key(d)).second) continue;
        // A copy of the program for each draw: Mesa's cache names a variant by the program's
        // shader as it stands, and compiling a variant changes that, so a second variant
        // compiled from one program is named otherwise than the session's, which finds its
        // first in the cache and so compiles nothing.
        const Binary& binary = programs_[d.program];
        if (binary.bytes.empty()) continue;
        const GLuint program = glCreateProgram();
        glProgramBinary(program, binary.format, binary.bytes.data(), GLsizei(binary.bytes.size()));
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // A driver may refuse a binary, even one of its own, so a failed load skips just this
        // draw.
        if (!linked) {
            glDeleteProgram(program);
            continue;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, d.fbo ? framebuffers[d.fbo] : 0);
        glViewport(0, 0, 3, 3);
        glUseProgram(program);
        // A loaded binary starts with its uniforms at their initial values, so the sampler units
        // are set anew, after glUseProgram because glUniform1i writes to the program in use.
        for (const auto& [location, unit] : d.samplerUnits) glUniform1i(location, unit);
        for (const Bound& b : d.textures) {
            glActiveTexture(GLenum(GL_TEXTURE0 + b.unit));
            // A texture the session also renders into is replaced by its small copy from
            // MakeTargets. Any other is bound by its own name, which works because the two
            // contexts share textures.
            const auto own = textures.find(b.name);
            glBindTexture(GLenum(b.target), own != textures.end() ? own->second : b.name);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(arrays[d.vao]);
        ApplyState(d.state);
        // Zeroed vertices: one point, nothing covered, the variants made all the same.
        if (d.elements) drawElements(GLenum(d.mode), 6, GLenum(d.type), nullptr);
        else drawArrays(GLenum(d.mode), 0, 6);
        // A program still in use is only marked for deletion, so it is released first.
        glUseProgram(0);
        glDeleteProgram(program);
    }
}

// Puts the vertex array's layout in the key instead of its name, so many meshes of one format are
// replayed once. Program, framebuffer and textures count by name. Two draws of one program have
// equally many samplers and state values, so their numbers line up.
std::vector<long> VariantWarmer::Key(const Draw& d) const {
    std::vector<long> k = {long(d.program), long(d.fbo), d.elements, d.mode, d.type};
    k.insert(k.end(), d.state.begin(), d.state.end());
    for (const auto& [location, unit] : d.samplerUnits) k.insert(k.end(), {location, unit});
    for (const Bound& b : d.textures) k.insert(k.end(), {b.unit, b.target, long(b.name)});
    const auto layout = layouts_.find(d.vao);
    if (layout != layouts_.end()) {
        k.push_back(layout->second.elements);
        for (const Attrib& a : layout->second.attribs)
            k.insert(k.end(), {a.index, a.size, a.type, a.stride, a.divisor, a.group, a.normalized, a.integer, a.offset});
    }
    return k;
}

// Returns at once without waiting for the thread; Close is what waits.
void VariantWarmer::Stop() { stop_.store(true); }

// Builds one vertex array per recorded layout, with one zeroed buffer per group, so that
// attributes interleaved in the session stay interleaved here. The map leads from the session's
// name to the copy.
void VariantWarmer::MakeLayouts(std::map<unsigned, GLuint>& arrays, Made& made) const {
    for (auto& [name, layout] : layouts_) {
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        made.arrays.push_back(vao);
        glBindVertexArray(vao);
        std::vector<GLuint> groups(size_t(layout.groups), 0);
        if (!groups.empty()) glGenBuffers(GLsizei(groups.size()), groups.data());
        made.buffers.insert(made.buffers.end(), groups.begin(), groups.end());
        for (int g = 0; g < layout.groups; ++g) {
            // Room for eight vertices, more than the six drawn. The floor of 64 covers a stride of
            // 0, which means tightly packed. Offset 12 with stride 24 gives 12 + 512 + 64 = 588
            // bytes.
            long bytes = 64;
            for (const Attrib& a : layout.attribs)
                if (a.group == g) bytes = std::max(bytes, a.offset + 8L * std::max(a.stride, 64) + 64);
            const std::vector<char> zeros(size_t(bytes), 0);
            // The attribute pointer calls below capture the buffer bound at that moment, so this
            // has to come before them.
            glBindBuffer(GL_ARRAY_BUFFER, groups[size_t(g)]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), zeros.data(), GL_STATIC_DRAW);
            for (const Attrib& a : layout.attribs) {
                if (a.group != g) continue;
                const void* at = reinterpret_cast<const void*>(std::intptr_t(a.offset));
                // Integer attributes need their own call, since the other one would have the
                // shader receive floats.
                if (a.integer) glVertexAttribIPointer(GLuint(a.index), a.size, GLenum(a.type), a.stride, at);
                else glVertexAttribPointer(GLuint(a.index), a.size, GLenum(a.type), a.normalized, a.stride, at);
                glVertexAttribDivisor(GLuint(a.index), GLuint(a.divisor));
                glEnableVertexAttribArray(GLuint(a.index));
            }
        }
        if (layout.elements) {
            GLuint indices = 0;
            glGenBuffers(1, &indices);
            made.buffers.push_back(indices);
            const std::vector<char> zeros(64, 0);
            // This binding is stored in the vertex array, so it must be made while vao is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, 64, zeros.data(), GL_STATIC_DRAW);
        }
        arrays[name] = vao;
    }
    glBindVertexArray(0);
}

void VariantWarmer::MakeTargets(std::map<unsigned, GLuint>& framebuffers, std::map<unsigned, GLuint>& textures,
                                Made& made) const {
    // Objects are noted in made as soon as they exist, so they are deleted whatever follows. A
    // texture attached to several framebuffers gets a copy for each, and the last one made is what
    // Replay samples.
    for (auto& [name, target] : targets_) {
        GLuint fbo = 0;
        glCreateFramebuffers(1, &fbo);
        made.framebuffers.push_back(fbo);
        for (const Attachment& a : target.attachments) {
            const int w = Small(a.width), h = Small(a.height);
            GLuint object = 0;
            if (a.texture) {
                glCreateTextures(a.samples < 0 ? GL_TEXTURE_2D : GL_TEXTURE_2D_MULTISAMPLE, 1, &object);
                made.textures.push_back(object);
                if (a.samples < 0) glTextureStorage2D(object, 1, GLenum(a.format), w, h);
                else glTextureStorage2DMultisample(object, a.samples, GLenum(a.format), w, h, GL_TRUE);
                // Multisample textures are passed over, as they have no filter or wrap state and
                // setting it is an error.
                for (size_t k = 0; k < a.params.size() && a.samples < 0; ++k)
                    glTextureParameteri(object, kTextureParams[k], a.params[k]);
                glNamedFramebufferTexture(fbo, GLenum(a.point), object, 0);
                textures[a.name] = object;
            } else {
                glCreateRenderbuffers(1, &object);
                made.renderbuffers.push_back(object);
                // A count of 0 gives ordinary storage, so single-sampled renderbuffers need no
                // branch.
                glNamedRenderbufferStorageMultisample(object, a.samples, GLenum(a.format), w, h);
                glNamedFramebufferRenderbuffer(fbo, GLenum(a.point), GL_RENDERBUFFER, object);
            }
        }
        std::vector<GLenum> buffers;
        for (int b : target.drawBuffers) buffers.push_back(GLenum(b));
        // A new framebuffer writes to its first colour attachment only, so the recorded list of
        // eight is needed for draws with several outputs or none.
        glNamedFramebufferDrawBuffers(fbo, GLsizei(buffers.size()), buffers.data());
        framebuffers[name] = fbo;
    }
}

// May be called again, as the destructor does after an explicit call. The flag comes first to keep
// the join short, and the window goes last because the thread uses its context until it ends.
void VariantWarmer::Close() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (window_) glfwDestroyWindow(window_);
    window_ = nullptr;
}

}  // namespace Veyl
