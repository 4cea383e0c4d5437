// The shape cache and the context's fills, strokes and rounded rectangles that go through it.
#include "Engine/Canvas2D/ShapeCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Engine/Canvas2D/Context.h"

namespace Vorn::Canvas2D {

// Keeps the finished vertices or points of shapes under the bytes of the inputs they came from, so
// that a shape drawn again is copied and not computed. A caller writes the key with Start and Add
// and asks Find; on a miss it draws as usual and stores the result if Find set keep. Entries are
// offsets into one block of bytes, and Clear drops them all together. DrawKept takes fills and
// strokes along this path, RoundRect takes outlines.
ShapeCache::ShapeCache() : slots_(2 * kMaxEntries), seen_(kMaxEntries) {}

// Returns the slot of the current key or the empty slot where it belongs, stepping on past slots
// of other keys. The mask needs a slot count that is a power of two. The loop ends because there
// are twice as many slots as entries, and entries only leave through Clear, so no chain of slots
// gets a gap.
size_t ShapeCache::SlotOf(uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.entry < 0 || (s.hash == hash && Matches(entries_[static_cast<size_t>(s.entry)]))) return i;
    }
}

// On a miss keep tells the caller whether to store the shape. Treat the returned entry as valid
// only until the next Make or Clear.
const ShapeCache::Entry* ShapeCache::Find(bool& keep) {
    keep = false;
    // Frames draw the same shapes in the same order: the entry after the one found last is
    // tried first (keys are unique, so a match is the entry the table holds).
    if (next_ < entries_.size() && Matches(entries_[next_])) {
        misses_ = 0;
        return &entries_[next_++];
    }
    // Stays in hash_ for Make, which files the entry after a miss under the same key.
    hash_ = HashBytes(key_.data(), size_);
    const int32_t at = slots_[SlotOf(hash_)].entry;
    if (at >= 0) {
        misses_ = 0;
        next_ = static_cast<size_t>(at) + 1;
        return &entries_[static_cast<size_t>(at)];
    }
    keep = seen_.Seen(hash_);
    misses_ = keep ? 0 : misses_ + 1;
    return nullptr;
}

namespace {

// Rounds up to a multiple of 16: 0 stays 0, 16 stays 16 and 17 becomes 32.
constexpr size_t Align16(size_t n) { return (n + 15) & ~size_t(15); }

}  // namespace

// Files the current key and reserves room for its data, which the caller must then write. It
// relies on hash_ from the Find that missed. Null means the shape is not kept: it would take over
// a quarter of the byte limit, or its key is filed already.
ShapeCache::Entry* ShapeCache::Make(size_t bytes) {
    const size_t need = Align16(size_) + Align16(bytes);
    if (need > kMaxBytes / 4) return nullptr;
    // Has to come before SlotOf, because Clear empties the slots and sets used_ back to 0.
    if (entries_.size() >= kMaxEntries || used_ + need > kMaxBytes) Clear();
    const size_t slot = SlotOf(hash_);
    if (slots_[slot].entry >= 0) return nullptr;
    // Grows to at least double and never below 65536 bytes, so that a run of small shapes does not
    // move the block each time.
    if (used_ + need > block_.size()) block_.resize(std::max({used_ + need, 2 * block_.size(), size_t(1) << 16}));
    slots_[slot] = {hash_, static_cast<int32_t>(entries_.size())};
    Entry& e = entries_.emplace_back();
    // An offset and not a pointer, since a later resize may move the block.
    e.key = static_cast<uint32_t>(used_);
    e.keySize = static_cast<uint32_t>(size_);
    std::memcpy(block_.data() + used_, key_.data(), size_);
    e.data = static_cast<uint32_t>(used_ + Align16(size_));
    used_ += need;
    // The new entry is the last one, so this points past the end and Find goes through the table
    // until a hit sets next_ again.
    next_ = entries_.size();
    return &e;
}

