#pragma once
// Shapes kept by their exact inputs. A UI draws the same buttons every frame: a solid fill or
// stroke whose points, colour and state are byte for byte those of one drawn before appends the
// vertices and indices that drawing made, and a rounded rectangle built again under the same
// transform and tolerance gets the same points. What is replayed is what the drawing wrote, so
// frames stay the same.
//
// Entries lie one after the other in one block, in the order they were kept (the order a frame
// draws them, so replaying a frame reads the block front to back). A solid vertex is stored as
// its position and the number of its colour in the shape's few colours (the rest of a solid
// vertex is zero), its indices as 16-bit offsets from the shape's first vertex.
//
// A key is kept the second time it comes, so a shape that moves every frame costs a look-up and
// no copies. Past the limits every entry is dropped and kept afresh. Main thread only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Canvas2D/Batch.h"
#include "Engine/Canvas2D/State.h"
#include "Engine/Platform/SeenKeys.h"

namespace Vorn::Canvas2D {

class ShapeCache {
public:
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxBytes = size_t(16) << 20;  // the block, all entries together
    static constexpr size_t kMaxEntryVertices = 4096;     // a larger shape is drawn every time
    static constexpr size_t kMaxKeyPoints = 1024;         // a path with more points is never looked up
    // Below this many points a fill, or a stroke without round caps or joins, costs about what a
    // look-up costs, and is drawn every time.
    static constexpr size_t kMinKeyPoints = 12;
    static constexpr size_t kMaxColours = 16;
    static constexpr size_t kMissRun = 16, kProbe = 8;

    // Where an entry's parts lie in the block.
    struct Entry {
        uint32_t key = 0, keySize = 0;
        uint32_t data = 0;
        uint32_t vertices = 0, indices = 0, colours = 0;  // shapes
        uint32_t points = 0;                              // rounded rectangles
    };

    ShapeCache();

    // The key is built in place, so a look-up allocates nothing.
    void Start(char kind) {
        size_ = 0;
        Add(&kind, 1);
    }
    void Add(const void* data, size_t n) {
        if (size_ + n > key_.size()) key_.resize(std::max(2 * key_.size(), size_ + n));
        std::memcpy(key_.data() + size_, data, n);
        size_ += n;
    }
    template <class T>
    void Add(const T& value) {
        Add(&value, sizeof value);
    }
    void AddPoints(const std::vector<Point>& points) {
        Add(static_cast<uint32_t>(points.size()));
        if (!points.empty()) Add(points.data(), points.size() * sizeof(Point));
    }

    // True when a fill or stroke should skip the look-up: after a run of look-ups that found
    // nothing met before (shapes that move every frame), only one shape in kProbe is looked up
    // until one is found again.
    bool Skip() { return misses_ >= kMissRun && ++skipped_ % kProbe != 0; }

    // The entry under the key built, or null. keep tells whether a new entry should be made:
    // false the first time a key comes (it is noted), true the second.
    const Entry* Find(bool& keep);

    // Keeps the vertices and indices of a solid shape (indices from its first vertex) under the
    // key built; false when they do not fit the stored form or the limits.
    bool KeepShape(const Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount,
                   uint32_t first);
    // Appends a kept shape: its vertices at the end of `vertices`, its indices plus base.
    void ReplayShape(const Entry& e, VertexArray& vertices, IndexArray& indices, uint32_t base) const;

    // Rounded rectangles: eight numbers and the outline's points.
    bool KeepPoints(const double* numbers, const std::vector<Point>& points);
    void ReadPoints(const Entry& e, double* numbers, std::vector<Point>& points) const;

    void Clear();
    size_t Size() const { return entries_.size(); }
    // The block's storage, all entries together.
    size_t Bytes() const { return block_.size(); }

private:
    struct Slot {
        uint64_t hash = 0;
        int32_t entry = -1;
    };
    size_t SlotOf(uint64_t hash) const;
    // A new entry under the key built with `bytes` of data after it; null when it may not be kept.
    Entry* Make(size_t bytes);
    bool Matches(const Entry& e) const {
        return e.keySize == size_ && std::memcmp(block_.data() + e.key, key_.data(), size_) == 0;
    }

    std::vector<char> key_ = std::vector<char>(256);
    size_t size_ = 0;
    uint64_t hash_ = 0;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
    SeenKeys seen_;  // keys met once, not kept yet
    std::vector<unsigned char> block_;
    size_t used_ = 0;
    size_t next_ = 0;  // the entry tried first
    size_t misses_ = 0, skipped_ = 0;
    std::vector<unsigned char> numbers_;  // scratch for KeepShape
};

}  // namespace Vorn::Canvas2D
