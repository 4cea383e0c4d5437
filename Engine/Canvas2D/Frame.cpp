/*
 * Brackets Canvas2D drawing with OpenGL state: Begin records the caller's state, aims drawing at a
 * framebuffer and resets the canvas, and End flushes the batch and puts that state back. In
 * between, BeginLayer and EndLayer send drawing to an offscreen target, which CompositeLayer then
 * draws into the frame as one quad. All three switches flush first, since queued triangles land in
 * whichever framebuffer is bound at that moment. Images live in one list addressed by index;
 * CreateImage fills one by running a frame of its own, so it can't be called inside another frame.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>

#include "Engine/Canvas2D/Context.h"

namespace Vorn::Canvas2D {

// The ramp is a square of four-byte texels and the atlas a square of single bytes; both start
// zeroed.
Context::Context()
    : ramp(static_cast<size_t>(kRampTexels) * kRampTexels * 4, 0),
      atlasPixels(static_cast<size_t>(kAtlasStartSize) * kAtlasStartSize, 0) {}

Context::~Context() {
    {
        // The flag is set under the mutex so that a thread between testing it and going to sleep
        // can't miss the notification; the join must come before the members that thread uses are
        // destroyed.
        std::lock_guard<std::mutex> lock(glyphMutex);
        glyphStop = true;
    }
    glyphWake.notify_all();
    if (glyphThread.joinable()) glyphThread.join();

    // Without a created program no GL call is made, so a context that never touched GL can be
    // destroyed where there is none. CreateImage and UploadImage both create the program first, so
    // a filled image list implies it.
    if (programCreated) {
        for (unsigned variant : variantPrograms)
            if (variant) glDeleteProgram(variant);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glDeleteTextures(1, &rampTexture);
        glDeleteTextures(1, &atlasTexture);
        layer.Release();
        for (const Image& image : images)
            if (image.texture) glDeleteTextures(1, &image.texture);
    }
}

namespace {

Gl::TargetFormat LayerFormat() {
    Gl::TargetFormat format;
    format.colourSampling = {Gl::TargetFilter::Nearest, Gl::TargetWrap::Edge, false};
    return format;
}

// Clears the bound framebuffer to (0, 0, 0, 0), leaving the caller's clear colour alone.
void ClearTransparent() {
    // glClearColor is global GL state, hence the read before and the write after.
    GLfloat previous[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

// A triangle with no area in a batch of the kinds given: one vertex of each kind, all at one
// point (the flush picks the program by the batch's kinds).
void NoAreaTriangle(Context& c, unsigned kinds, int image) {
    // At least one bit of kinds must be set, because the padding below copies the batch's first
    // vertex. With more than three kinds the extra vertices stay unindexed, yet they are still
    // added to the batch.
    const uint32_t base = c.BeginBatch(kSourceOver, image, false);
    uint32_t count = 0;
    for (int k = 0; k < kVertexKinds; ++k) {
        if (!(kinds & (1u << k))) continue;
        Vertex v{};
        v.p0[3] = static_cast<float>(k);
        c.AddVertex(v);
        ++count;
    }
    // One kind gives one vertex and two copies; three or more need no padding.
    while (count < 3) {
        c.AddVertex(c.vertices[base]);
        ++count;
    }
    c.PushTriangle(base, base + 1, base + 2);
}

}  // namespace

// Draws an empty triangle with a pattern image for each program variant in use, so that the
// driver's work for it is done before a real frame needs it. It saves more than Begin does,
// because End leaves the program, vertex array and blend function at fixed values.
void Context::WarmPatternDraws(int imageWidth, int imageHeight) {
    CreateProgram();
    if (frameActive) throw std::runtime_error("Canvas2D::WarmPatternDraws while a frame is active");
    GLint active = 0, program = 0, vertexArray = 0, arrayBuffer = 0, viewport[4] = {};
    GLint units[4] = {};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int u = 0; u < 4; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &units[u]);
    }
    GLint blend[4] = {};
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[3]);

    // The image, made as a pattern's image is; the list gets it back once the draws are done.
    const int image = CreateImage(imageWidth, imageHeight, [](Context& c) { NoAreaTriangle(c, 1u << kVertexSolid, -1); });
    // Bit 0 is forced on, so slot 0 is warmed even when nothing has been drawn yet.
    const uint32_t drawn = drawnVariants | 1u;
    Begin(std::max(1, viewport[2]), std::max(1, viewport[3]), -1, frameScale);
    // With the image bound: the variants' draws with no image on the unit are those of the
    // frames before, which the driver has built already.
    for (unsigned slot = 0; slot < variantPrograms.size(); ++slot) {
        if (!(drawn & (1u << slot))) continue;
        // A slot number is the kinds mask without its lowest bit: slot 2 becomes binary 101, to
        // which the pattern's bit is added. The flush inside the loop keeps the kinds of different
        // slots from merging into one batch.
        NoAreaTriangle(*this, (slot << 1) | 1u | (1u << kVertexPattern), image);
        Flush();
    }
    End();
    glDeleteTextures(1, &images[image].texture);
    // CreateImage appended this image, so it is the last entry and removing it shifts no other
    // index.
    images.erase(images.begin() + image);

    for (int u = 0; u < 4; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(units[u]));
    }
    glActiveTexture(static_cast<GLenum>(active));
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBlendFuncSeparate(static_cast<GLenum>(blend[0]), static_cast<GLenum>(blend[1]), static_cast<GLenum>(blend[2]),
                        static_cast<GLenum>(blend[3]));
}

void Context::ResetFrameState() {
    // Assigns just the State base; the caches, fonts and images of the context survive from frame
    // to frame.
    static_cast<State&>(*this) = State{};
    stateStack.clear();
    BeginPath();  // the point arrays go back to the pool
    ClearRampRows();
    rampDirty = false;
    inLayer = false;
}

Context::StoreSizes Context::Stores() const {
    StoreSizes s;
    s.subpaths = subpaths.size();
    s.pooledArrays = pointPool.size();
    // Pooled arrays are emptied when put back, so their capacity, not their size, tells what they
    // hold.
    for (const std::vector<Point>& a : pointPool) s.pooledPoints += a.capacity();
    s.savedStates = stateStack.size();
    s.shapes = shapeCache.Size();
    s.shapeBytes = shapeCache.Bytes();
    s.atlasEntries = atlasEntries.size();
    s.atlasBytes = atlasPixels.size();
    s.glyphsPending = glyphPending.size();
    for (const auto& font : fonts) {
        s.glyphIndices += font->glyphIndexCache.size();
        s.measuredWidths += font->measured.Size();
    }
    s.fonts = fonts.size();
    s.images = images.size();
    s.capSlots = capTable.used;
    s.capNumbers = capTable.cosSin.capacity();
    s.vertexCapacity = vertices.capacity();
    s.indexCapacity = indices.capacity();
    s.commandCapacity = commands.capacity();
    for (unsigned p : variantPrograms) s.programs += p != 0;
    s.scratchPoints = fillScratch.points.capacity() + fillScratch.corners.capacity() +
                      strokeScratch.points.capacity() + strokeScratch.normals.capacity() +
                      strokeScratch.joins.capacity();
    return s;
}

// A negative framebuffer means the one bound now, while 0 is GL's default framebuffer. Throws if a
// frame is already active, as there is one saved state and a second Begin would overwrite it.
void Context::Begin(int width, int height, int framebuffer, double scale) {
    CreateProgram();
    if (frameActive) throw std::runtime_error("Canvas2D::Begin while a frame is active");
    ++framesBegun;
    frameScale = scale;
    frameActive = true;
    frameWidth = width;
    frameHeight = height;

    // Must be read before the bind below, or End would return to the frame's own target.
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    saved.framebuffer = binding;
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    saved.depthTest = glIsEnabled(GL_DEPTH_TEST);
    saved.blend = glIsEnabled(GL_BLEND);
    saved.cullFace = glIsEnabled(GL_CULL_FACE);
    saved.scissorTest = glIsEnabled(GL_SCISSOR_TEST);

    frameTarget = framebuffer < 0 ? static_cast<unsigned>(binding) : static_cast<unsigned>(framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameTarget);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);

    ResetFrameState();
    CollectGlyphs();
}

void Context::End() {
    Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    auto set = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    set(GL_DEPTH_TEST, saved.depthTest);
    set(GL_BLEND, saved.blend);
    set(GL_SCISSOR_TEST, saved.scissorTest);
    if (saved.cullFace) glEnable(GL_CULL_FACE);
    // The blend function, vertex array and program are set to fixed values, not to those the
    // caller had; a caller that needs them must save them itself.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
    glUseProgram(0);
    frameActive = false;
}

// Pending triangles belong to the frame, so they are flushed before the layer is bound.
void Context::BeginLayer() {
    Flush();
    EnsureLayerTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, layer.Framebuffer());
    glViewport(0, 0, frameWidth, frameHeight);
    ClearTransparent();
    inLayer = true;
}

void Context::EnsureLayerTarget() {
    // A frame without pixels gets no layer (the target would round it up to one pixel).
    if (frameWidth < 1 || frameHeight < 1) throw std::runtime_error("Canvas2D layer framebuffer is incomplete");
    if (!layer.Framebuffer()) layer = Gl::RenderTarget(LayerFormat());
    if (!layer.Resize(frameWidth, frameHeight)) throw std::runtime_error("Canvas2D layer framebuffer is incomplete");
}

void Context::EndLayer() {
    Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, frameTarget);
    glViewport(0, 0, frameWidth, frameHeight);
    inLayer = false;
}

// Call after EndLayer, since GL leaves sampling a texture that is also being drawn to undefined.
// The batch is separate, so neighbouring fills don't merge into it.
void Context::CompositeLayer(double opacity) {
    uint32_t base = BeginBatch(kSourceOver, -1, true);
    float o = static_cast<float>(opacity);
    float w = static_cast<float>(frameWidth), h = static_cast<float>(frameHeight);
    // Each row is x, y, u, v. The v coordinate runs against y because GL puts the first texture
    // row at the bottom: y = 0 takes v = 1.
    const float corners[4][4] = {{0, 0, 0, 1}, {w, 0, 1, 1}, {w, h, 1, 0}, {0, h, 0, 0}};
    for (const auto& c : corners) {
        Vertex v{};
        v.pos[0] = c[0];
        v.pos[1] = c[1];
        // The pixels are premultiplied, so opacity scales colour and alpha alike.
        v.col[0] = v.col[1] = v.col[2] = v.col[3] = o;
        v.uv[0] = c[2];
        v.uv[1] = c[3];
        v.p0[3] = kVertexLayer;
        AddVertex(v);
    }
    PushQuad(base, base + 1, base + 2, base + 3);
}

int Context::CreateImage(int width, int height, const std::function<void(Context&)>& draw) {
    CreateProgram();
    // Checked before any object is made, so a misplaced call leaves nothing behind.
    if (frameActive) throw std::runtime_error("Canvas2D::Begin while a frame is active");
    // Linear with the driver's repeat, so the image also serves as a pattern.
    Gl::RenderTarget target({Gl::TargetColour::Rgba8, {Gl::TargetFilter::Linear, Gl::TargetWrap::Unset, false}});
    target.Resize(width, height);
    GLint remembered = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &remembered);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    ClearTransparent();
    // The caller's framebuffer is bound again before Begin, so that Begin records it and End
    // returns to it.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(remembered));

    Begin(width, height, static_cast<int>(target.Framebuffer()), 1);
    try {
        draw(*this);
    } catch (...) {
        // End runs on failure too, otherwise the context would stay in an active frame and refuse
        // the next Begin.
        End();
        throw;
    }
    End();
    // The texture leaves the render target here and belongs to the image list from now on, which
    // deletes it in the destructor.
    const unsigned texture = target.TakeColourTexture();
    images.push_back({texture, width, height});
    return static_cast<int>(images.size()) - 1;
}

int Context::UploadImage(int width, int height, const uint8_t* pixels) {
    CreateProgram();
    GLuint texture = MakeTexture(GL_RGBA8, width, height, GL_RGBA);
    glBindTexture(GL_TEXTURE_2D, 0);
    images.push_back({texture, width, height});
    int index = static_cast<int>(images.size()) - 1;
    // With null pixels the texture is made and listed, but nothing is written to it.
    if (pixels) UpdateImage(index, 0, 0, width, height, pixels, width);
    return index;
}

// Stride counts pixels, not bytes, and x and y are measured from the image's top left corner. A
// bad index, an empty size or null pixels make it a no-op; the rectangle must lie inside the
// image.
void Context::UpdateImage(int image, int x, int y, int width, int height, const uint8_t* pixels, int stride) {
    if (image < 0 || static_cast<size_t>(image) >= images.size() || width <= 0 || height <= 0 || !pixels) return;
    const Image& target = images[image];
    std::vector<uint8_t> flipped(static_cast<size_t>(width) * height * 4);
    for (int r = 0; r < height; ++r) {
        const uint8_t* src = pixels + static_cast<size_t>(r) * stride * 4;
        std::copy(src, src + static_cast<size_t>(width) * 4,
                  flipped.begin() + static_cast<size_t>(height - 1 - r) * width * 4);
    }
    // Unit 1 is used so that the binding on unit 0 stays as it was.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The rows were reversed above, so the offset counts from the other end: 10 rows at y = 20 in
    // an image 100 high go to 100 - 10 - 20 = 70.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, target.height - height - y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    flipped.data());
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace Vorn::Canvas2D
