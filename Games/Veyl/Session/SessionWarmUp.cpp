// The scene's frame drawn under the intro: its draws taken down for the warmer's thread, then
// drawn a stretch a picture, so no frame after the intro waits on the driver and no intro
// picture waits long.
#include <epoxy/gl.h>

#include <algorithm>
#include <tuple>

#include "Engine/Graphics/GlDriverClock.h"
#include "Games/Veyl/Session/DrawDetour.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

using Vorn::Gl::DriverClock::ThreadMs;

// A picture's share of the driver's work: a quarter of a 60 Hz frame. A draw that compiles
// passes it alone; the draws after it wait for the next picture.
constexpr double kBudgetMs = 4.0;

// While one stands, the frames' draw calls go through it: the draws an earlier picture issued
// are passed over (their variants are made; the state calls around them still run, so every
// later draw finds the state it finds in a whole frame), and the rest are issued until the
// budget is spent. Drawing is on this one thread.
class DrawStretch {
public:
    explicit DrawStretch(int done) : skip_(done) { active_ = this; }
    ~DrawStretch() { active_ = nullptr; }
    DrawStretch(const DrawStretch&) = delete;
    DrawStretch& operator=(const DrawStretch&) = delete;

    int Issued() const { return issued_; }
    bool Finished() const { return !stopped_; }

private:
    // True when this draw is to be issued.
    bool Take() {
        if (skip_ > 0) {
            --skip_;
            return false;
        }
        if (stopped_) return false;
        ++issued_;
        return true;
    }
    void Spent(double ms) {
        spentMs_ += ms;
        if (spentMs_ >= kBudgetMs) stopped_ = true;
    }
    static void GLAPIENTRY Elements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
        DrawStretch& s = *active_;
        if (!s.Take()) return;
        const double start = ThreadMs();
        s.detour_.Elements(mode, count, type, indices);
        s.Spent(ThreadMs() - start);
    }
    static void GLAPIENTRY Arrays(GLenum mode, GLint first, GLsizei count) {
        DrawStretch& s = *active_;
        if (!s.Take()) return;
        const double start = ThreadMs();
        s.detour_.Arrays(mode, first, count);
        s.Spent(ThreadMs() - start);
    }

    static inline DrawStretch* active_ = nullptr;
    DrawDetour detour_{&Elements, &Arrays};
    int skip_ = 0, issued_ = 0;
    double spentMs_ = 0;
    bool stopped_ = false;
};

}  // namespace

// Pictures the warmer's cache writes are given to land before the pictures draw what it drew.
constexpr int kCacheSettlePictures = 6;
// The warmer needs about a second on a 60 Hz display; with less of the video left it is not
// started.
constexpr double kWarmerSeconds = 2.0;
// The video left for the pictures to draw what the warmer has not: they wait on it until then.
constexpr double kPicturesSeconds = 1.0;

void Session::WarmScenePasses(int width, int height) {
    const double left = video.duration - video.time;
    if (!warmerTried) {
        warmerTried = true;
        if (video.duration > 0 && left >= kWarmerSeconds && warmer.Open()) {
            warmer.Begin();
            DrawWarmFrames(width, height);
            warmer.End();
            warmer.Run();
            return;
        }
    }
    if (warmer.IsOpen() && left > kPicturesSeconds) {
        if (!warmer.Finished() || picturesSinceWarmer++ < kCacheSettlePictures) return;
        warmer.Close();
    }
    DrawStretch stretch(warmDrawsDone);
    DrawWarmFrames(width, height);
    warmDrawsDone += stretch.Issued();
    scenePassesWarm = stretch.Finished();
}

void Session::DrawWarmFrames(int width, int height) {
    // What a drawn frame leaves for the next: the camera's easing, the cached static shadow layer
    // and its key, the censor box's smoothing, the last pass's matrices and rectangles.
    const auto carried = [this] {
        return std::tie(camDistance, viewMatrix, projMatrix, eyePos, editor.view, editor.projection, editor.viewport,
                        editor.framebufferSize, worldDepthKept, staticShadowValid, shadowKeyScene, shadowKeySize,
                        shadowKeyPeel, shadowKeyClimax, shadowKeyCentre, shadowKeyDir, lightViewProj,
                        staticShadowRedraws, presentRect, targetWidth, targetHeight, censorRect, censorValid, ssaoRan,
                        bootHandoffTime);
    };
    const auto kept = std::apply([](const auto&... v) { return std::make_tuple(v...); }, carried());

    // The hand-off halfway (the world under the fading intro and its bars), then play twice: a
    // variant is made for the textures a program finds bound too, even one it does not read.
    // Play's first frame finds none on the intro's units (closing the intro deleted its
    // pictures), the frames after it the scene pass's.
    drawingWarmFrames = true;
    bootState = 2;
    bootHandoffTime = 0.5f * std::max(data.tuning.boot_intro.handoff_sec, 0.05f);
    RenderWorld(width, height);
    bootState = 0;
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    RenderWorld(width, height);
    RenderWorld(width, height);
    bootState = 1;
    drawingWarmFrames = false;
    carried() = kept;
}

}  // namespace Veyl
