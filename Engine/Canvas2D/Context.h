#pragma once
// Vorn::Canvas2D::Context, the HTML-canvas-style 2D drawing context of the games and the
// Launcher. Table of contents:
//   Paint.h       colours, gradients, paints, gradient ramp rows
//   State.h       drawing state, transforms
//   Batch.h       vertices, draw commands, resolved paints
//   Path.h        subpaths, polyline clean-up, polygon clipping
//   ShapeCache.h  fills, strokes and rounded rectangles kept by their exact inputs
//   Fill.h        triangulation
//   Frame.h       images, saved OpenGL state
//   Text.h        fonts, UTF-8
//   GlyphAtlas.h  glyph keys, bitmaps, rasterising and dilation
// Everything runs on the thread that owns the OpenGL context, except the glyph worker.
// The drawing state is the first part of the context and its fields are public: callers
// read and write them directly.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Engine/Canvas2D/Batch.h"
#include "Engine/Canvas2D/Fill.h"
#include "Engine/Canvas2D/Frame.h"
#include "Engine/Canvas2D/GlyphAtlas.h"
#include "Engine/Canvas2D/Paint.h"
#include "Engine/Canvas2D/Path.h"
#include "Engine/Canvas2D/ShapeCache.h"
#include "Engine/Canvas2D/State.h"
#include "Engine/Canvas2D/Text.h"
#include "Engine/Platform/RenderTarget.h"

namespace Vorn::Canvas2D {

class Context : public State {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // --- State and transforms ---
    void Save();
    void Restore();
    void SetTransform(double a, double b, double c, double d, double e, double f);
    void ResetTransform();
    void Transform(double a, double b, double c, double d, double e, double f);
    void Translate(double x, double y);
    void Rotate(double angle);
    void SetFillStyle(const Paint& paint);
    void SetStrokeStyle(const Paint& paint);
    void SetLineWidth(double width);  // kept only when > 0 and finite
    void SetLineCap(int cap);
    void SetLineJoin(int join);  // 0 miter, 1 round
    void SetLineDash(std::vector<double> dash);  // an odd list is repeated once
    void SetLineDashOffset(double offset);
    void SetGlobalAlpha(double alpha);  // kept only within 0..1
    void SetCompositeMode(int mode);
    void SetTextAlign(int align);
    void SetTextBaseline(int baseline);

    // --- Frames, layers, images ---
    // framebuffer −1 draws into the one bound at the call.
    void Begin(int width, int height, int framebuffer, double scale);
    void End();
    void BeginLayer();
    void EndLayer();
    void CompositeLayer(double opacity);
    void EnsureLayerTarget();
    int CreateImage(int width, int height, const std::function<void(Context&)>& draw);
    int UploadImage(int width, int height, const uint8_t* pixels);
    void UpdateImage(int image, int x, int y, int width, int height, const uint8_t* pixels, int stride);
    // Has the driver build, with no pixel drawn, the draw code a first pattern fill meets (Mesa
    // builds a program's variant for each target format, bound texture and blend at its first
    // draw, a frame's hitch on a first start): an image of this size drawn into its own target,
    // then the paint kinds drawn so far with a pattern among them, into the framebuffer bound at
    // the call, with such an image on the pattern's unit. Every draw covers no area;
    // the caller's bindings are put back. Not inside a frame.
    void WarmPatternDraws(int imageWidth, int imageHeight);

    // --- Paths and clipping (user space, angles in radians, always towards growing angles) ---
    void BeginPath();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void ClosePath();
    void QuadraticCurveTo(double cpx, double cpy, double x, double y);
    void BezierCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    void Arc(double x, double y, double radius, double startAngle, double endAngle);
    void Ellipse(double x, double y, double radiusX, double radiusY, double rotation, double startAngle,
                 double endAngle);
    // radii: top-left, top-right, bottom-right, bottom-left; left holding the radii used.
    void RoundRect(double x, double y, double width, double height, double* radii);
    void RoundRectRadius(double x, double y, double width, double height, double radius);
    void AddPoint(double x, double y);
    void Clip();

    // --- Fill ---
    void Fill();
    void FillRect(double x, double y, double width, double height);
    void FillPolygon(const std::vector<Point>& points, const Paint& paint, double alpha);

