/*
 * Draws a wall of stickers that fills up while the program loads. Start builds the GL objects and
 * plans all placements; Pulse and Step, reached through the loading sink, count ticks and redraw
 * at a limited rate. Finish records the tick count as the next load's estimate and enters the
 * clearing phase, which CheckWallCleared ends at once or plays in fixed steps before the GL
 * objects are released. The flags active and clearing tell these phases apart. Drawing goes to a
 * small canvas first, which is then enlarged to the window by a whole factor.
 */
#include "Engine/App/LoadingScreen.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Engine/App/NamedOutputs.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Present.h"
#include "Engine/Platform/Refusal.h"
#include "Engine/Platform/Util.h"
#include "Engine/Platform/Window.h"

namespace Vorn::Loading {

namespace {

// Two floats of position, four of texFill and four of tint. The attribute offsets in BuildProgram
// and both places that append vertices must agree with this.
constexpr int kFloatsPerVertex = 10;

const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 texFill;
layout(location = 2) in vec4 tint;
out vec3 vTexFill;
out vec4 vTint;
void main() {
    vTexFill = texFill.xyz;
    vTint = tint;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// With vTexFill.z at 0 the texel is multiplied by the tint. At 1 the tint replaces its colour but
// the texel's alpha still shapes it, which turns a sticker into its own shadow.
const char* kFragmentSource = R"(#version 330 core
in vec3 vTexFill;
in vec4 vTint;
uniform sampler2D art;
out vec4 colour;
void main() {
    vec4 texel = texture(art, vTexFill.xy);
    colour = vec4(mix(texel.rgb * vTint.rgb, vTint.rgb, vTexFill.z), texel.a * vTint.a);
}
)";

// Everything the screen changes, so callers find their state as they left it.
struct GlState {
    GLint program = 0, vertexArray = 0, arrayBuffer = 0, activeTexture = GL_TEXTURE0, texture = 0, drawFb = 0,
          readFb = 0;
    GLint viewport[4] = {};
    GLint srcRgb = 0, dstRgb = 0, srcAlpha = 0, dstAlpha = 0, eqRgb = 0, eqAlpha = 0;
    GLboolean mask[4] = {};
    bool blend = false, depth = false, cull = false, scissor = false, stencil = false, srgb = false;

