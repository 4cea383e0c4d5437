// The scene's frame drawn under the intro: its draws taken down for the warmer's thread, then
// drawn a stretch a picture, so no frame after the intro waits on the driver and no intro
// picture waits long.
#include <epoxy/gl.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>

#include "Engine/Graphics/GlDriverClock.h"
#include "Engine/Graphics/GlEntryHook.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"
#include "Games/Veyl/Session/Session.h"
#include "Games/Veyl/Session/WarmRecord.h"

namespace Veyl {

namespace {

using Vorn::Gl::DrawDetour;
using Vorn::Gl::DrawOnePixel;
using Vorn::Gl::EntryDetour;
using Vorn::Gl::DriverClock::ThreadMs;

// A picture's share of the driver's work: a quarter of a 60 Hz frame. A draw that compiles
// passes it alone; the draws after it wait for the next picture.
constexpr double kBudgetMs = 4.0;

// While one stands (the warm frames), the targets are not cleared: a clear makes no variant,
// and every target the frames draw is cleared again by the first frame that shows it. A blit
// to a rectangle of its own size is issued over one pixel, so the driver takes the same path
// for it (a copy or a draw with the same program) and copies a pixel.
class RasterTrim {
public:
    RasterTrim() { active_ = this; }
    ~RasterTrim() { active_ = nullptr; }
    RasterTrim(const RasterTrim&) = delete;
    RasterTrim& operator=(const RasterTrim&) = delete;

private:
    static void GLAPIENTRY Clear(GLbitfield) {}
    static void GLAPIENTRY Blit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                                GLbitfield mask, GLenum filter) {
        if (sx1 - sx0 == dx1 - dx0 && sy1 - sy0 == dy1 - dy0 && sx1 > sx0 && sy1 > sy0) {
            // The copy becomes one pixel: the path the driver takes is chosen by formats and
            // filter, not by the rectangle's size.
            sx1 = sx0 + 1;
            sy1 = sy0 + 1;
            dx1 = dx0 + 1;
            dy1 = dy0 + 1;
        }
        active_->blit_(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    }

    static inline RasterTrim* active_ = nullptr;
    EntryDetour<PFNGLCLEARPROC> clear_{epoxy_glClear, &Clear};
    EntryDetour<PFNGLBLITFRAMEBUFFERPROC> blit_{epoxy_glBlitFramebuffer, &Blit};
};

// While one stands, the frames' draw calls go through it: the draws an earlier picture issued
// are passed over (their variants are made; the state calls around them still run, so every
// later draw finds the state it finds in a whole frame), and the rest are issued, a pixel each,
// until the budget is spent. Drawing is on this one thread.
class DrawStretch {
public:
    explicit DrawStretch(int done) : skip_(done) { active_ = this; }
    ~DrawStretch() { active_ = nullptr; }
    DrawStretch(const DrawStretch&) = delete;
    DrawStretch& operator=(const DrawStretch&) = delete;

    int Issued() const { return issued_; }
    bool Finished() const { return !stopped_; }
    double Longest() const { return longestMs_; }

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
        longestMs_ = std::max(longestMs_, ms);
        spentMs_ += ms;
        if (spentMs_ >= kBudgetMs) stopped_ = true;
    }
    static void GLAPIENTRY Elements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
        DrawStretch& s = *active_;
        if (!s.Take()) return;
        const double start = ThreadMs();
        DrawOnePixel([&] { s.detour_.Elements(mode, count, type, indices); });
        s.Spent(ThreadMs() - start);
    }
    static void GLAPIENTRY Arrays(GLenum mode, GLint first, GLsizei count) {
        DrawStretch& s = *active_;
        if (!s.Take()) return;
        const double start = ThreadMs();
        DrawOnePixel([&] { s.detour_.Arrays(mode, first, count); });
        s.Spent(ThreadMs() - start);
    }

    static inline DrawStretch* active_ = nullptr;
    DrawDetour detour_{&Elements, &Arrays};
    int skip_ = 0, issued_ = 0;
    double spentMs_ = 0, longestMs_ = 0;
    bool stopped_ = false;
};