    // --- Stroke ---
    void Stroke();
    void StrokeGeometry(const std::vector<Point>& points, bool closed, double width, const Paint& paint, int cap);
    void DashPath(const std::vector<Point>& points, bool closed, double width);

    // --- Text ---
    int LoadFont(const std::string& path);
    double MeasureText(const std::string& text);
    void FillText(const std::string& text, double x, double y);
    void StrokeText(const std::string& text, double x, double y);
    void DrawText(const std::string& text, double x, double y, const Paint& paint, double dilation);

    // --- Program and batching ---
    void CreateProgram();
    ResolvedPaint ResolvePaint(const Paint& paint, double alpha);
    int GradientRow(const Gradient& gradient);
    uint32_t BeginBatch(int mode, int image, bool separate);
    void PushVertex(const ResolvedPaint& paint, float x, float y, float coverage);
    // Appends a vertex made by the caller (glyph and layer quads).
    void AddVertex(const Vertex& v) {
        vertices.push_back(v);
        const unsigned kind = static_cast<unsigned>(v.p0[3]);
        batchKinds |= kind < kVertexKinds ? 1u << kind : kAllVertexKinds;
        ++batchKindVertices;
    }
    void PushQuad(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3);
    void PushTriangle(uint32_t i0, uint32_t i1, uint32_t i2);
    void Flush();

    // --- Glyph atlas and worker ---
    const AtlasEntry* RequestGlyph(int font, int glyph, double size, int subpixel, double dilation);
    const AtlasEntry* AtlasInsert(const GlyphBitmap& bitmap);
    // Enlarges the atlas, keeping every placed glyph where it is (size up to atlasMaxSize).
    void GrowAtlas(int size);
    // Empties the atlas: every glyph is rasterised again on its next use.
    void ResetAtlas();
    void CollectGlyphs();

    // Path (not part of the drawing state).
    double tolerance = 0.2;
    std::vector<Subpath> subpaths;
    // Emptied point arrays of earlier paths, handed to new subpaths with their storage.
    std::vector<std::vector<Point>> pointPool;
    Subpath& NewSubpath();
    // Arcs' cosines and sines by the arc's exact start, sweep and segment count (buttons and dots
    // draw the same arcs over and over), and the segment angle of the last radius and tolerance.
    struct ArcTable {
        uint64_t start = 0, sweep = 0;
        int n = -1;
        std::vector<double> cosSin;
    };
    static constexpr int kArcTables = 16, kArcTableSegments = 64;
    std::array<ArcTable, kArcTables> arcTables;
    // The segment angle by exact radius and tolerance, direct-mapped (the passes of a painter
    // draw the same dots again).
    struct ArcStep {
        uint64_t radius = ~0ull, tolerance = ~0ull;
        double step = 1;
    };
    static constexpr size_t kArcSteps = 1024;
    std::vector<ArcStep> arcSteps;  // kArcSteps once an arc is drawn

    std::vector<State> stateStack;

    // Strokes' working arrays, kept from stroke to stroke.
    struct StrokeScratch {
        std::vector<Point> points;
        std::vector<Vec2> normals, joins;
    } strokeScratch;
    // Round caps' cosines and sines by the cap's exact normal and segment count: a painter
    // that draws a shape in several passes strokes the same caps again. Open addressing; all is
    // dropped when half the slots are taken.
    struct CapTable {
        static constexpr size_t kSlots = 8192;
        struct Slot {
            uint64_t normal = 0;  // its two floats' bits
            int32_t q = 0;  // 0: empty
            uint32_t at = 0;
        };
        std::vector<Slot> slots;  // kSlots once a round cap is drawn
        std::vector<double> cosSin;
        size_t used = 0;
    } capTable;
    // cos and sin of start + i * pi / q for i = 0..q, as (cos, sin) pairs, where start is the
    // normal's angle.
    const double* CapCosSin(const Point& normal, int q);

    // Fills' working arrays, kept from fill to fill (FillRect's corners apart, since it calls
    // FillPolygon).
    struct FillScratch {
        std::vector<Point> points, corners;
        std::vector<double> normals;  // x, y of each edge's normal
        TriangulateScratch triangulate;
    } fillScratch;