    GlState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // A texture binding belongs to the active unit, and drawing uses unit 0. The caller's unit
        // has to be read before this switch or it would be lost.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFb);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFb);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &eqRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eqAlpha);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        blend = glIsEnabled(GL_BLEND);
        depth = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    }
    ~GlState() {
        glUseProgram(GLuint(program));
        glBindVertexArray(GLuint(vertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        // Unit 0 gets its texture back before the caller's unit is made active again; the other
        // order would bind the texture to the wrong unit.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glActiveTexture(GLenum(activeTexture));
        // Draw and read bindings are restored separately, because Render binds GL_FRAMEBUFFER,
        // which replaces both.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFb));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFb));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBlendFuncSeparate(GLenum(srcRgb), GLenum(dstRgb), GLenum(srcAlpha), GLenum(dstAlpha));
        glBlendEquationSeparate(GLenum(eqRgb), GLenum(eqAlpha));
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        auto set = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
        set(GL_BLEND, blend);
        set(GL_DEPTH_TEST, depth);
        set(GL_CULL_FACE, cull);
        set(GL_SCISSOR_TEST, scissor);
        set(GL_STENCIL_TEST, stencil);
        // Drawing only turns this off, so there is something to restore only when it was on.
        if (srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    }
};

int64_t Ms(double seconds) { return int64_t(seconds * 1000.0); }

void Log(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushing makes each line visible at once, even when stdout is a buffered pipe.
    std::fflush(stdout);
}

// Throws with the compiler's log on failure. On success the caller owns the shader.
GLuint CompileStage(GLenum type, const char* source) {
    std::string log;
    const GLuint shader = Vorn::Gl::CompileSource(type, source, &log, 510);
    if (!shader) throw std::runtime_error("Loading shader: " + log);
    return shader;
}

void PulseSink() { LoadingScreen::Instance().Pulse(); }
void StepSink(const std::string& name) { LoadingScreen::Instance().Step(name); }
// Start passes the address of this object on, so it needs static storage to outlast the load.
const LoadingSink kSink{PulseSink, StepSink};

}  // namespace

// Picks the whole factor that brings the canvas height near 180 and rounds the size up so that the
// canvas covers the window. 1920 x 1080 gives factor 6 and 320 x 180; 1366 x 768 gives factor 4
// and 342 x 192, two window pixels too wide.
Canvas CanvasFor(int fbw, int fbh) {
    Canvas c;
    fbw = std::max(fbw, 1);
    fbh = std::max(fbh, 1);
    c.scale = std::max(1, int(std::lround(fbh / 180.0)));
    c.width = (fbw + c.scale - 1) / c.scale;
    c.height = (fbh + c.scale - 1) / c.scale;
    return c;
}

// Returns 0 when there is no usable estimate, which makes TargetPlaced fall back to a time curve.
int32_t ReadExpectedTicks(const std::filesystem::path& path) {
    // A few lines of ours; a larger file (or a pipe) is not read.
    std::string text;
    if (Util::ReadWholeFileCapped(path, 4096, text) != Util::CappedRead::Read) return 0;
    std::istringstream in(text);
    long long ticks = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ticks=", 0) != 0) continue;
        // The last matching line wins. Text that is no number gives 0 and an overflowing one
        // saturates, so the range check below turns both into 0.
        ticks = std::strtoll(line.c_str() + 6, nullptr, 10);
    }
    return ticks < 1 || ticks > INT32_MAX ? 0 : int32_t(ticks);
}

// Only the ticks line is read back by ReadExpectedTicks; its prefix there must match the text
// written here.
bool WriteTimingFile(const std::filesystem::path& path, uint32_t ticks, int64_t ms) {
    // Beside the settings in the data folder: replaced whole, never written through a link.
    std::string error;
    const bool written = Util::WriteFileAtomic(path, "# Vorn loading screen: work units in the last full load\nticks=" +
                                                         std::to_string(ticks) + "\nms=" + std::to_string(ms) + "\n",
                                               &error);
    // Said once a failing stretch; the next load only guesses its length.
    static bool failing = false;
    if (!written && !failing)
        std::fprintf(stderr, "Loading: timing not saved to %s: %s\n", path.string().c_str(), error.c_str());
    // A success rearms the message, so a later failure is reported again.
    failing = !written;
    return written;
}

LoadingScreen& LoadingScreen::Instance() {
    static LoadingScreen screen;
    return screen;
}

// Resets plain fields only and deletes no GL objects, which is why Start calls ReleaseGl first.
void LoadingScreen::Reset() {
    active = clearing = busy = false;
    window = nullptr;
    style = LoadingConfig().style;
    timingFile.clear();
    screenshotPath.clear();
    redrawInterval = 1.0 / 30.0;
    fixedClearStep = 0;
    seed = 0;
    start = lastRedraw = lastStep = clearElapsed = finishTime = nextPlacement = 0;
    ticks = 0;
    expectedTicks = 0;
    loadingFrames = clearFrames = placed = 0;
    // -1 means that no image is loaded; DrawPlacement ignores negative indices.
    badgeImage = lineLabelImage = stackedLabelImage = -1;
    rects.clear();
    placements.clear();
    badge = label = {};
    images.clear();
    vertices.clear();
    canvas = {};
    canvasMade = false;
}

// The factor is 1 / 2^24. A 32-bit draw shifted right by 8 has 24 bits, which a float holds
// exactly, so the result stays in [0, 1) and cannot round up to 1.
float LoadingScreen::Uniform() { return float(rng() >> 8) * (1.0f / 16777216.0f); }

void LoadingScreen::Start(const LoadingConfig& config) {
    // A second start during a load or its clearing is ignored. Layout needs at least one sticker,
    // since it picks from 0 to count - 1.
    if (active || clearing || !config.window || !config.style.stickers || config.style.count < 1) return;
    ReleaseGl();
    Reset();
    window = config.window;
    style = config.style;
    timingFile = config.timingFile;
    screenshotPath = config.screenshotPath;
    redrawInterval = config.redrawInterval;
    fixedClearStep = config.fixedClearStep;
    // A given seed repeats the layout for the same canvas size and style; 0 asks for a seed from
    // the timer.
    seed = config.seed ? config.seed : uint32_t(glfwGetTimerValue());
    // Pulse and Step drop calls from other threads, because the GL context is current on this one.
    owner = std::this_thread::get_id();
    rng.seed(seed);
    if (!timingFile.empty()) expectedTicks = ReadExpectedTicks(timingFile);

    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window, &fbw, &fbh);
    {
        // The inner scope gives the caller its GL state back before the layout and the first
        // redraw, and also when a build step throws.
        GlState saved;
        BuildProgram();
        try {
            BuildAtlas();
            BuildWall();
            EnsureCanvas(fbw, fbh);
        } catch (...) {
            // Releases the program, textures and canvas made so far. As active is still false,
            // later pulses do nothing.
            ReleaseGl();
            throw;
        }
    }
    // Needs the canvas size from EnsureCanvas and the atlas rectangles from BuildAtlas, so it has
    // to come after both.
    Layout(canvas.width, canvas.height);

