#pragma once
// A framebuffer that owns its colour and depth attachments, and the shadow map built on it.
// Every call runs on the context's thread and keeps the caller's framebuffer and texture
// bindings, so a target can be (re)made in the middle of a pass.
#include <cstdint>

namespace Vorn::Gl {

enum class TargetColour : uint8_t { None, Rgba8, Rgb8, R8 };
// The Stencil kinds hold 24-bit depth with 8-bit stencil in one attachment.
enum class TargetDepth : uint8_t { None, Texture, Renderbuffer, StencilTexture, StencilRenderbuffer };
enum class TargetFilter : uint8_t { Nearest, Linear };
// Unset leaves the driver's default (repeat); Border clamps to a white border, which reads as
// "lit" when a shadow lookup falls outside the map.
enum class TargetWrap : uint8_t { Unset, Edge, Border };

struct TargetSampling {
    TargetFilter filter = TargetFilter::Linear;
    TargetWrap wrap = TargetWrap::Edge;
    bool compare = false;  // sampled through a shadow sampler (reference <= stored depth)
};

struct TargetFormat {
    TargetColour colour = TargetColour::Rgba8;
    TargetSampling colourSampling;
    TargetDepth depth = TargetDepth::None;
    TargetSampling depthSampling{TargetFilter::Nearest, TargetWrap::Edge, false};
    // 0: colour in a texture. 1 or more: colour in a renderbuffer (depth must then be a
    // renderbuffer kind), multisampled from 2 and read back by blitting into a sampled target.
    int samples = 0;
};

class RenderTarget {
public:
    RenderTarget() = default;
    explicit RenderTarget(const TargetFormat& format) : format_(format) {}
    ~RenderTarget();
    RenderTarget(RenderTarget&& other) noexcept;
    RenderTarget& operator=(RenderTarget&& other) noexcept;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Allocates the attachments at this size (sizes below 1 become 1); nothing happens when the
    // size is unchanged. True when the framebuffer is complete.
    bool Resize(int width, int height);
    // Attaches a renderbuffer someone else owns as the depth buffer (0 detaches); for targets
    // that share one depth buffer. Nothing happens when it is already attached.
    void AttachDepthRenderbuffer(unsigned renderbuffer);
    // Hands the colour texture to the caller, who deletes it; the next Resize makes a new one.
    unsigned TakeColourTexture();
    // Deletes the GL objects; the format stays for the next Resize.
    void Release();
    // Drops the names without deleting them, for when their context is already gone.
    void Forget();
    // Binds the framebuffer for drawing and reading and sets the viewport to the whole target.
    void Bind() const;

    unsigned Framebuffer() const { return framebuffer_; }
    unsigned ColourTexture() const { return colour_; }
    unsigned ColourRenderbuffer() const { return colourRenderbuffer_; }
    unsigned DepthTexture() const { return depthTexture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Complete() const { return complete_; }
    const TargetFormat& Format() const { return format_; }

private:
    void AttachColour(int width, int height);
    void AttachDepth(int width, int height);

    TargetFormat format_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned colourRenderbuffer_ = 0;  // multisampled colour
    unsigned depthTexture_ = 0;
    unsigned depthRenderbuffer_ = 0;  // our own, for TargetDepth::Renderbuffer
    unsigned sharedDepth_ = 0;        // someone else's, attached by AttachDepthRenderbuffer
    int width_ = 0;
    int height_ = 0;
    bool complete_ = false;
};

// A square depth-only target for a shadow pass: 24-bit depth, no colour.
RenderTarget MakeShadowMap(int size, const TargetSampling& sampling);

}  // namespace Vorn::Gl
