// Shaders, named targets, the 2D batch, composing one target onto another and presenting.
#include "Games/Ferrant/Render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace Ferrant {

namespace {

// Collects 2D quads and lines as triangles in one batch and draws them into named off-screen
// targets, which can then be laid over each other and shown in the window. SetTarget picks the
// target that drawing goes to; a change of texture, target or clip flushes the batch first,
// because its triangles belong to the old state. DrawTarget and Present borrow the same batch and
// buffer for a single quad. LoadShaders must run before anything is drawn, as it makes the
// programs, the white texture and the vertex buffer.
struct Rgb {
    int r, g, b;
};

// Takes a colour as one number, red in the high byte: 16744448 is 0xFF8000 and gives 255, 128, 0.
// Values out of range are clamped and NaN becomes black.
Rgb SplitColour(double colour) {
    const auto rgb = static_cast<unsigned>(ClampToInt(colour, 0, 16777215, 0));
    return {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
}

// Rounds to the nearest step, so 0.5 gives 127.5 and then 128.
uint8_t OpacityByte(double opacity) {
    const double o = opacity > 0 ? std::min(opacity, 1.0) : 0.0;  // NaN reads as 0
    return static_cast<uint8_t>(std::lround(o * 255.0));
}

// Colour is weighted by its alpha, but alpha itself is added unweighted. Half-opaque white over a
// clear target thus leaves 0.5 in all four channels, which is premultiplied colour; DrawTarget
// relies on this when it blends with GL_ONE.
void DefaultBlend() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Both shader objects go, whether the program links or not.
std::shared_ptr<ShaderProgram> Compile(const std::filesystem::path& folder, const char* vertex, const char* fragment) {
    auto program = std::make_shared<ShaderProgram>();
    Vorn::Gl::LinkProgramFiles(*program, folder / vertex, folder / fragment);
    return program;
}

}  // namespace

// Accepts 1 to 63 ASCII letters, digits, _ and -. Plain comparisons keep the result independent of
// the locale, and without dots or slashes a name cannot spell a path.
bool IsAssetName(const std::string& name) {
    if (name.empty() || name.size() > 63) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
               ch == '-';
    });
}

// Drops the fraction towards zero, so 3.9 gives 3 and -0.5 gives 0. Clamping comes before the cast
// because converting a double outside the int range is undefined; NaN would pass through the
// clamp, so it is answered first. Infinities end up at lo or hi.
int ClampToInt(double value, int lo, int hi, int nanValue) {
    if (std::isnan(value)) return nanValue;
    return static_cast<int>(std::clamp(std::trunc(value), double(lo), double(hi)));
}

// The loader is stopped and joined first, since it uses the queue, decoded and the condition
// variables. The GL deletions after that need the context to be current still.
Renderer::~Renderer() {
    {
        // Setting stop under the lock keeps it from falling between the loader's check and its
        // wait, where the notification would be lost and the join would hang.
        std::lock_guard<std::mutex> lock(loaderMutex);
        stop = true;
    }
    workReady.notify_all();
    if (loaderThread.joinable()) loaderThread.join();
    decoded.clear();
    // Without a context there is nothing of ours to delete (the renderer never made GL objects).
    if (!whiteTexture) return;
    ClearModels();
    if (meshStreamBuffer) glDeleteBuffers(1, &meshStreamBuffer);
    if (meshStreamArray) glDeleteVertexArrays(1, &meshStreamArray);
    depthCopy.Release();
    for (auto& [name, picture] : pictures)
        if (picture.texture) glDeleteTextures(1, &picture.texture);
    for (auto& [name, target] : targets) target.gl.Release();
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    glDeleteTextures(1, &whiteTexture);
    if (streamBuffer) glDeleteBuffers(1, &streamBuffer);
    if (streamArray) glDeleteVertexArrays(1, &streamArray);
}