    const double now = glfwGetTime();
    start = lastStep = now;
    // Backdated by 0.1 s, the badge is caught late in its 0.14 s pop on the first frame, while the
    // label, a full second old, is already at rest.
    badge.appear = now - 0.1;
    label.appear = now - 1.0;
    nextPlacement = now + 0.16;
    active = true;
    // With interval 0 a swap does not wait for the display, so redraws hold up the loading less.
    // Finish sets the interval its caller wants.
    Present::SetSwapInterval(0);
    Log("[loading] wall up at " + std::to_string(Ms(start)) + " ms: " + std::to_string(style.count) + " stickers, " +
        (expectedTicks > 0 ? "expecting " + std::to_string(expectedTicks) + " ticks" : std::string("first load")));
    // Installed only once the GL objects and the layout exist, because a pulse draws with them.
    SetLoadingSink(&kSink);
    lastRedraw = start;
    Redraw(start);
}

void LoadingScreen::BuildProgram() {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, kVertexSource);
    GLuint fs = 0;
    try {
        fs = CompileStage(GL_FRAGMENT_SHADER, kFragmentSource);
    } catch (...) {
        // The vertex stage is not yet stored in any member, so ReleaseGl could not find it.
        glDeleteShader(vs);
        throw;
    }
    program = Vorn::Gl::LinkStages(vs, fs);
    if (!program) {
        ReleaseGl();
        throw std::runtime_error("Loading shader failed to link");
    }
    glUseProgram(program);
    // Sampler value 0 matches GL_TEXTURE0, the unit Render binds its textures on.
    glUniform1i(glGetUniformLocation(program, "art"), 0);
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // Offsets are in bytes: 8 skips the two position floats, and 24 skips those and the four of
    // texFill. One vertex takes 40 bytes.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
}