// Data of a shape: its colours (four floats each), then per vertex its position (two floats)
// and its colour's number (a byte), then its indices (16 bits each).
bool ShapeCache::KeepShape(const Vertex* v, size_t n, const uint32_t* indices, size_t m, uint32_t first) {
    // Indices are stored in 16 bits, so this limit may not be raised above 65536.
    if (n > kMaxEntryVertices) return false;
    float colours[kMaxColours][4];
    size_t c = 0;
    std::vector<unsigned char>& number = numbers_;
    number.resize(n);
    // ReplayShape sets position and colour and leaves the rest zero, so other vertices cannot be
    // kept. Bytes are compared, so −0.0 counts as not zero.
    static constexpr float kZero[10] = {};
    for (size_t k = 0; k < n; ++k) {
        // Only solid vertices: nothing past the colour.
        if (std::memcmp(reinterpret_cast<const char*>(&v[k]) + offsetof(Vertex, uv), kZero, sizeof kZero) != 0)
            return false;
        // Colours are numbered in the order they turn up: vertices coloured A, A, B get the
        // numbers 0, 0, 1.
        size_t j = 0;
        while (j < c && std::memcmp(colours[j], v[k].col, sizeof colours[j]) != 0) ++j;
        if (j == c) {
            if (c == kMaxColours) return false;
            std::memcpy(colours[c++], v[k].col, sizeof colours[j]);
        }
        number[k] = static_cast<unsigned char>(j);
    }
    for (size_t k = 0; k < m; ++k)
        if (indices[k] < first || indices[k] - first >= n) return false;
    // The numbers are padded to 16 bytes, so the indices start on an even offset. One colour, 5
    // vertices and 9 indices take 16 + 40 + 16 + 18 = 90 bytes.
    const size_t colourBytes = 16 * c, positionBytes = 8 * n, numberBytes = Align16(n);
    // Called after the last check that can fail, because Make files the entry at once.
    Entry* e = Make(colourBytes + positionBytes + numberBytes + 2 * m);
    if (!e) return false;
    e->vertices = static_cast<uint32_t>(n);
    e->indices = static_cast<uint32_t>(m);
    e->colours = static_cast<uint32_t>(c);
    unsigned char* out = block_.data() + e->data;
    std::memcpy(out, colours, colourBytes);
    out += colourBytes;
    for (size_t k = 0; k < n; ++k, out += 8) std::memcpy(out, v[k].pos, 8);
    if (n > 0) std::memcpy(out, number.data(), n);
    out += numberBytes;
    for (size_t k = 0; k < m; ++k, out += 2) {
        const uint16_t i = static_cast<uint16_t>(indices[k] - first);
        std::memcpy(out, &i, 2);
    }
    return true;
}

void ShapeCache::ReplayShape(const Entry& e, VertexArray& vertices, IndexArray& indices,
                             uint32_t base) const {
    const unsigned char* in = block_.data() + e.data;
    // Each vertex written once, whole: its colour's vertex with the position set.
    Vertex solid[kMaxColours] = {};
    for (size_t j = 0; j < e.colours; ++j) std::memcpy(solid[j].col, in + 16 * j, 16);
    in += 16 * e.colours;
    const unsigned char* positions = in;
    const unsigned char* number = positions + 8 * size_t(e.vertices);
    const size_t v0 = vertices.size(), need = v0 + e.vertices;
    // Reserving at least double keeps many small shapes from copying the whole array each time.
    if (need > vertices.capacity()) vertices.reserve(std::max(need, 2 * vertices.capacity()));
    vertices.resize(need);
    Vertex* out = vertices.data() + v0;
    for (size_t k = 0; k < e.vertices; ++k) {
        Vertex v = solid[number[k]];
        std::memcpy(v.pos, positions + 8 * k, 8);
        out[k] = v;
    }
    in = number + Align16(e.vertices);
    const size_t i0 = indices.size();
    indices.resize(i0 + e.indices);
    uint32_t* to = indices.data() + i0;
    for (size_t k = 0; k < e.indices; ++k) {
        uint16_t i;
        std::memcpy(&i, in + 2 * k, 2);
        // Stored indices count from the shape's own first vertex: with base 200 a stored 3 becomes
        // 203.
        to[k] = base + i;
    }
}

bool ShapeCache::KeepPoints(const double* numbers, const std::vector<Point>& points) {
    Entry* e = Make(8 * sizeof(double) + points.size() * sizeof(Point));
    if (!e) return false;
    e->points = static_cast<uint32_t>(points.size());
    unsigned char* out = block_.data() + e->data;
    std::memcpy(out, numbers, 8 * sizeof(double));
    std::memcpy(out + 8 * sizeof(double), points.data(), points.size() * sizeof(Point));
    return true;
}