// Can be called again to reload: the programs are replaced, while the white texture and the vertex
// buffer are made just once.
void Renderer::LoadShaders(const std::filesystem::path& gameFolder) {
    root = gameFolder;
    const std::filesystem::path folder = root / "Shaders";
    pix = Compile(folder, "pix.vert", "pix.frag");
    ink = Compile(folder, "pix.vert", "ink.frag");
    nearProgram = Compile(folder, "pix.vert", "near.frag");
    present = Compile(folder, "pix.vert", "present.frag");
    scene = Compile(folder, "scene.vert", "scene.frag");
    skin = Compile(folder, "skin.vert", "skin.frag");
    edge = Compile(folder, "pix.vert", "edge.frag");

    // Untextured shapes sample this single white pixel, so they go through the same program as
    // pictures and keep their vertex colour.
    if (!whiteTexture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (!streamArray) {
        glGenVertexArrays(1, &streamArray);
        glGenBuffers(1, &streamBuffer);
        glBindVertexArray(streamArray);
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
        glEnableVertexAttribArray(0);
        // The vertex layout is position as two floats at byte 0, texture coordinates as two floats
        // at 8 and colour as four bytes at 16. The colour is normalised, so 255 reaches the shader
        // as 1.0. A change to Vertex2D must be matched here.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), reinterpret_cast<void*>(16));
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

const Renderer::Target* Renderer::Find(const std::string& name) const {
    const auto it = targets.find(name);
    return it == targets.end() ? nullptr : &it->second;
}

// Makes the target on first use, or again when its size differs, and directs drawing to it. The
// size is held to 1 to 4096, so the width of 0 that marks a stale target never matches and forces
// a rebuild.
void Renderer::SetTarget(const std::string& name, int width, int height) {
    // The waiting triangles belong to the target still bound, so they are drawn before it changes.
    Flush2D();
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    Target& t = targets[name];
    if (!(t.framebuffer() && t.width == width && t.height == height)) {
        // A target marked stale keeps nothing: its picture is undefined until drawn again.
        t.gl.Release();
        t.gl.Resize(width, height);
        if (!depthBuffer) glGenRenderbuffers(1, &depthBuffer);
        // One depth buffer is shared, and "world" alone decides its size. When that changes,
        // attachments made for the old size no longer fit, so all targets are marked stale.
        if (name == "world" && (width != depthWidth || height != depthHeight)) {
            glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            depthWidth = width;
            depthHeight = height;
            // Every other target is made again (with or without depth) on its next bind.
            for (auto& [other, target] : targets) target.width = 0;
        }
        // Has to follow the loop above, which zeroes the width of this target too.
        t.width = width;
        t.height = height;
        // The depth buffer is attached just to targets of its own size: with "world" at 640 x 360,
        // another target of 640 x 360 shares it and one of 320 x 180 has none.
        const bool depth = width == depthWidth && height == depthHeight;
        t.gl.AttachDepthRenderbuffer(depth ? depthBuffer : 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer());
    glViewport(0, 0, t.width, t.height);
    current = &t;
    currentName = name;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    DefaultBlend();
}

// Forgets the target without touching GL or the batch. Triangles still waiting would be thrown
// away by the next Flush2D, so Present flushes before it calls this.
void Renderer::Unbind() {
    current = nullptr;
    currentName.clear();
}

// Flushes first, so shapes already batched keep the clip they were drawn under. Without a target,
// clipping is turned off whatever was asked.
void Renderer::SetClip(bool on, double x, double y, double w, double h) {
    Flush2D();
    if (!on || !current) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    auto round = [](double v) { return ClampToInt(std::floor(v + 0.5), -16777216, 16777216, 0); };
    // The rectangle goes through the scale and offset of the current transform alone; b and c, the
    // cross terms, are left out because a scissor box cannot be slanted. A negative scale swaps
    // the edges, which min and fabs put right.
    const double x0 = a * x + e, x1 = a * (x + w) + e, y0 = d * y + f, y1 = d * (y + h) + f;
    const int W = round(std::fabs(x1 - x0)), H = round(std::fabs(y1 - y0));
    const int left = round(std::min(x0, x1)), top = round(std::min(y0, y1));
    glEnable(GL_SCISSOR_TEST);
    // GL counts scissor rows from the bottom. With a target 240 high, pixelScale 2, top 10 and H
    // 20, the box starts at 240 - 2 * 30 = 180 and is 40 high, which is rows 20 to 60 from the
    // top.
    glScissor(pixelScale * left, current->height - pixelScale * (H + top), W < 1 ? 0 : pixelScale * W,
              H < 1 ? 0 : pixelScale * H);
}

// Draws the batch with the plain program. Without a target there is no size to scale by, so the
// triangles are dropped.
void Renderer::Flush2D() {
    if (batch.empty()) return;
    if (!current) {
        batch.clear();
        return;
    }
    pix->Use();
    pix->SetVec2("uSize", float(current->width), float(current->height));
    pix->SetInt("tex", 0);
    DrawBatch();
}

// Sends the batch in one draw call and empties it. The caller has already chosen the program, its
// uniforms, the framebuffer and the blending.
void Renderer::DrawBatch() {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, batchTexture ? batchTexture : whiteTexture);
    glBindVertexArray(streamArray);
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.size() * sizeof(Vertex2D)), batch.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch.size()));
    glBindVertexArray(0);
    ++drawCalls;
    batch.clear();
}