void LoadingScreen::BuildAtlas() {
    auto load = [&](const StickerArt& art) {
        // Two doublings give four texels per art pixel, which DrawPlacement undoes with its factor
        // of 0.25.
        images.push_back(Scale2x(Scale2x(ParseSticker(art))));
        return int32_t(images.size() - 1);
    };
    // The style's stickers go first, so index i means the same sticker in the style, in images and
    // in rects. Layout relies on this when it picks an image.
    for (int i = 0; i < style.count; ++i) load(style.stickers[i]);
    if (style.badge) badgeImage = load(*style.badge);
    lineLabelImage = load(OneLineLabel());
    stackedLabelImage = load(StackedLabel());

    // Packs the images in rows from left to right with gaps of four texels, starting a new row
    // below the tallest image when one does not fit.
    int x = 4, y = 4, rowHeight = 0;
    rects.clear();
    for (const StickerImage& img : images) {
        // Four texels are kept free on either side. Anything that passes this test fits at the
        // start of a fresh row.
        if (img.width + 8 > atlasWidth) throw std::runtime_error("Sticker is too wide for the loading atlas");
        if (x + 4 + img.width > atlasWidth) {
            x = 4;
            y += rowHeight + 4;
            rowHeight = 0;
        }
        rects.push_back({x, y, img.width, img.height});
        x += img.width + 4;
        rowHeight = std::max(rowHeight, img.height);
    }
    atlasHeight = y + rowHeight + 4;
    std::vector<uint8_t> texels(size_t(atlasWidth) * atlasHeight * 4, 0);
    for (size_t i = 0; i < images.size(); ++i)
        for (int row = 0; row < images[i].height; ++row)
            std::copy_n(&images[i].pixels[size_t(row) * images[i].width * 4], images[i].width * 4,
                        &texels[(size_t(rects[i].y + row) * atlasWidth + rects[i].x) * 4]);
    GLint alignment = 4;
    // GlState does not cover the unpack alignment, so it is saved and put back here.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasWidth, atlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void LoadingScreen::BuildWall() {
    std::vector<uint8_t> texels(64 * 64 * 4);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // Tiled walls get grout lines every 16 texels, others a single dot in the middle of
            // each 16 x 16 cell, such as (8, 8) and (24, 8). As 64 is a multiple of 16, the
            // pattern runs on unbroken where the texture repeats.
            const bool pattern = style.tiled ? (x % 16 == 0 || y % 16 == 0) : (x % 16 == 8 && y % 16 == 8);
            const uint32_t rgb = pattern ? style.patternColour : style.wallColour;
            // Hashes the position into a grain of -3 to 3, added equally to red, green and blue.
            // The unsigned arithmetic wraps by definition, and no random generator is involved, so
            // the grain is the same on every run.
            const uint32_t s = y * 668265263u + x * 374761393u;
            const uint32_t h = ((s ^ (s >> 13)) * 1274126177u) >> 24;
            const int j = int(h % 7) - 3;
            uint8_t* p = &texels[(y * 64 + x) * 4];
            p[0] = uint8_t(std::clamp(int((rgb >> 16) & 255) + j, 0, 255));
            p[1] = uint8_t(std::clamp(int((rgb >> 8) & 255) + j, 0, 255));
            p[2] = uint8_t(std::clamp(int(rgb & 255) + j, 0, 255));
            p[3] = 255;
        }
    glGenTextures(1, &wallTexture);
    glBindTexture(GL_TEXTURE_2D, wallTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Render uses coordinates above 1, for example 5 across a canvas 320 wide, and relies on the
    // repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Render calls this for each frame, so a resized window gets a fitting canvas in mid-load; an
// unchanged size returns early.
void LoadingScreen::EnsureCanvas(int w, int h) {
    const Canvas c = CanvasFor(w, h);
    if (canvasMade && c.width == canvas.width && c.height == canvas.height && c.scale == canvas.scale) return;
    canvas = c;
    if (!canvasTarget.Framebuffer())
        canvasTarget = Gl::RenderTarget({Gl::TargetColour::Rgba8, {Gl::TargetFilter::Nearest, Gl::TargetWrap::Edge, false}});
    if (!canvasTarget.Resize(c.width, c.height)) throw std::runtime_error("Loading canvas framebuffer is incomplete");
    canvasMade = true;
}

// Plans a jittered 14-pixel grid in shuffled order, followed by a fifth as many random points. A
// 320 x 180 canvas has 24 x 14 = 336 grid points and 67 extra ones, so 403 stickers.
void LoadingScreen::Layout(int W, int H) {
    placements.clear();
    std::vector<std::pair<float, float>> points;
    for (int y = 0; y < H + 14; y += 14)
        for (int x = 0; x < W + 14; x += 14) points.emplace_back(float(x), float(y));
    // A Fisher-Yates shuffle. Stickers appear in list order, so without it the wall would fill row
    // by row from the top.
    for (size_t i = points.size(); i > 1; --i) {
        std::uniform_int_distribution<size_t> pick(0, i - 1);
        std::swap(points[i - 1], points[pick(rng)]);
    }
    const size_t extra = points.size() / 5;
    for (size_t i = 0; i < extra; ++i) {
        // Separate statements fix the order of the two draws; as arguments of one call their order
        // would be unspecified and a seed might not repeat.
        const float px = Uniform() * W;
        const float py = Uniform() * H;
        points.emplace_back(px, py);
    }
    int recent[3] = {-1, -1, -1};
    for (const auto& [px, py] : points) {
        StickerPlacement p;
        std::uniform_int_distribution<int> pickImage(0, style.count - 1);
        int image = pickImage(rng);
        // Redraws up to seven times to avoid the last three images, then accepts a repeat. With
        // three stickers or fewer there might be no other choice, so the rule is skipped.
        for (int draw = 1; draw < 8 && style.count > 3 && (image == recent[0] || image == recent[1] || image == recent[2]);
             ++draw)
            image = pickImage(rng);
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = image;
        p.image = image;
        const float ux = Uniform();
        // Moves the point by up to six pixels, keeps it on the canvas and stores it as a fraction,
        // so the layout survives a change of canvas size.
        p.x = std::clamp(px + ux * 12 - 6, 0.0f, float(W)) / float(W);
        const float uy = Uniform();
        p.y = std::clamp(py + uy * 12 - 6, 0.0f, float(H)) / float(H);
        float a, b, s;
        // The polar method for a normally distributed value. Rejecting zeros keeps s above 0, so
        // the logarithm and the division below are defined.
        do {
            a = 2 * Uniform() - 1;
            b = 2 * Uniform() - 1;
            s = a * a + b * b;
        } while (s >= 1 || a == 0 || b == 0);
        const float deviate = a * std::sqrt(-2 * std::log(s) / s);
        p.angle = std::clamp(0.3f * deviate, -0.65f, 0.65f);
        // 64 texels are 16 canvas pixels, the width of a 14-letter grid with its margin. Such
        // small stickers are doubled more often than wide ones.
        const bool small = !rects.empty() && size_t(image) < rects.size() ? rects[image].width <= 64 : true;
        p.scale = Uniform() < (small ? 0.22f : 0.12f) ? 2.0f : 1.0f;
        p.fallDelay = Uniform() * 0.42f;
        p.fallDrift = Uniform() * 76 - 38;
        p.spin = Uniform() * 10 - 5;
        p.appear = 0;
        placements.push_back(p);
    }
    badge = {};
    if (badgeImage >= 0 && size_t(badgeImage) < rects.size()) {
        badge.image = badgeImage;
        badge.x = 0.5f;
        badge.y = 0.48f;
        badge.angle = Uniform() * 0.24f - 0.12f;
        const AtlasRect& r = rects[badgeImage];
        // The largest whole scale that fits 36% of the height and 42% of the width, but at least
        // 1. A 34 x 15 grid fills 144 x 68 texels; on a 320 x 180 canvas both limits give 3.
        badge.scale = float(std::max(1, std::min(int(H * 0.36) * 4 / r.height, int(W * 0.42) * 4 / r.width)));
        badge.fallDelay = 0.55f;
        badge.fallDrift = Uniform() * 40 - 20;
        badge.spin = Uniform() * 5 - 2.5f;
    }
    label = {};
    label.x = 0.5f;
    label.y = 0.83f;
    label.fallDelay = 0.58f;
    label.spin = 0.3f;
}

// Uses the share of expected ticks when known, otherwise a curve that reaches about 63% after four
// seconds. The cap at 0.97 keeps the wall from looking complete while loading goes on, even if
// this load takes more ticks than the last. With 403 placements, 500 of 1000 ticks give 201.
int LoadingScreen::TargetPlaced(double now) const {
    const double d = expectedTicks >= 1 ? double(ticks) / expectedTicks : 1.0 - std::exp(-0.25 * (now - start));
    return int(double(placements.size()) * std::clamp(d, 0.0, 0.97));
}

void LoadingScreen::Redraw(double now) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    // A minimised window can report a size of zero; there is nothing to draw then.
    if (w < 1 || h < 1) return;
    const int target = TargetPlaced(now);
    if (placed < target) {
        // Spreads the new stickers over one redraw interval, at most 20 ms apart: ten of them at
        // 1/30 s come about 3.3 ms after one another.
        const double gap = std::min(0.02, redrawInterval / std::max(1, target - placed));
        for (; placed < target; ++placed) {
            // Times only move forward and never lie before now, so stickers due after a long pause
            // still show their pop. DrawPlacement skips those whose time has not come.
            nextPlacement = std::max(nextPlacement + gap, now);
            placements[placed].appear = nextPlacement;
        }
    }
    Render(w, h, now);
    Present::SwapBuffers(window);
    ++loadingFrames;
}