// Replaces what points held. The entry has to come from KeepPoints, as a shape's data is laid out
// differently.
void ShapeCache::ReadPoints(const Entry& e, double* numbers, std::vector<Point>& points) const {
    const unsigned char* in = block_.data() + e.data;
    std::memcpy(numbers, in, 8 * sizeof(double));
    points.resize(e.points);
    std::memcpy(points.data(), in + 8 * sizeof(double), e.points * sizeof(Point));
}

// The block keeps its memory and is filled again from the start. Entries and offsets handed out
// before are no longer valid.
void ShapeCache::Clear() {
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    seen_.Forget();
    used_ = 0;
    next_ = 0;
}

// ---- The context's side ----

Context::ShapeMark Context::MarkShape() const {
    ShapeMark m;
    m.vertices = vertices.size();
    m.indices = indices.size();
    m.commands = commands.size();
    // Lets KeepShape tell whether the shape extended this batch or opened another one.
    m.count = commands.empty() ? 0 : commands.back().count;
    return m;
}

// The call between MarkShape and this made at most one batch start (fills and strokes of solid
// paint inside the guard square make one, before their first vertex) and no flush: its vertices
// and indices are kept. Anything else is not kept.
void Context::KeepShape(const ShapeMark& m) {
    const size_t v1 = vertices.size(), i1 = indices.size();
    // Fewer vertices or indices than at the mark mean that a flush emptied the arrays in between.
    if (v1 < m.vertices || i1 < m.indices) return;
    const size_t added = i1 - m.indices;
    if (v1 == m.vertices) {
        // A shape that draws nothing is kept as an empty entry, so that the next time ReplayShape
        // returns at once.
        if (added == 0 && commands.size() == m.commands) shapeCache.KeepShape(nullptr, 0, nullptr, 0, 0);
        return;
    }
    if (commands.empty()) return;
    const uint32_t count = commands.back().count;
    // If 12 indices were added to a batch of 30, it must now hold 42. A fresh batch must hold
    // exactly the 12 and start at the first of them.
    const bool same = commands.size() == m.commands && count == m.count + added;
    const bool fresh = (commands.size() == m.commands || commands.size() == m.commands + 1) && count == added &&
                       commands.back().first == m.indices;
    if (!same && !fresh) return;
    shapeCache.KeepShape(vertices.data() + m.vertices, v1 - m.vertices, indices.data() + m.indices, added,
                         static_cast<uint32_t>(m.vertices));
}

void Context::ReplayShape(const ShapeCache::Entry& e) {
    if (e.vertices == 0) return;
    const uint32_t base = BeginBatch(compositeMode, -1, false);
    shapeCache.ReplayShape(e, vertices, indices, base);
    commands.back().count += e.indices;
    batchKinds |= 1u << kVertexSolid;
    // The copied vertices have to be counted too: if this count differs from the pending vertices,
    // the flush falls back to the program for every kind.
    batchKindVertices += e.vertices;
}

// The caller must have written a key that covers whatever draw depends on, as a hit returns the
// old vertices without calling draw.
template <class Draw>
void Context::DrawKept(const Draw& draw) {
    bool keep = false;
    if (const ShapeCache::Entry* e = shapeCache.Find(keep)) {
        ReplayShape(*e);
        return;
    }
    if (!keep || vertices.size() > kMaxPendingVertices) {
        draw();
        return;
    }
    const ShapeMark mark = MarkShape();
    draw();
    KeepShape(mark);
}

void Context::FillKept(const std::vector<Point>& points) {
    if (!keepShapes || fillStyle.kind != Paint::kSolid || points.size() < ShapeCache::kMinKeyPoints ||
        points.size() > ShapeCache::kMaxKeyPoints || clipPolygon.size() > ShapeCache::kMaxKeyPoints ||
        shapeCache.Skip()) {
        FillPolygon(points, fillStyle, 1);
        return;
    }
    // A solid paint's vertices depend on nothing of it but the colour it resolves to.
    const ResolvedPaint R = ResolvePaint(fillStyle, 1);
    // The first letter keeps fills, strokes and rounded rectangles apart, so one kind never reads
    // another's data.
    shapeCache.Start('F');
    shapeCache.Add(compositeMode);
    shapeCache.Add(R.color);
    // Fills are cut by the clip, so its points belong to the key. Strokes are not clipped and
    // leave them out.
    shapeCache.AddPoints(clipPolygon);
    shapeCache.AddPoints(points);
    DrawKept([&] { FillPolygon(points, fillStyle, 1); });
}