void Renderer::AppendCorner(float x, float y, float u, float v, const uint8_t rgba[4]) {
    batch.push_back({x, y, u, v, rgba[0], rgba[1], rgba[2], rgba[3]});
}

// Adds a textured rectangle as two triangles, moved by the current transform and scaled to target
// pixels. Zero sizes are skipped; negative ones are let through and mirror the shape.
void Renderer::PushQuad(unsigned texture, double x, double y, double w, double h, double u0, double v0, double u1,
                        double v1, int r, int g, int bl, double opacity) {
    if (!current || w == 0 || h == 0) return;
    // One draw call has one texture, so a new texture flushes. The size check keeps the batch from
    // growing without end.
    if (texture != batchTexture || batch.size() > 60000) {
        Flush2D();
        batchTexture = texture;
    }
    const uint8_t rgba[4] = {uint8_t(r), uint8_t(g), uint8_t(bl), OpacityByte(opacity * alpha)};
    // Snaps to whole units when these cover several pixels and the transform has no cross terms;
    // rotated shapes would be bent by it.
    const bool snap = pixelScale >= 2 && b == 0 && c == 0;
    const double px[4] = {x, x + w, x + w, x}, py[4] = {y, y, y + h, y + h};
    const double pu[4] = {u0, u1, u1, u0}, pv[4] = {v0, v0, v1, v1};
    float cx[4], cy[4];
    for (int i = 0; i < 4; ++i) {
        double X = a * px[i] + c * py[i] + e, Y = b * px[i] + d * py[i] + f;
        if (snap) {
            // Rounds halves down: 2.5 gives 2 and 2.6 gives 3. Edges at the same coordinate snap
            // alike, so neighbouring quads still meet.
            X = std::ceil(X - 0.5);
            Y = std::ceil(Y - 0.5);
        }
        cx[i] = float(X * pixelScale);
        cy[i] = float(Y * pixelScale);
    }
    // The corners run round the rectangle, and the triangles 0-1-2 and 0-2-3 share its diagonal.
    for (int i : {0, 1, 2, 0, 2, 3}) AppendCorner(cx[i], cy[i], float(pu[i]), float(pv[i]), rgba);
}

void Renderer::FillRect(double x, double y, double w, double h, double colour, double opacity) {
    const Rgb rgb = SplitColour(colour);
    PushQuad(0, x, y, w, h, 0, 0, 1, 1, rgb.r, rgb.g, rgb.b, opacity);
}

