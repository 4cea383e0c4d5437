#pragma once
// What fills, strokes and text hand to the canvas program: vertices, draw commands and
// resolved paints.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Vorn::Canvas2D {

// Paint kinds as the fragment shader sees them (fourth component of a_p0).
enum VertexKind : int32_t {
    kVertexSolid = 0,
    kVertexLinear = 1,
    kVertexRadial = 2,
    kVertexPattern = 3,
    kVertexGlyph = 4,
    kVertexLayer = 5,
};
constexpr int kVertexKinds = 6;
constexpr unsigned kAllVertexKinds = (1u << kVertexKinds) - 1;  // bit k: kind k

// 64 bytes, one interleaved array buffer.
struct Vertex {
    float pos[2];  // device pixels, y downwards
    float col[4];  // premultiplied colour times coverage
    float uv[2];   // paint coordinate
    float p0[4];   // x0, y0, r0, kind
    float p1[4];   // x1, y1, r1, ramp row
};
static_assert(sizeof(Vertex) == 64);

// Leaves an element made without arguments uninitialised: the batch's vertices are written
// whole where they are made, so growing the array need not zero them first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using VertexArray = std::vector<Vertex, UninitializedAllocator<Vertex>>;
using IndexArray = std::vector<uint32_t, UninitializedAllocator<uint32_t>>;

// One run of indices drawn with one blend mode and one pattern image.
struct DrawCommand {
    int32_t mode = 0;
    int32_t image = -1;
    bool separate = false;
    uint32_t first = 0;
    uint32_t count = 0;
};

// A paint made ready for vertices under the transform current when it was resolved.
struct ResolvedPaint {
    int32_t kind = kVertexSolid;  // 0 solid, 1 linear, 2 radial, 3 pattern
    float color[4] = {0, 0, 0, 1};
    float x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
    float row = 0;
    double inverse[6] = {1, 0, 0, 1, 0, 0};
    int32_t image = -1;
    double patternScale = 256;
    // Images need not be square: pattern v is divided by the height so pixels map 1:1.
    double patternScaleY = 256;
};

// Pending vertices beyond which a new batch flushes first.
constexpr size_t kMaxPendingVertices = 3500000;

}  // namespace Vorn::Canvas2D

namespace Vorn::Canvas2D {

// Compiles one shader of the canvas program; throws "Canvas2D shader: " + log on failure.
unsigned CompileShader(unsigned type, const char* source);
// A 2D texture without data, linear filtering, clamped to the edge.
unsigned MakeTexture(int internalFormat, int width, int height, unsigned format);

}  // namespace Vorn::Canvas2D