// The warmer's record of the variants it put in the driver's cache, beside the settings.
std::filesystem::path WarmRecordPath() { return Vorn::Util::UserDataFolder("VEYL") / "shader_variants.txt"; }

std::string GlText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// This build: the executable's size and time.
std::string BuildStamp() {
    struct stat st {};
    if (stat(Vorn::Util::ExePath().c_str(), &st) != 0) return "";
    return std::to_string(st.st_size) + "." + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

// The record's line counts for this start only while the driver's cache still holds the files
// the warmer used: a cache emptied or evicted since is seen here, before the intro's pictures, and
// the warmer runs again. Only a regular file of a record's size is read: a pipe or a device there
// is no record.
void Session::ReadWarmRecord() {
    warmRecordHeld.clear();
    std::string text, line;
    std::vector<CacheFile> files;
    if (Vorn::Util::ReadWholeFileCapped(WarmRecordPath(), 64 * 1024, text) != Vorn::Util::CappedRead::Read) return;
    if (ParseWarmRecord(text, line, files) && CacheHolds(DriverCacheFolder(), files)) warmRecordHeld = line;
}

// What decides the warm frames' variants besides the game's own files: the driver, this build,
// where the driver keeps its cache, and the frame's size and graphics settings.
std::string Session::WarmRecordLine(int width, int height) const {
    std::string line = GlText(GL_VENDOR) + "|" + GlText(GL_RENDERER) + "|" + GlText(GL_VERSION) + "|" + BuildStamp() +
                       "|" + spec.dir.string();
    for (const char* name : {"MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE",
                             "XDG_CACHE_HOME", "HOME"})
        line += "|" + Vorn::Util::GetEnvOr(name, "");
    for (int v : {width, height, resolutionMode, int(widescreen), ssaoQuality, shadowQuality, textureQuality,
                  int(blurOn), shadowMapSize})
        line += "|" + std::to_string(v);
    return line;
}

// A draw of a start that found the record taking this long compiled its variant: the cache no
// longer holds what the record says.
constexpr double kCompileMs = 4 * kBudgetMs;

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
        // A start after one whose warmer finished with the same driver, build and frame, into a
        // cache that still holds what it wrote, finds every variant there already: the pictures
        // load them, and nothing else is drawn.
        warmRecord = WarmRecordLine(width, height);
        warmRecordKept = !warmRecordHeld.empty() && warmRecordHeld == warmRecord;
        // Opening the warmer's context is a picture's work of its own; the next one takes the
        // frames down. What the warmer's context does in the cache from here on is its record.
        if (!warmRecordKept && video.duration > 0 && left >= kWarmerSeconds) {
            warmWatch.Start(DriverCacheFolder());
            if (warmer.Open()) return;
            warmWatch.Stop();
        }
    }
    warmWatch.Poll();
    if (warmer.IsOpen() && !warmerTaken) {
        warmerTaken = true;
        warmer.Begin();
        DrawWarmFrames(width, height);
        warmer.End();
        warmer.Run();
        return;
    }
    if (warmer.IsOpen() && left > kPicturesSeconds) {
        if (!warmer.Finished() || picturesSinceWarmer++ < kCacheSettlePictures) return;
        // Taking the warmer's context down is a picture's work of its own.
        warmer.Close();
        warmerClosed = true;
        return;
    }
    DrawStretch stretch(warmDrawsDone);
    DrawWarmFrames(width, height);
    warmDrawsDone += stretch.Issued();
    scenePassesWarm = stretch.Finished();
    // The record of a finished warmer, written once the pictures have drawn what it drew: it
    // names the cache files the warmer wrote or read and those the pictures read back.
    if (scenePassesWarm && warmerClosed && warmWatch.Watching()) {
        const std::vector<CacheFile> used = warmWatch.Used();
        warmWatch.Stop();
        if (!used.empty()) Vorn::Util::WriteFileAtomic(WarmRecordPath(), FormatWarmRecord(warmRecord, used));
    }
    if (warmRecordKept && stretch.Longest() >= kCompileMs) {
        warmRecordKept = false;
        Vorn::Util::RemoveOwnFile(WarmRecordPath());
    }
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
    RasterTrim trim;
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
