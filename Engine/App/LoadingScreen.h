#pragma once
// The loading screen: a low-resolution wall onto which stickers are slapped as work units are
// counted, gone by the game's first frame (a filmed run lets it fall over the game instead).
//
//   LoadingConfig        what Start needs: window, style, timing file, screenshot, pacing, seed
//   StickerPlacement     one sticker on the wall
//   LoadingScreen        the process-wide screen (Instance); state is public for tests
//   Start / Finish / CheckWallCleared / Stop   its life: up, ended by the first game frame, gone
//   Pulse / Step         declared in Engine/Platform/LoadingPulse.h; routed here while it is up
//   ReadExpectedTicks / WriteTimingFile   the "loading.ini" timing file
//   CanvasFor            canvas size and pixel scale for a framebuffer size
// Main thread only; Pulse and Step from any other thread are ignored.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Engine/App/LoadingArt.h"
#include "Engine/Platform/RenderTarget.h"
#include "Engine/Platform/LoadingPulse.h"

struct GLFWwindow;

namespace Vorn::Loading {

struct LoadingConfig {
    GLFWwindow* window = nullptr;
    LoadingStyle style{nullptr, 0, nullptr, 0x273936, 0x3A4B47, false};
    std::filesystem::path timingFile;  // empty: none
    std::string screenshotPath;        // empty: none
    double redrawInterval = 1.0 / 30.0;
    // 0: the wall ends at the game's first frame. Above 0 (a filmed run): the wall falls over the
    // game's frames, each advancing by exactly this.
    double fixedClearStep = 0.0;
    uint32_t seed = 0;            // 0: the GLFW timer value
};

struct StickerPlacement {
    int32_t image = 0;
    float x = 0, y = 0;  // fractions of the canvas
    float angle = 0;
    float scale = 1;
    double appear = 0;
    float fallDelay = 0;
    float fallDrift = 0;
    float spin = 0;
};

struct AtlasRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Canvas {
    int width = 1, height = 1, scale = 1;
};
Canvas CanvasFor(int framebufferWidth, int framebufferHeight);

// The last "ticks=" line; a missing file or a value below 1 gives 0.
int32_t ReadExpectedTicks(const std::filesystem::path& path);
// The three lines; false when the file cannot be written.
bool WriteTimingFile(const std::filesystem::path& path, uint32_t ticks, int64_t ms);

class LoadingScreen {
public:
    static LoadingScreen& Instance();

    void Start(const LoadingConfig& config);
    void Pulse();
    void Step(const std::string& name);
    void Finish(int swapInterval);
    void CheckWallCleared(int width, int height);
    // Ends whatever phase is running; frees the OpenGL objects when a context is current.
    void Stop();

    // Lays out the placements for a W x H canvas (Start does this; exposed for tests).
    void Layout(int canvasWidth, int canvasHeight);
    // How many placements should be up at `now` (before the per-redraw spread).
    int TargetPlaced(double now) const;

    bool active = false, clearing = false, busy = false;
    GLFWwindow* window = nullptr;
    LoadingStyle style{nullptr, 0, nullptr, 0x273936, 0x3A4B47, false};
    std::filesystem::path timingFile;
    std::string screenshotPath;
    double redrawInterval = 1.0 / 30.0;
    double fixedClearStep = 0;
    uint32_t seed = 0;
    std::thread::id owner;
    double start = 0, lastRedraw = 0, lastStep = 0, clearElapsed = 0, finishTime = 0,
           nextPlacement = 0;
    uint32_t ticks = 0;
    int32_t expectedTicks = 0;
    int loadingFrames = 0, clearFrames = 0, placed = 0;
    int32_t badgeImage = -1;
    std::vector<AtlasRect> rects;
    std::vector<StickerPlacement> placements;
    StickerPlacement badge, label;
    int32_t lineLabelImage = -1, stackedLabelImage = -1;
    unsigned program = 0, vertexArray = 0, vertexBuffer = 0, atlasTexture = 0, wallTexture = 0;
    Gl::RenderTarget canvasTarget;  // the low-resolution wall, scaled up to the window
    int atlasWidth = 512, atlasHeight = 0;
    Canvas canvas;
    bool canvasMade = false;
    std::vector<float> vertices;
    std::mt19937 rng;
    // Images in atlas order (kept for tests until the GL objects go).
    std::vector<StickerImage> images;

private:
    LoadingScreen() = default;
    void Reset();
    void EndClearing(double now);
    float Uniform();
    void Redraw(double now);
    void Render(int w, int h, double now);
    void EnsureCanvas(int w, int h);
    void BuildAtlas();
    void BuildWall();
    void BuildProgram();
    void ReleaseGl();
    void AddQuad(const float corners[4][2], const AtlasRect& r, float fill, const float tint[4]);
    void DrawPlacement(const StickerPlacement& p, int image, double t);
};

void Finish(int swapInterval);
void CheckWallCleared(int width, int height);

}  // namespace Vorn::Loading