// Takes corners in canvas pixels with y pointing down and converts them to clip space, where y
// points up. On a canvas 320 wide, x = 160 becomes 0.
void LoadingScreen::AddQuad(const float corners[4][2], const AtlasRect& r, float fill, const float tint[4]) {
    const float u0 = float(r.x) / atlasWidth, v0 = float(r.y) / atlasHeight;
    const float u1 = float(r.x + r.width) / atlasWidth, v1 = float(r.y + r.height) / atlasHeight;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int k : {0, 1, 2, 0, 2, 3}) {
        const float x = 2 * corners[k][0] / canvas.width - 1, y = 1 - 2 * corners[k][1] / canvas.height;
        vertices.insert(vertices.end(), {x, y, uv[k][0], uv[k][1], fill, 0.0f, tint[0], tint[1], tint[2], tint[3]});
    }
}

void LoadingScreen::DrawPlacement(const StickerPlacement& p, int image, double T) {
    if (image < 0 || size_t(image) >= rects.size()) return;
    const double t = T - p.appear;
    if (t < 0) return;
    float pop = 1, alpha = 1, angle = p.angle;
    // For the first 0.14 s the sticker shrinks from 1.55 times its size and turns back from an
    // extra tilt, fading in within 0.03 s. Halfway, k is 0.5 and pop about 1.07.
    if (t < 0.14) {
        const float k = float(1 - t / 0.14);
        pop = 1 + 0.55f * k * k * k;
        angle += 0.25f * k * k * (angle < 0 ? -1.0f : 1.0f);
        alpha = std::min(1.0f, float(t / 0.03));
    }
    float cx = p.x * canvas.width, cy = p.y * canvas.height, o = 1;
    if (clearing) {
        // After its own delay a sticker first lifts for 0.09 s, growing slightly while its shadow
        // moves away, and then falls.
        const float c = float(clearElapsed) - p.fallDelay;
        if (c > 0) {
            const float k = std::min(c, 0.09f) / 0.09f;
            pop += 0.08f * k;
            o = 1 + 2 * k;
            cy -= 2 * k;
            const float u = c - 0.09f;
            if (u > 0) {
                // The negative linear term makes it hop up briefly before it drops. After 0.75 s
                // it is about 388 canvas pixels down, which is what the time limit in
                // CheckWallCleared allows for.
                cy += 750 * u * u - 45 * u;
                cx += p.fallDrift * u;
                angle += p.spin * u;
            }
        }
    }
    const AtlasRect& r = rects[image];
    const float hw = r.width * 0.25f * p.scale * pop / 2, hh = r.height * 0.25f * p.scale * pop / 2;
    const float ca = std::cos(angle), sa = std::sin(angle);
    auto corners = [&](float x0, float y0, float out[4][2]) {
        const float d[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (int i = 0; i < 4; ++i) {
            out[i][0] = x0 + d[i][0] * ca - d[i][1] * sa;
            out[i][1] = y0 + d[i][0] * sa + d[i][1] * ca;
        }
    };
    float q[4][2];
    const float shadow[4] = {0.06f, 0.12f, 0.11f, 0.3f * alpha};
    // The shadow is added just before its sticker, so it lies beneath that one but on top of
    // stickers placed earlier.
    corners(cx + p.scale * o, cy + p.scale * o, q);
    AddQuad(q, r, 1, shadow);
    const float white[4] = {1, 1, 1, alpha};
    corners(cx, cy, q);
    AddQuad(q, r, 0, white);
}

// Builds one vertex list of wall, stickers and final quad, draws the first two into the canvas and
// then the canvas onto the screen. It does not swap buffers; that is left to the caller.
void LoadingScreen::Render(int w, int h, double T) {
    // Must come before EnsureCanvas, which may create or resize the render target.
    GlState saved;
    EnsureCanvas(w, h);
    vertices.clear();
    const float W = float(canvas.width), H = float(canvas.height);
    float f = 1;
    if (clearing) {
        const float e = std::clamp(float(clearElapsed / 0.35), 0.0f, 1.0f);
        // A smooth fade of the wall from 1 to 0 over 0.35 s of clearing; at half that time f is
        // 0.5.
        f = 1 - (3 - 2 * e) * e * e;
    }
    auto push = [&](float x, float y, float u, float v, const float tint[4]) {
        vertices.insert(vertices.end(), {x, y, u, v, 0.0f, 0.0f, tint[0], tint[1], tint[2], tint[3]});
    };
    // Colour and alpha fade together, so the canvas holds premultiplied colour. The blending at
    // the end depends on this.
    const float wallTint[4] = {f, f, f, f};
    {
        const float u1 = W / 64, v1 = H / 64;
        const float c[4][4] = {{-1, 1, 0, 0}, {1, 1, u1, 0}, {1, -1, u1, v1}, {-1, -1, 0, v1}};
        for (int k : {0, 1, 2, 0, 2, 3}) push(c[k][0], c[k][1], c[k][2], c[k][3], wallTint);
    }
    const size_t stickerStart = vertices.size() / kFloatsPerVertex;
    for (int i = 0; i < placed && size_t(i) < placements.size(); ++i) DrawPlacement(placements[i], placements[i].image, T);
    if (badgeImage >= 0) DrawPlacement(badge, badgeImage, T);
    // The one-line label is 116 canvas pixels wide with its margin, so it is used from a width of
    // 128 on.
    const int labelImage = W >= 128 ? lineLabelImage : stackedLabelImage;
    if (labelImage >= 0) {
        label.image = labelImage;
        // Shrinks the label on very narrow canvases: the stacked one is 70 pixels wide, so a
        // canvas of 60 gives (60 - 4) / 70 = 0.8.
        label.scale = std::min(1.0f, std::max(1.0f, W - 4) / (rects[labelImage].width * 0.25f));
        DrawPlacement(label, labelImage, T);
    }
    const size_t stickerCount = vertices.size() / kFloatsPerVertex - stickerStart;
    {
        // The rounded-up canvas may reach past the right and bottom edges, so each canvas pixel
        // still covers exactly scale window pixels. A 1366-pixel window gets a quad 1368 wide. The
        // v coordinate is flipped because a rendered texture starts at its bottom row.
        const float x1 = 2.0f * canvas.width * canvas.scale / w - 1, y1 = 1 - 2.0f * canvas.height * canvas.scale / h;
        const float white[4] = {1, 1, 1, 1};
        const float c[4][4] = {{-1, 1, 0, 1}, {x1, 1, 1, 1}, {x1, y1, 1, 0}, {-1, y1, 0, 0}};
        for (int k : {0, 1, 2, 0, 2, 3}) push(c[k][0], c[k][1], c[k][2], c[k][3], white);
    }

    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);

    glBindFramebuffer(GL_FRAMEBUFFER, canvasTarget.Framebuffer());
    glViewport(0, 0, canvas.width, canvas.height);
    // The wall covers the whole canvas and is written without blending, so it replaces the
    // previous frame and no clear is needed.
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, wallTexture);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glEnable(GL_BLEND);
    // Weights the sticker colour by its alpha but adds the alpha itself unweighted, which keeps
    // the canvas premultiplied.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    if (stickerCount) glDrawArrays(GL_TRIANGLES, GLint(stickerStart), GLsizei(stickerCount));

    glBindFramebuffer(GL_FRAMEBUFFER, Window::ScreenFramebuffer());
    glViewport(0, 0, w, h);
    // The canvas colour already contains its alpha, so it is added with factor one; where the wall
    // has faded, the picture behind shows through.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, canvasTarget.ColourTexture());
    glDrawArrays(GL_TRIANGLES, GLint(stickerStart + stickerCount), 6);
}

