#pragma once
// The drawing back end of the delivery game. The scripts draw pixel art into named off-screen
// targets in virtual pixels, compose targets onto one another and present one at a whole
// scale; every rectangle, line and picture quad goes through one batch that is drawn only when
// its texture changes, it grows past 60000 vertices or GL state changes.
//
//   Renderer.cpp   shaders, targets, the batch, composing and presenting
//   Pictures.cpp   the picture cache, the background loader and the Art list
//   Scene.cpp      the 3D camera, quad meshes (stored and streamed) and the ink pass
//   Figures.cpp    static models baked into meshes, skinned figures and their pass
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
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <glm/glm.hpp>

#include "Engine/Platform/RenderTarget.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Models/SkinnedModel.h"

namespace Ferrant {

// 1 to 63 characters, each an ASCII letter, a digit, '_' or '-' (pictures, models, figures, fonts).
bool IsAssetName(const std::string& name);

// A number from a script as an integer in lo..hi: clamped while still a double, so NaN and huge
// values never reach the conversion (NaN gives nanValue).
int ClampToInt(double value, int lo, int hi, int nanValue);

class Renderer {
public:
    struct Target {
        Vorn::Gl::RenderTarget gl{Vorn::Gl::TargetFormat{
            Vorn::Gl::TargetColour::Rgba8, {Vorn::Gl::TargetFilter::Nearest, Vorn::Gl::TargetWrap::Edge, false}}};
        int width = 0, height = 0;  // device pixels; width 0 asks for a fresh target on the next bind
        unsigned framebuffer() const { return gl.Framebuffer(); }
        unsigned texture() const { return gl.ColourTexture(); }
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

    // 24 bytes: the layout of every mesh buffer.
    struct MeshVertex {
        float x, y, z;
        float u, v;
        uint8_t r, g, b, a;
    };
    struct MeshRange {
        int32_t texture = 0, first = 0, count = 0;
    };
    struct Mesh {
        unsigned array = 0, buffer = 0;
        std::vector<MeshRange> ranges;
    };
    struct Corner {
        double x, y, z, u, v;
    };

    struct JointTurn {
        int bone = 0;
        float x = 0, y = 0, z = 0;  // radians
    };
    struct FigureDraw {
        std::vector<JointTurn> turns;
        std::string figure, clipA, clipB;  // clipB empty: no blend
        double timeA = 0, timeB = 0;
        bool loopA = true, loopB = true;
        bool pin = false;
        float pinHeight = -1;
        float weight = 0;  // clip A's share against clip B, 0..1
        glm::mat4 model{1.0f};
        glm::vec4 mul{1.0f}, flash{0.0f}, cloth{0.0f}, hot{0.0f};
    };
    // Where a figure stands and how it is turned and stretched (radians).
    struct Placement {
        double x = 0, y = 0, z = 0, turnY = 0, size = 1, turnX = 0, turnZ = 0, width = 1, height = 1;
    };
    struct Figure {
        std::unique_ptr<Vorn::Models::SkinnedModel> model;
        std::map<std::string, int> clips;  // misses are kept too (-1)
        std::map<std::string, int> joints;
        std::vector<std::vector<int>> descendants;  // per bone: itself and every bone below it
        int root = -1;
        bool linear = false;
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

    // --- Camera, meshes and ink (Scene.cpp) ---
    void SetFlat(double scale);
    void SetCamera(glm::vec3 eye, glm::vec3 target, double fov, double nearPlane, double farPlane, double roll);
    // Logical pixels of the bound target and clip w; 0, 0, -1 without a target or at w 0.
    glm::vec3 Project(double x, double y, double z) const;
    void BeginMesh();
    void AddQuad(const std::string& texture, const Corner corners[4], double colour, double opacity);
    int EndMesh();
    void FlushMesh(bool glass, double opacity, double colour);
    void DrawMesh(int id, glm::vec3 offset, double opacity, double colour, double turnY, double turnZ, double turnX,
                  bool glass);
    void FreeMesh(int id);
    void DrawInk(double inkColour, double strength, double fadeNear, double fadeFar, double k, double width);