void Context::StrokeKept(const std::vector<Point>& points, bool closed, double width) {
    // Outside the guard square a stroke is cut into pieces, each a batch of its own.
    const bool round = lineCap == kRoundCap || lineJoin == kRoundJoin;
    if (!keepShapes || strokeStyle.kind != Paint::kSolid || (points.size() < ShapeCache::kMinKeyPoints && !round) ||
        points.size() > ShapeCache::kMaxKeyPoints || !InsideGuard(points) || shapeCache.Skip()) {
        StrokeGeometry(points, closed, width, strokeStyle, lineCap);
        return;
    }
    // Strokes thinner than a pixel are drawn fainter: a width of 0.25 resolves the colour at a
    // quarter of its alpha.
    const ResolvedPaint R = ResolvePaint(strokeStyle, std::min(width, 1.0));
    shapeCache.Start('S');
    shapeCache.Add(compositeMode);
    shapeCache.Add(R.color);
    shapeCache.Add(width);
    shapeCache.Add(miterLimit);
    shapeCache.Add(lineCap);
    shapeCache.Add(lineJoin);
    shapeCache.Add(closed);
    shapeCache.AddPoints(points);
    DrawKept([&] { StrokeGeometry(points, closed, width, strokeStyle, lineCap); });
}

void Context::RoundRect(double x, double y, double width, double height, double* radii) {
    // Square corners are four points, quicker made than looked up.
    if (!keepShapes || !(radii[0] > 0 || radii[1] > 0 || radii[2] > 0 || radii[3] > 0)) {
        RoundRectPoints(x, y, width, height, radii);
        return;
    }
    shapeCache.Start('R');
    const double in[4] = {x, y, width, height};
    shapeCache.Add(in);
    shapeCache.Add(radii, 4 * sizeof(double));
    // The same rectangle under another transform or tolerance is a different shape with an entry
    // of its own.
    shapeCache.Add(transform);
    shapeCache.Add(tolerance);
    bool keep = false;
    if (const ShapeCache::Entry* e = shapeCache.Find(keep)) {
        double numbers[8];
        // Through NewSubpath, so the two arrays come from the pool BeginPath gives them back to.
        Subpath& s = NewSubpath();
        shapeCache.ReadPoints(*e, numbers, s.points);
        // The radii are an output as well: a hit hands back the values that RoundRectPoints left
        // in the array when the shape was stored.
        std::copy(numbers, numbers + 4, radii);
        s.closed = true;
        s.startX = numbers[4], s.startY = numbers[5];
        s.currentX = numbers[6], s.currentY = numbers[7];
        // Copied before the next NewSubpath, which may move the subpaths and leave s dangling. The
        // outline is never empty, since an empty one is not stored.
        const Point first = s.points.front();
        Subpath& next = NewSubpath();
        next.points.push_back(first);
        next.startX = next.currentX = numbers[4];
        next.startY = next.currentY = numbers[5];
        return;
    }
    const size_t before = subpaths.size();
    RoundRectPoints(x, y, width, height, radii);
    // MoveTo to ClosePath: the outline and the closed path's next subpath.
    if (!keep || subpaths.size() != before + 2 || !subpaths[before].closed || subpaths[before].points.empty() ||
        subpaths[before].points.size() > ShapeCache::kMaxKeyPoints)
        return;
    const Subpath& s = subpaths[before];
    // The order must match the reading above: radii, start, then current point. The radii are
    // taken after RoundRectPoints has run.
    const double numbers[8] = {radii[0], radii[1], radii[2], radii[3], s.startX, s.startY, s.currentX, s.currentY};
    shapeCache.KeepPoints(numbers, s.points);
}

}  // namespace Vorn::Canvas2D