void LoadingScreen::Pulse() {
    // Polling events can run callbacks that pulse again, and busy stops that from nesting a second
    // redraw.
    if (!active || busy || std::this_thread::get_id() != owner) return;
    // Ticks count even when no redraw is due, since they measure progress and are saved as the
    // next estimate.
    ++ticks;
    const double now = glfwGetTime();
    if (now - lastRedraw < redrawInterval) return;
    busy = true;
    glfwPollEvents();
    try {
        Redraw(now);
    } catch (...) {
        busy = false;
        throw;
    }
    // Taken after drawing, so a slow redraw is still followed by a full interval of loading work.
    lastRedraw = glfwGetTime();
    busy = false;
}

// The logged time runs from the previous step, so the name stands for work that has just ended.
// The step also counts as a tick through Pulse.
void LoadingScreen::Step(const std::string& name) {
    if (!active || std::this_thread::get_id() != owner) return;
    const double now = glfwGetTime();
    Log("[loading] " + name + ": " + std::to_string(Ms(now - lastStep)) + " ms (at " + std::to_string(Ms(now - start)) +
        " ms)");
    lastStep = now;
    Pulse();
}

void LoadingScreen::Finish(int swapInterval) {
    if (!active) return;
    ++ticks;
    busy = true;
    double now = glfwGetTime();
    if (!screenshotPath.empty()) {
        int w = 0, h = 0;
        glfwGetFramebufferSize(window, &w, &h);
        if (w > 0 && h > 0) {
            std::string ppm;
            try {
                // Drawing one second ahead shows the placed stickers after their pop, including
                // ones timed slightly after now.
                Render(w, h, now + 1);
                GLint read = 0;
                glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
                // Render has put the caller's read framebuffer back on return, so the screen's has
                // to be bound for the capture.
                glBindFramebuffer(GL_READ_FRAMEBUFFER, Window::ScreenFramebuffer());
                ppm = App::FramebufferPpm(w, h);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
                App::WriteOutput("--loading-screen", "loading screenshot", screenshotPath, ppm);
            } catch (...) {
                busy = false;
                throw;
            }
        }
    }
    busy = false;
    now = glfwGetTime();
    if (!timingFile.empty()) WriteTimingFile(timingFile, ticks, Ms(now - start));
    Log("[loading] finished in " + std::to_string(Ms(now - start)) + " ms: " + std::to_string(ticks) + " ticks, " +
        std::to_string(loadingFrames) + " loading frames, " + std::to_string(placed) + "/" +
        std::to_string(placements.size()) + " stickers");
    // From here on Pulse and Step do nothing. The GL objects stay alive, because the clearing
    // phase may still draw with them.
    active = false;
    clearing = true;
    clearElapsed = 0;
    finishTime = now;
    Present::SetSwapInterval(swapInterval);
}

