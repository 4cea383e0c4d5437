/*
 * Makes OpenGL framebuffers with their attachments and manages the lifetime of those objects.
 * Resize is where they come to be: it makes the framebuffer, attaches colour and then depth as
 * format_ asks, and notes in complete_ whether OpenGL accepts the result. An object name is 0
 * until first needed and is then reused at later sizes, so a resize replaces the storage and not
 * the name. Release deletes what the target owns and ends in Forget, which leaves it ready for
 * another Resize.
 */
#include "Engine/Platform/RenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace Vorn::Gl {

namespace {

// What a target's set-up disturbs, given back when it is done.
struct KeptBindings {
    GLint draw = 0, read = 0, texture = 0, renderbuffer = 0;
    // The texture binding belongs to the active texture unit, so code under this guard must not
    // switch units.
    KeptBindings() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    }
    // Draw and read are given back separately: binding GL_FRAMEBUFFER sets both, and the caller
    // may have had two different ones.
    ~KeptBindings() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    }
};

// Works on whatever texture is bound to GL_TEXTURE_2D, so the caller binds it first.
void ApplySampling(const TargetSampling& s) {
    const GLint filter = s.filter == TargetFilter::Linear ? GL_LINEAR : GL_NEAREST;
    // The default minifying filter wants mipmaps; only level 0 is allocated here, so without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (s.wrap != TargetWrap::Unset) {
        const GLint wrap = s.wrap == TargetWrap::Border ? GL_CLAMP_TO_BORDER : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        if (s.wrap == TargetWrap::Border) {
            // The default border is all zeros, which a shadow lookup would take for the nearest
            // depth and so for shadow.
            const float white[4] = {1, 1, 1, 1};
            glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
        }
    }
    // A lookup then returns the outcome of the test and not the depth: against a stored 0.5, a
    // reference of 0.4 gives 1 and 0.6 gives 0.
    if (s.compare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
}

}  // namespace

// Needs the context current, unless the names are all 0 (after a move or Forget), when no GL call
// is made.
RenderTarget::~RenderTarget() { Release(); }

// The members start at 0, so the Release inside the assignment finds nothing to delete.
RenderTarget::RenderTarget(RenderTarget&& other) noexcept { *this = std::move(other); }

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
    if (this == &other) return *this;
    // The old objects go first; once their names are overwritten nothing could delete them.
    Release();
    // The format is copied, not cleared, so the moved-from target can be resized again.
    format_ = other.format_;
    framebuffer_ = std::exchange(other.framebuffer_, 0);
    colour_ = std::exchange(other.colour_, 0);
    colourRenderbuffer_ = std::exchange(other.colourRenderbuffer_, 0);
    depthTexture_ = std::exchange(other.depthTexture_, 0);
    depthRenderbuffer_ = std::exchange(other.depthRenderbuffer_, 0);
    sharedDepth_ = std::exchange(other.sharedDepth_, 0);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    complete_ = std::exchange(other.complete_, false);
    return *this;
}

bool RenderTarget::Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // An unchanged size repeats the last answer, even a false one, without a GL call.
    if (framebuffer_ && width == width_ && height == height_) return complete_;
    const KeptBindings kept;
    if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
    width_ = width;
    height_ = height;
    // Binds for drawing and reading at once; the attach methods and the status check below act on
    // this binding.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);

    AttachColour(width, height);
    AttachDepth(width, height);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    return complete_;
}