    // --- Models and figures (Figures.cpp) ---
    int LoadModel(const std::string& name);
    Figure& LoadFigure(const std::string& name);
    // The clip's index in the figure, found by FindClip once and remembered (misses too).
    int ClipIndex(Figure& figure, const std::string& clip);
    double ClipLength(const std::string& figure, const std::string& clip);
    glm::mat4 FigureMatrix(const Placement& place) const;
    void QueueFigure(FigureDraw draw);
    // The joint's world position under the pose, or nothing when the figure has no such joint.
    std::optional<glm::vec3> JointPosition(const std::string& figure, const std::string& joint, FigureDraw pose);
    void DrawFigures(const std::string& name, double opacity, bool outline, double width, double inkColour,
                     double edgeColour);
    void ClearModels();
    // The outline pass's block for a width at a detail: 8, or doubled until half of it covers the width.
    static int OutlineBlock(double width, int detail);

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
    // Picture names looked for and not found, so a script asking again costs no file check;
    // forgotten all at once at the bound (names made up by a script cannot fill the memory).
    static constexpr size_t kMaxMissing = 1024;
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

    // Camera and scene state, kept across frames until an entry changes it.
    glm::mat4 viewProj{1.0f};
    glm::vec3 eye{0.0f};
    glm::mat3 cameraAxes{1.0f};  // columns right, up, back
    bool flat = true;
    float nearPlane = 1, farPlane = 2;
    glm::vec3 fogColour{1.0f};
    float fogStart = 100000000.0f, fogEnd = 200000000.0f;
    float bandShadow = 0.58f, bandMid = 0.8f, bandLit = 1.0f;

    bool meshOpen = false;
    std::map<unsigned, std::vector<MeshVertex>> openQuads;
    double meshStart = 0;  // steady ms of g3.mesh_begin, 0: not stamped
    std::map<int, Mesh> meshes;
    int nextMeshId = 1;
    unsigned meshStreamArray = 0, meshStreamBuffer = 0;
    std::vector<MeshVertex> streamVertices;
    std::vector<MeshRange> streamRanges;
    Vorn::Gl::RenderTarget depthCopy{Vorn::Gl::TargetFormat{Vorn::Gl::TargetColour::None, {}, Vorn::Gl::TargetDepth::Texture,
                                                            {Vorn::Gl::TargetFilter::Nearest, Vorn::Gl::TargetWrap::Edge, false}}};

    std::map<std::string, int> models;
    std::map<std::string, unsigned> modelTextures;
    std::map<std::string, std::unique_ptr<Figure>> figures;
    std::vector<FigureDraw> figureQueue;

    // Scene draws so far and the textures of the last mesh drawn, in draw order (for tests).
    long long sceneDrawCalls = 0;
    std::vector<unsigned> lastMeshTextures;

    // Draw calls of the 2D path so far, and the names the loader decoded, in order (read by tests
    // and the benchmark; guarded by loaderMutex).
    long long drawCalls = 0;
    std::vector<std::string> loaderDone;

private:
    void DrawBatch();
    void AppendCorner(float x, float y, float u, float v, const uint8_t rgba[4]);
    void LoaderMain();
    void GatherOpenMesh(std::vector<MeshVertex>& vertices, std::vector<MeshRange>& ranges);
    static void MeshAttributes();
    void DrawRanges(unsigned array, const std::vector<MeshRange>& ranges, glm::vec3 offset, double opacity,
                    double colour, const glm::mat4& turn, bool glass);
    void PoseFigure(Figure& figure, const FigureDraw& draw, glm::mat4& model);
    // One quad over the whole bound target sampling texture, with program already in use.
    void FullQuad(unsigned texture, bool flipV);
};

}  // namespace Ferrant