// Can be called each frame: it draws the wall during a load, moves the clearing on after it and
// otherwise returns at once.
void LoadingScreen::CheckWallCleared(int w, int h) {
    const double now = glfwGetTime();
    if (active) {
        if (w > 0 && h > 0) Render(w, h, now);
        return;
    }
    if (!clearing) return;
    // The game's first frame is ready and drawn: nothing of the load may cover it, however slowly
    // the frames come. Only a filmed run lets the wall fall over the game, in its own fixed steps.
    if (fixedClearStep <= 0) {
        EndClearing(now);
        return;
    }
    // Advances by the fixed step and not by the clock, so the fall looks the same however long a
    // frame takes.
    clearElapsed += fixedClearStep;
    float latest = label.fallDelay;
    if (badgeImage >= 0) latest = std::max(latest, badge.fallDelay);
    for (int i = 0; i < placed && size_t(i) < placements.size(); ++i) latest = std::max(latest, placements[i].fallDelay);
    // The last piece needs its delay, 0.09 s of lifting and 0.75 s of falling. The label's delay
    // of 0.58 s is the longest, so the limit is 1.42 s.
    const double limit = latest + 0.09 + 0.75;
    if (clearElapsed > limit) {
        EndClearing(now);
        return;
    }
    ++clearFrames;
    // One second ahead, so that no sticker is still popping in while it falls.
    if (w > 0 && h > 0) Render(w, h, now + 1);
}