void RenderTarget::AttachColour(int width, int height) {
    if (format_.colour == TargetColour::None) {
        // A new framebuffer draws to and reads from colour attachment 0. With nothing attached
        // there OpenGL 3.3 would call it incomplete, so both are turned off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        return;
    }
    const GLenum internal = format_.colour == TargetColour::R8    ? GL_R8
                            : format_.colour == TargetColour::Rgb8 ? GL_RGB8
                                                                   : GL_RGBA8;
    if (format_.samples >= 1) {
        if (!colourRenderbuffer_) glGenRenderbuffers(1, &colourRenderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colourRenderbuffer_);
        // One sample takes plain storage; AttachDepth splits at the same number, because
        // attachments must agree in sample count for the framebuffer to be complete.
        if (format_.samples >= 2)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, format_.samples, internal, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourRenderbuffer_);
        return;
    }
    const GLenum layout = format_.colour == TargetColour::R8    ? GL_RED
                          : format_.colour == TargetColour::Rgb8 ? GL_RGB
                                                                 : GL_RGBA;
    if (!colour_) glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    // The null pointer allocates without filling: the contents are undefined until something is
    // drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), width, height, 0, layout, GL_UNSIGNED_BYTE, nullptr);
    ApplySampling(format_.colourSampling);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
}

void RenderTarget::AttachDepth(int width, int height) {
    const bool stencil = format_.depth == TargetDepth::StencilTexture || format_.depth == TargetDepth::StencilRenderbuffer;
    const GLenum attachment = stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    if (format_.depth == TargetDepth::Texture || format_.depth == TargetDepth::StencilTexture) {
        if (!depthTexture_) glGenTextures(1, &depthTexture_);
        glBindTexture(GL_TEXTURE_2D, depthTexture_);
        if (stencil)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                         GL_UNSIGNED_INT_24_8, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
        ApplySampling(format_.depthSampling);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depthTexture_, 0);
    } else if (format_.depth == TargetDepth::Renderbuffer || format_.depth == TargetDepth::StencilRenderbuffer) {
        if (!depthRenderbuffer_) glGenRenderbuffers(1, &depthRenderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer_);
        const GLenum internal = stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
        if (format_.samples >= 2)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, format_.samples, internal, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depthRenderbuffer_);
    } else if (sharedDepth_) {
        // Reached only when format_.depth is None. The size of this renderbuffer is its owner's
        // concern; Resize only attaches it again.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sharedDepth_);
    }
}

void RenderTarget::AttachDepthRenderbuffer(unsigned renderbuffer) {
    // Before the first Resize there is no framebuffer, and the request is dropped, not remembered.
    // A format with its own depth ignores it too.
    if (!framebuffer_ || format_.depth != TargetDepth::None || renderbuffer == sharedDepth_) return;
    const KeptBindings kept;
    sharedDepth_ = renderbuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    // Attaching or detaching can change completeness either way, so it is asked again.
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

unsigned RenderTarget::TakeColourTexture() {
    // Clearing colour_ is what passes ownership: Release no longer sees the texture. A target with
    // no colour texture returns 0.
    const unsigned texture = std::exchange(colour_, 0);
    if (texture) {
        const KeptBindings kept;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        // Detached, so the framebuffer holds no reference to a texture the caller will delete.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        width_ = height_ = 0;  // so the next Resize makes a new texture
        complete_ = false;
    }
    return texture;
}

// sharedDepth_ is not deleted, since it belongs to someone else; Forget only drops its name.
void RenderTarget::Release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (colourRenderbuffer_) glDeleteRenderbuffers(1, &colourRenderbuffer_);
    if (depthTexture_) glDeleteTextures(1, &depthTexture_);
    if (depthRenderbuffer_) glDeleteRenderbuffers(1, &depthRenderbuffer_);
    Forget();
}

void RenderTarget::Forget() {
    framebuffer_ = colour_ = colourRenderbuffer_ = depthTexture_ = depthRenderbuffer_ = sharedDepth_ = 0;
    width_ = height_ = 0;
    complete_ = false;
}

// Before the first Resize framebuffer_ is 0, so this binds the default framebuffer with an empty
// viewport.
void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

RenderTarget MakeShadowMap(int size, const TargetSampling& sampling) {
    TargetFormat format;
    format.colour = TargetColour::None;
    format.depth = TargetDepth::Texture;
    format.depthSampling = sampling;
    RenderTarget target(format);
    // The result is dropped here; the caller learns it from Complete().
    target.Resize(size, size);
    return target;
}

}  // namespace Vorn::Gl
