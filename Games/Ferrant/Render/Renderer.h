#pragma once
// The drawing back end of the delivery game. The scripts draw pixel art into named off-screen
// targets in virtual pixels, compose targets onto one another and present one at a whole
// scale; every rectangle, line and picture quad goes through one batch that is drawn only when
// its texture changes, it grows past 60000 vertices or GL state changes.
//
//   Renderer.cpp   shaders, targets, the batch, composing and presenting
//   Pictures.cpp   the picture cache, the background loader and the Art list
//
// Everything runs on the main thread with the GL context current, except the picture loader,
// which meets the main thread only through its mutex and never touches GL.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Graphics/ShaderProgram.h"

namespace Ferrant {

// 1 to 63 characters, each an ASCII letter, a digit, '_' or '-' (pictures, models, figures, fonts).
bool IsAssetName(const std::string& name);

// A number from a script as an integer in lo..hi: clamped while still a double, so NaN and huge
// values never reach the conversion (NaN gives nanValue).
int ClampToInt(double value, int lo, int hi, int nanValue);

class Renderer {
public:
    struct Target {
        unsigned framebuffer = 0;
        unsigned texture = 0;
        int width = 0, height = 0;  // device pixels; width 0 asks for a re-attach on the next bind
    };

    // 20 bytes: the layout of the 2D stream buffer.
    struct Vertex2D {
        float x, y;  // device pixels of the bound target, origin top left
        float u, v;
        uint8_t r, g, b, a;
    };

    struct LoadStat {
        int count = 0;
        double totalMs = 0;
        std::string names;
    };

    struct Picture {
        unsigned texture = 0;
        int width = 0, height = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box of the pixels whose alpha is not 0
    };

    struct DecodedPicture {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;  // RGBA8, top row first; empty when decoding failed
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::string error;  // the decoder's reason when pixels is empty
    };

    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the seven programs from root/Shaders and makes the white texture and the stream
    // buffer. Throws the engine's shader messages.
    void LoadShaders(const std::filesystem::path& root);

    // --- Targets and the batch (Renderer.cpp) ---
    void SetTarget(const std::string& name, int width, int height);
    void SetClip(bool on, double x, double y, double w, double h);
    void Flush2D();
    // texture 0 is the white texture.
    void PushQuad(unsigned texture, double x, double y, double w, double h, double u0, double v0, double u1,
                  double v1, int r, int g, int b, double opacity);
    void FillRect(double x, double y, double w, double h, double colour, double opacity);
    void DrawLine(double x0, double y0, double x1, double y1, double colour, double opacity, double width);
    // program null composes with pix; a given program also gets the outline uniforms.
    void DrawTarget(const std::string& name, double opacity, ShaderProgram* program, double ink, double sx,
                    double sy, double sw, double sh, double edgeColour, double edgeWidth);
    void Present(const std::string& name, int windowWidth, int windowHeight, int scale, double clearColour);
    // Clears the bound framebuffer to colour · alpha with alpha as its alpha (premultiplied).
    void Clear(double colour, double alpha, bool depth);
    // Forgets the bound target (the session binds the screen itself).
    void Unbind();

    const Target* Current() const { return current; }
    const std::string& CurrentName() const { return currentName; }
    const Target* Find(const std::string& name) const;
    static void AddLoadStat(LoadStat& stat, double ms, const std::string& label);
    // Forgets this frame's load statistics.
    void ResetLoadStats();

    // --- Pictures (Pictures.cpp) ---
    bool HasPicture(const std::string& name);
    const Picture& LoadPicture(const std::string& name);
    void QueuePictures(const std::vector<std::string>& names, bool urgent);
    void UploadReadyPictures(double budgetMs);
    std::vector<std::string> ListPictures(const std::string& prefix);
    // Art/<name>.png under the game folder.
    std::filesystem::path PicturePath(const std::string& name) const;
    // Main thread: it turns stb's process-wide flip off and on again (the loader decodes with
    // its own thread's flip off).
    static DecodedPicture DecodePicture(const std::filesystem::path& path);
    static Picture UploadPicture(DecodedPicture& decoded);

    std::filesystem::path root;

    // Pictures and their loader; queue, decoded, loading and stop are guarded by loaderMutex.
    std::map<std::string, Picture> pictures;
    std::set<std::string> missing;
    std::mutex loaderMutex;
    std::condition_variable workReady, pictureDone;
    std::thread loaderThread;
    std::deque<std::string> queue;
    std::map<std::string, DecodedPicture> decoded;
    std::string loading;
    bool stop = false;
    std::vector<std::string> artNames;
    bool artListed = false;

    unsigned whiteTexture = 0;
    std::map<std::string, Target> targets;
    unsigned depthBuffer = 0;
    int depthWidth = 0, depthHeight = 0;
    Target* current = nullptr;
    std::string currentName;
    unsigned outputFramebuffer = 0;

    std::vector<Vertex2D> batch;
    unsigned batchTexture = 0;
    unsigned streamArray = 0, streamBuffer = 0;

    std::shared_ptr<ShaderProgram> pix, ink, nearProgram, present, scene, skin, edge;

    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // (x, y) -> (a·x + c·y + e, b·x + d·y + f)
    double alpha = 1;
    int pixelScale = 1;

    unsigned nearTexture = 0;
    int blockSize = 0;

    LoadStat pictureStats, modelStats, figureStats, meshStats;

    // Draw calls of the 2D path so far, and the names the loader decoded, in order (read by tests
    // and the benchmark; guarded by loaderMutex).
    long long drawCalls = 0;
    std::vector<std::string> loaderDone;

private:
    void DrawBatch();
    void AppendCorner(float x, float y, float u, float v, const uint8_t rgba[4]);
    void LoaderMain();
};

}  // namespace Ferrant