    std::vector<std::unique_ptr<Font>> fonts;
    std::vector<Image> images;

    // The batch; capacities survive flushes.
    VertexArray vertices;
    IndexArray indices;
    std::vector<DrawCommand> commands;
    // Paint kinds among the pending vertices (bit k for kind k) and how many vertices they
    // account for; a flush picks the program variant for exactly these kinds.
    unsigned batchKinds = 0;
    size_t batchKindVertices = 0;

    // OpenGL objects, made by CreateProgram.
    bool programCreated = false;
    unsigned program = 0;
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    size_t vertexBufferBytes = 0;  // storage the buffers have
    size_t indexBufferBytes = 0;
    unsigned rampTexture = 0;
    unsigned atlasTexture = 0;
    Gl::RenderTarget layer;  // RGBA8, nearest, made at the frame's size on first use
    int sizeLocation = -1;
    // Program variants by the kinds they draw (index: kinds >> 1); `program` draws every kind.
    std::array<unsigned, (kAllVertexKinds >> 1) + 1> variantPrograms{};
    std::array<int, (kAllVertexKinds >> 1) + 1> variantSizeLocations{};
    uint32_t drawnVariants = 0;  // bit v: variant v has drawn
    // A variant is linked the first time its mix of kinds is drawn during the canvas's first
    // frames, where a screen draws the mixes it keeps drawing; after them, see DrawingVariant.
    static constexpr uint64_t kVariantWarmFrames = 600;
    uint64_t framesBegun = 0;

    // The frame.
    int frameWidth = 1;
    int frameHeight = 1;
    double frameScale = 1;
    unsigned frameTarget = 0;
    bool frameActive = false;
    bool inLayer = false;
    SavedGlState saved;

    // Gradient ramp: 256 rows of 256 texels, rows shared by ramp key within a frame (the keys
    // as RampKeyBytes makes them; rampKey is the one being looked up). rampSlots is an open
    // hash table over the rows in use (row + 1 a slot, 0 empty), rampRowKeys their keys.
    std::vector<uint8_t> ramp;
    static constexpr size_t kRampSlots = 2 * kRampTexels;
    std::array<int16_t, kRampSlots> rampSlots{};
    std::array<std::string, kRampTexels> rampRowKeys;
    std::array<uint64_t, kRampTexels> rampRowHashes{};
    std::string rampKey;
    int rampRowsUsed = 0;
    bool rampDirty = false;
    void ClearRampRows();

    // Glyph atlas (main thread only).
    int atlasSize = kAtlasStartSize;
    int atlasMaxSize = kAtlasLimit;
    std::vector<uint8_t> atlasPixels;
    int atlasPenX = 1;
    int atlasShelfY = 1;
    int atlasShelfHeight = 0;
    bool atlasDirtyRows = false;
    int atlasDirtyMin = 0;
    int atlasDirtyMax = 0;
    bool atlasFullUpload = false;
    std::unordered_map<GlyphKey, AtlasEntry, GlyphKeyHash> atlasEntries;
    // The frame the atlas last started filling (made, grown or emptied). A full atlas grows only
    // when it filled within kAtlasRefillFrames of that: text whose size moves frame by frame
    // (a pop, a pulse, a zoom) leaves glyphs it never draws again, and an atlas that took longer
    // than that to fill is mostly such glyphs, so it starts afresh at its size instead of
    // holding four times the memory.
    static constexpr uint64_t kAtlasRefillFrames = 600;
    uint64_t atlasStartFrame = 0;

    // Synchronous rasterising per frame; 0 means no limit and no worker.
    double glyphBudgetMs = 0;
    double glyphTimeMs = 0;

    // Counters for hitch reports: glyphs placed in the atlas and times the full atlas was
    // emptied. They only grow; their reader zeroes them when it has read them.
    int glyphsMade = 0;
    int atlasResets = 0;

    // The glyph worker: glyphStop, glyphJobs and glyphDone are guarded by glyphMutex.
    std::mutex glyphMutex;
    std::condition_variable glyphWake;
    std::thread glyphThread;
    bool glyphStop = false;
    std::deque<GlyphJob> glyphJobs;
    std::vector<GlyphBitmap> glyphDone;
    std::unordered_set<GlyphKey, GlyphKeyHash> glyphPending;  // main thread only