void LoadingScreen::EndClearing(double now) {
    Log("[loading] wall cleared after " + std::to_string(clearFrames) + " frames (" + std::to_string(Ms(now - finishTime)) +
        " ms)");
    clearing = false;
    ReleaseGl();
    placements.clear();
    rects.clear();
    images.clear();
    vertices.clear();
    badgeImage = -1;
    SetLoadingSink(nullptr);
}

// Can be called repeatedly, as the handles are zeroed afterwards. Deleting needs a current
// context; without one the handles are only dropped.
void LoadingScreen::ReleaseGl() {
    if (glfwGetCurrentContext()) {
        if (program) glDeleteProgram(program);
        if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
        if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
        const GLuint textures[2] = {atlasTexture, wallTexture};
        for (GLuint t : textures)
            if (t) glDeleteTextures(1, &t);
        canvasTarget.Release();
    } else {
        canvasTarget.Forget();  // went with its context
    }
    program = vertexArray = vertexBuffer = atlasTexture = wallTexture = 0;
    canvasMade = false;
}

// Ends a load or its clearing at any point, without saving a timing. Removing the sink first keeps
// pulses away from the objects being released.
void LoadingScreen::Stop() {
    SetLoadingSink(nullptr);
    active = clearing = busy = false;
    ReleaseGl();
}

void Finish(int swapInterval) { LoadingScreen::Instance().Finish(swapInterval); }
void CheckWallCleared(int width, int height) { LoadingScreen::Instance().CheckWallCleared(width, height); }

}  // namespace Vorn::Loading