// Builds the line as a thin rectangle around it, at least half a unit wide. Its corners are not
// snapped as PushQuad's can be.
void Renderer::DrawLine(double x0, double y0, double x1, double y1, double colour, double opacity, double width) {
    if (!current) return;
    const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    // Too short to have a direction, which the division by length below needs, so it becomes a
    // square of the line's width around the start.
    if (length < 0.0001) {
        FillRect(x0 - width / 2, y0 - width / 2, width, width, colour, opacity);
        return;
    }
    // Also drops lines with a NaN coordinate, as they fail the comparison above.
    if (!std::isfinite(length)) return;
    if (batchTexture != 0 || batch.size() > 60000) {
        Flush2D();
        batchTexture = 0;
    }
    const Rgb rgb = SplitColour(colour);
    const uint8_t rgba[4] = {uint8_t(rgb.r), uint8_t(rgb.g), uint8_t(rgb.b), OpacityByte(opacity * alpha)};
    const double half = std::max(width, 0.5) / 2;
    // This is the line's direction turned by a right angle and scaled to half the width. From (0,
    // 0) to (10, 0) with width 2 it is (0, 1), so the corners lie at y = 1 and y = -1.
    const double ox = -dy / length * half, oy = dx / length * half;
    const double px[4] = {x0 + ox, x1 + ox, x1 - ox, x0 - ox}, py[4] = {y0 + oy, y1 + oy, y1 - oy, y0 - oy};
    float cx[4], cy[4];
    for (int i = 0; i < 4; ++i) {
        cx[i] = float((a * px[i] + c * py[i] + e) * pixelScale);
        cy[i] = float((b * px[i] + d * py[i] + f) * pixelScale);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) AppendCorner(cx[i], cy[i], 0, 0, rgba);
}

// Stretches a target, or the given part of it, over the whole current one. Without a program the
// plain one is used and the ink and edge values have no effect.
void Renderer::DrawTarget(const std::string& name, double opacity, ShaderProgram* program, double inkColour,
                          double sx, double sy, double sw, double sh, double edgeColour, double edgeWidth) {
    const auto it = targets.find(name);
    // A target cannot be drawn onto itself, since GL leaves reading from the texture being written
    // undefined.
    if (it == targets.end() || !current || &it->second == current) return;
    const Target& source = it->second;
    if (source.width <= 0 || source.height <= 0) return;  // resized away from under us: nothing defined to show
    // Draws what was queued earlier so that it ends up beneath this target, and leaves the batch
    // free for the quad below.
    Flush2D();
    ShaderProgram* use = program ? program : pix.get();
    use->Use();
    use->SetVec2("uSize", float(current->width), float(current->height));
    use->SetInt("tex", 0);
    if (program) {
        program->SetVec2("uTexel", 1.0f / float(source.width), 1.0f / float(source.height));
        program->SetFloat("uPx", float(pixelScale));
        const Rgb inkRgb = SplitColour(inkColour), edgeRgb = SplitColour(edgeColour);
        const float inkValue[3] = {inkRgb.r / 255.0f, inkRgb.g / 255.0f, inkRgb.b / 255.0f};
        program->SetVec3("uInk", inkValue);
        const double ew = edgeWidth > 0 ? std::min(edgeWidth, 4.0) : 0.0;
        glUniform4f(program->Uniform("uEdge"), edgeRgb.r / 255.0f, edgeRgb.g / 255.0f, edgeRgb.b / 255.0f, float(ew));
        program->SetFloat("uNear", 1.0f);
        program->SetFloat("uBlock", float(blockSize));
        program->SetInt("uNearTex", 1);
        glActiveTexture(GL_TEXTURE1);
        // Unit 1 gets the white texture when there is no near texture to use, so the sampler has
        // something defined to read.
        glBindTexture(GL_TEXTURE_2D, blockSize != 0 && nearTexture ? nearTexture : whiteTexture);
        glActiveTexture(GL_TEXTURE0);
    }
    glEnable(GL_BLEND);
    // The target already holds premultiplied colour, so it is not multiplied by alpha again. For
    // the same reason opacity is put in all four channels below.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const uint8_t o = OpacityByte(opacity);
    const uint8_t rgba[4] = {o, o, o, o};
    float u0 = 0, u1 = 1, v0 = 1, v1 = 0;
    // The part is given in units from the top left, while texture rows count from the bottom. With
    // pixelScale 2 and a source 480 high, sy 60 and sh 60 give v0 = 1 - 120 / 480 = 0.75 and v1 =
    // 0.5.
    if (sw > 0 && sh > 0) {
        u0 = float(pixelScale * sx / source.width);
        u1 = float(pixelScale * (sx + sw) / source.width);
        v0 = float(1 - pixelScale * sy / source.height);
        v1 = float(1 - pixelScale * (sy + sh) / source.height);
    }
    const float W = float(current->width), H = float(current->height);
    batch.clear();
    AppendCorner(0, 0, u0, v0, rgba);
    AppendCorner(W, 0, u1, v0, rgba);
    AppendCorner(W, H, u1, v1, rgba);
    AppendCorner(0, 0, u0, v0, rgba);
    AppendCorner(W, H, u1, v1, rgba);
    AppendCorner(0, H, u0, v1, rgba);
    // The batch is empty here, but its texture is put back afterwards so that later quads compare
    // against the right one.
    const unsigned keep = batchTexture;
    batchTexture = source.texture();
    DrawBatch();
    batchTexture = keep;
    DefaultBlend();
}