    // Solid fills and strokes and rounded rectangles replayed from their exact inputs; off, each
    // is worked out every time (the same vertices either way).
    bool keepShapes = true;
    ShapeCache shapeCache;

    // What the stores kept from frame to frame hold, for checks that a long run stays bounded.
    struct StoreSizes {
        size_t subpaths = 0, pooledArrays = 0, pooledPoints = 0;  // points: the arrays' capacities
        size_t savedStates = 0;
        size_t shapes = 0, shapeBytes = 0;
        size_t atlasEntries = 0, atlasBytes = 0, glyphsPending = 0;
        size_t glyphIndices = 0, measuredWidths = 0;  // every font's together
        size_t fonts = 0, images = 0;
        size_t capSlots = 0, capNumbers = 0;
        size_t vertexCapacity = 0, indexCapacity = 0, commandCapacity = 0;
        size_t scratchPoints = 0;  // the fill's and the stroke's working arrays' capacities
        size_t programs = 0;       // program variants linked
    };
    StoreSizes Stores() const;

private:
    struct ShapeMark {
        size_t vertices = 0, indices = 0, commands = 0;
        uint32_t count = 0;
    };
    ShapeMark MarkShape() const;
    void KeepShape(const ShapeMark& mark);
    void ReplayShape(const ShapeCache::Entry& entry);
    // With the key built: replays the kept shape, or runs draw, keeping what it makes when the
    // key comes the second time.
    template <class Draw>
    void DrawKept(const Draw& draw);
    void FillKept(const std::vector<Point>& points);
    void StrokeKept(const std::vector<Point>& points, bool closed, double width);
    void RoundRectPoints(double x, double y, double width, double height, double* radii);
    unsigned LinkVariant(unsigned kinds);
    size_t DrawingVariant(unsigned kinds) const;  // the slot whose program draws these kinds
    void ResetFrameState();
    void ApplyBlend(int mode);
    void StrokeRoundJoins(const std::vector<Point>& points, bool closed, const std::vector<Vec2>& normals,
                          const std::vector<Vec2>& joins, double h, const ResolvedPaint& R);
    void StrokeCap(const Point& end, const Point& dir, const Point& normal, const Point& join, uint32_t bodyRow,
                   double h, int cap, const ResolvedPaint& paint);
};

// The worker thread's body.
void GlyphWorkerMain(Context& context);

// The vertex for paint p at (x, y), every field written (the batch's slots are not zeroed).
// Inline: fills and strokes push millions of vertices a frame.
inline void SetVertex(Vertex& v, const ResolvedPaint& p, float x, float y, float coverage) {
    v.pos[0] = x;
    v.pos[1] = y;
    for (int i = 0; i < 4; ++i) v.col[i] = p.color[i] * coverage;
    if (p.kind == kVertexSolid) {
        for (int i = 0; i < 2; ++i) v.uv[i] = 0;
        for (int i = 0; i < 4; ++i) v.p0[i] = 0, v.p1[i] = 0;
        return;
    }
    const double* m = p.inverse;
    double ux = m[0] * x + m[2] * y + m[4];
    double uy = m[1] * x + m[3] * y + m[5];
    if (p.kind == kVertexPattern) {
        v.uv[0] = static_cast<float>(ux / p.patternScale);
        v.uv[1] = static_cast<float>(uy / p.patternScaleY);
        for (int i = 0; i < 4; ++i) v.p0[i] = 0, v.p1[i] = 0;
        v.p0[3] = kVertexPattern;
    } else {
        v.uv[0] = static_cast<float>(ux);
        v.uv[1] = static_cast<float>(uy);
        v.p0[0] = p.x0;
        v.p0[1] = p.y0;
        v.p0[2] = p.r0;
        v.p0[3] = static_cast<float>(p.kind);
        v.p1[0] = p.x1;
        v.p1[1] = p.y1;
        v.p1[2] = p.r1;
        v.p1[3] = p.row;
    }
}

inline void Context::PushVertex(const ResolvedPaint& p, float x, float y, float coverage) {
    SetVertex(vertices.emplace_back(), p, x, y, coverage);
    batchKinds |= 1u << p.kind;
    ++batchKindVertices;
}

}  // namespace Vorn::Canvas2D
