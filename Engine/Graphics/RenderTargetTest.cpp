/*
 * Exercises the offscreen render target against a real GL context: formats, sampling, clears,
 * resizing, moves, shared depth, multisample resolve and handing out a texture. Most tests clear a
 * target to known values and read them back, or ask GL about the attached objects. Several leave a
 * target bound, so they go back to the fixture's offscreen framebuffer before they end or before
 * the next step. Objects a test makes or takes over itself are deleted by that test.
 */
#include "Engine/Platform/RenderTarget.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Graphics/GlTestFixture.h"

using namespace Vorn;

namespace {

class RenderTargetTest : public Testing::GlFixture {};

// Leaves no 2D texture bound, whatever was bound before, so callers cannot count on their own
// binding afterwards.
GLint TexParameter(unsigned texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

GLint InternalFormat(unsigned texture) {
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    return format;
}

// Colour and depth both land in the target's own attachments, and making it disturbs nothing.
TEST_F(RenderTargetTest, ColourAndDepthDrawAndTheCallersBindingsStay) {
    // Compared after Resize, which has to bind its own framebuffer to attach things and must put
    // the caller's back.
    GLint before = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &before);
    Gl::TargetFormat format;
    format.depth = Gl::TargetDepth::Texture;
    Gl::RenderTarget target(format);
    ASSERT_TRUE(target.Resize(8, 4));
    GLint after = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, before);
    EXPECT_NE(target.ColourTexture(), 0u);
    EXPECT_NE(target.DepthTexture(), 0u);
    // The format was left at its defaults here: linear filtering for colour, nearest for depth.
    EXPECT_EQ(TexParameter(target.ColourTexture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(target.DepthTexture(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    target.Bind();
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // Differs from GL's default clear depth of 1, so reading 0.25 back proves that this clear
    // reached the depth texture.
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Limits the second clear to the left four columns, so red covers half of the blue.
    glScissor(0, 0, 4, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> rgb(8 * 4 * 3);
    Gl::ReadPixelsRgb(8, 4, rgb.data());
    EXPECT_EQ(rgb[0], 255);            // left half red
    // Pixel 7 is the last of the bottom row; offsets 0 and 2 are its red and blue bytes.
    EXPECT_EQ(rgb[(7 * 3) + 2], 255);  // right half blue
    EXPECT_EQ(rgb[(7 * 3) + 0], 0);
    float depth = 0;
    glReadPixels(7, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 1e-4f);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(before));
    Context().BindOffscreen();

    // The same size again keeps every object; a new size keeps the names and reallocates.
    const unsigned fbo = target.Framebuffer(), colour = target.ColourTexture();
    EXPECT_TRUE(target.Resize(8, 4));
    // Sizes below 1 are raised to 1 rather than refused, so this still succeeds.
    EXPECT_TRUE(target.Resize(0, -3));
    EXPECT_EQ(target.Width(), 1);
    EXPECT_EQ(target.Framebuffer(), fbo);
    EXPECT_EQ(target.ColourTexture(), colour);

    Gl::RenderTarget moved = std::move(target);
    // The moved-from target gives up its names, so two destructors do not delete the same objects.
    EXPECT_EQ(target.Framebuffer(), 0u);
    EXPECT_EQ(moved.Framebuffer(), fbo);
    moved.Release();
    EXPECT_FALSE(glIsFramebuffer(fbo));
}

TEST_F(RenderTargetTest, ShadowMapsAndSingleChannelTargets) {
    struct Case {
        Gl::TargetSampling sampling;
        GLint filter, wrap, compare;
    };
    // The flag turns on depth comparison, as shadow lookups need. Unset wrap leaves the texture at
    // GL's default, which is repeat.
    const std::array<Case, 3> cases = {{
        {{Gl::TargetFilter::Linear, Gl::TargetWrap::Border, true}, GL_LINEAR, GL_CLAMP_TO_BORDER,
         GL_COMPARE_REF_TO_TEXTURE},
        {{Gl::TargetFilter::Nearest, Gl::TargetWrap::Edge, false}, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_NONE},
        {{Gl::TargetFilter::Linear, Gl::TargetWrap::Unset, true}, GL_LINEAR, GL_REPEAT, GL_COMPARE_REF_TO_TEXTURE},
    }};
    for (const Case& c : cases) {
        Gl::RenderTarget shadow = Gl::MakeShadowMap(64, c.sampling);
        EXPECT_TRUE(shadow.Complete());
        // A shadow map has depth only, yet must still count as complete.
        EXPECT_EQ(shadow.ColourTexture(), 0u);
        EXPECT_EQ(TexParameter(shadow.DepthTexture(), GL_TEXTURE_MIN_FILTER), c.filter);
        EXPECT_EQ(TexParameter(shadow.DepthTexture(), GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(TexParameter(shadow.DepthTexture(), GL_TEXTURE_COMPARE_MODE), c.compare);
        Context().BindOffscreen();
    }

    Gl::TargetFormat red;
    red.colour = Gl::TargetColour::R8;
    Gl::RenderTarget ao(red);
    ASSERT_TRUE(ao.Resize(4, 4));
    EXPECT_EQ(InternalFormat(ao.ColourTexture()), GL_R8);
}

// Targets that share one depth buffer: attached, detached, and the depth test works through it.
TEST_F(RenderTargetTest, ASharedDepthRenderbufferAttachesAndDetaches) {
    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Same size as the target below, so both attachments cover the same pixels.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 4, 4);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    Gl::RenderTarget target(Gl::TargetFormat{});
    ASSERT_TRUE(target.Resize(4, 4));
    target.AttachDepthRenderbuffer(depth);
    EXPECT_TRUE(target.Complete());
    target.Bind();
    GLint type = 0;
    // Asks the bound framebuffer directly, so the check does not rely on what the target says
    // about itself.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    EXPECT_EQ(type, GL_RENDERBUFFER);
    // Zero detaches the buffer without deleting it; the test still owns it and deletes it at the
    // end.
    target.AttachDepthRenderbuffer(0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    EXPECT_EQ(type, GL_NONE);
    Context().BindOffscreen();
    target.Release();
    glDeleteRenderbuffers(1, &depth);
}

// Leaves the queried framebuffer bound, so callers have to bind their own again before drawing or
// reading.
GLint AttachmentType(unsigned framebuffer, GLenum attachment) {
    GLint type = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type;
}

// A multisampled depth-stencil target resolves by blitting into a sampled one, as the
// post-processing pass does; both carry stencil.
TEST_F(RenderTargetTest, MultisampledDepthStencilResolvesIntoASampledTarget) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (maxSamples < 2) GTEST_SKIP() << "no multisampling";
    Gl::TargetFormat many;
    many.colour = Gl::TargetColour::Rgb8;
    many.depth = Gl::TargetDepth::StencilRenderbuffer;
    // Stays within the driver's limit; the skip above guarantees at least 2.
    many.samples = std::min(4, int(maxSamples));
    Gl::RenderTarget msaa(many);
    ASSERT_TRUE(msaa.Resize(6, 2));
    EXPECT_EQ(msaa.ColourTexture(), 0u);
    GLint samples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, msaa.ColourRenderbuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(samples, many.samples);

    // Colour format and size stay equal and both depths carry stencil, because a multisample blit
    // does not convert or scale.
    Gl::TargetFormat one = many;
    one.depth = Gl::TargetDepth::StencilTexture;
    one.samples = 0;
    Gl::RenderTarget sampled(one);
    ASSERT_TRUE(sampled.Resize(6, 2));
    EXPECT_EQ(InternalFormat(sampled.DepthTexture()), GL_DEPTH24_STENCIL8);
    for (unsigned fbo : {msaa.Framebuffer(), sampled.Framebuffer()})
        EXPECT_NE(AttachmentType(fbo, GL_STENCIL_ATTACHMENT), GL_NONE) << fbo;

    msaa.Bind();
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClearDepth(0.5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sampled.Framebuffer());
    // Depth can only be blitted with nearest filtering, and the two rectangles must match for a
    // resolve.
    glBlitFramebuffer(0, 0, 6, 2, 0, 0, 6, 2, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    sampled.Bind();
    std::vector<uint8_t> rgb(6 * 2 * 3);
    Gl::ReadPixelsRgb(6, 2, rgb.data());
    // Pixel 5 is the last of the bottom row; offset 1 is its green byte.
    EXPECT_EQ(rgb[5 * 3 + 1], 255);
    EXPECT_EQ(rgb[5 * 3 + 0], 0);
    float depth = 0;
    glReadPixels(5, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // 0.5 is not the default clear depth, so it can only have come across with the blit.
    EXPECT_NEAR(depth, 0.5f, 1e-4f);
    Context().BindOffscreen();
}

// One sample keeps colour in a plain renderbuffer, as the hidden window's own target does, and
// reads back directly.
TEST_F(RenderTargetTest, OneSampleKeepsColourInAReadableRenderbuffer) {
    Gl::RenderTarget target({Gl::TargetColour::Rgba8, {}, Gl::TargetDepth::StencilRenderbuffer, {}, 1});
    ASSERT_TRUE(target.Resize(3, 3));
    EXPECT_EQ(target.ColourTexture(), 0u);
    EXPECT_EQ(AttachmentType(target.Framebuffer(), GL_COLOR_ATTACHMENT0), GL_RENDERBUFFER);
    GLint samples = -1;
    glBindRenderbuffer(GL_RENDERBUFFER, target.ColourRenderbuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // A count of 1 is stored as ordinary single-sample storage, for which GL reports 0. That is
    // why it can be read without a resolve.
    EXPECT_EQ(samples, 0);
    target.Bind();
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> rgb(3 * 3 * 3);
    Gl::ReadPixelsRgb(3, 3, rgb.data());
    EXPECT_EQ(rgb[4 * 3 + 0], 255);
    EXPECT_EQ(rgb[4 * 3 + 1], 0);
    Context().BindOffscreen();
}

// A colour texture handed out outlives its target; the target makes a new one when resized.
TEST_F(RenderTargetTest, AColourTextureHandedOutOutlivesTheTarget) {
    Gl::RenderTarget target(Gl::TargetFormat{});
    ASSERT_TRUE(target.Resize(4, 4));
    // From here on the test owns the texture, and the target is left with an empty colour
    // attachment.
    const unsigned texture = target.TakeColourTexture();
    EXPECT_EQ(target.ColourTexture(), 0u);
    EXPECT_EQ(AttachmentType(target.Framebuffer(), GL_COLOR_ATTACHMENT0), GL_NONE);
    Context().BindOffscreen();
    // The size is unchanged, yet this call must not stop early: the missing colour texture has to
    // be made again.
    ASSERT_TRUE(target.Resize(4, 4));
    EXPECT_NE(target.ColourTexture(), 0u);
    // The old texture still exists, so GL cannot give its name to the new one.
    EXPECT_NE(target.ColourTexture(), texture);
    target.Release();
    // Releasing the target must not touch the texture it gave away; the test deletes that itself.
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);
}

}  // namespace