// Clears the window and shows a target centred in it. An unknown or stale target leaves just the
// clear colour. Afterwards no target is current, so SetTarget must come before further drawing.
void Renderer::Present(const std::string& name, int windowWidth, int windowHeight, int scale, double clearColour) {
    Flush2D();
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // A clip left on would limit the clear as well as the picture.
    glDisable(GL_SCISSOR_TEST);
    const Rgb rgb = SplitColour(clearColour);
    glClearColor(rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Unbind();
    const auto it = targets.find(name);
    if (it == targets.end() || it->second.width <= 0) return;
    const Target& t = it->second;
    // The target's pixels are first taken back to units: 640 wide at pixelScale 2 and scale 3
    // gives 960, and a window of 1000 then leaves 20 on the left. The wide type keeps the product
    // from overflowing, and a target larger than the window gets a negative offset.
    const long long W = (long long)scale * t.width / pixelScale, H = (long long)scale * t.height / pixelScale;
    const long long left = (windowWidth - W) / 2, top = (windowHeight - H) / 2;
    present->Use();
    present->SetVec2("uSize", float(windowWidth), float(windowHeight));
    present->SetInt("tex", 0);
    // The target replaces the clear colour outright, whatever its alpha.
    glDisable(GL_BLEND);
    const uint8_t white[4] = {255, 255, 255, 255};
    const float x0 = float(left), y0 = float(top), x1 = float(left + W), y1 = float(top + H);
    batch.clear();
    AppendCorner(x0, y0, 0, 1, white);
    AppendCorner(x1, y0, 1, 1, white);
    AppendCorner(x1, y1, 1, 0, white);
    AppendCorner(x0, y0, 0, 1, white);
    AppendCorner(x1, y1, 1, 0, white);
    AppendCorner(x0, y1, 0, 0, white);
    const unsigned keep = batchTexture;
    batchTexture = t.texture();
    DrawBatch();
    batchTexture = keep;
    glEnable(GL_BLEND);
}

// Flushes first so that earlier shapes are not drawn over the cleared target. The colour is
// multiplied by alpha to match the premultiplied contents; an alpha that is not finite counts as
// 1.
void Renderer::Clear(double colour, double alphaValue, bool depth) {
    Flush2D();
    const Rgb rgb = SplitColour(colour);
    const double k = std::isfinite(alphaValue) ? alphaValue : 1.0;
    glClearColor(float(rgb.r / 255.0 * k), float(rgb.g / 255.0 * k), float(rgb.b / 255.0 * k), float(k));
    // A depth clear has no effect while depth writes are masked off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
}

void Renderer::AddLoadStat(LoadStat& stat, double ms, const std::string& label) {
    ++stat.count;
    stat.totalMs += ms;
    // The length is checked before adding, so the last label may run past 240. Later loads still
    // count in the totals but are not named.
    if (stat.names.size() < 240) {
        if (!stat.names.empty()) stat.names += ' ';
        stat.names += label;
    }
}

void Renderer::ResetLoadStats() {
    pictureStats = modelStats = figureStats = meshStats = LoadStat{};
}

}  // namespace Ferrant
