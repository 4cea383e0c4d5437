#include "Engine/Platform/DrawCache.h"

#include "Engine/Platform/Cpu.h"
#include "Engine/Platform/SeenKeys.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORN_DRAW_CACHE_WIDE 1
#endif

namespace Vorn::DrawCache {

namespace {

// Far more than a menu frame draws; past it everything is dropped and kept afresh.
constexpr size_t kMaxEntries = 4096;
constexpr size_t kMaxVertices = size_t(1) << 20;
// No single reservation of a kept call comes near this many vertices, so below 65536 minus this
// no reservation of the call itself would have moved to a new vertex offset either.
constexpr unsigned int kIndexRoom = 8192;
constexpr size_t kStateWords = 24;
using State = std::array<uint32_t, kStateWords>;

struct Entry {
    uint32_t keyAt = 0, keySize = 0;  // its key, in the table's key bytes
    int32_t next = -1;                // the entry looked up after it the last time
    // Its vertices and indices (from the call's first vertex), in the table's arrays: kept in the
    // order they were drawn, so a frame replays them reading straight on.
    uint32_t vertexAt = 0, vertexCount = 0, indexAt = 0, indexCount = 0;
    // A moved call's parts (each moved by its own anchors): the anchors' places when it was
    // kept, x then y, and how near its vertices come to a power of two, worked out when it first
    // moves. Held apart, so that entries replayed where they were kept stay small.
    struct Moved {
        // One axis of a part's vertices: their lowest and highest place, and in magnitudes the
        // least distance of one up to a power of two (at or above it) and down to one.
        struct Reach {
            bool empty = true;
            double lo = 0, hi = 0, up = 0, down = 0;
        };
        // Per axis and way (down, up): the farthest move found exact, and the largest biased
        // exponent its values had; and the nearest found too far (a value crossed a power of
        // two). The checks only grow stricter with the distance, so a nearer move the same way,
        // whose last places divide it as finely, is exact too, and a farther one is not.
        struct Exact {
            float by = 0;
            uint32_t need = 0;
            float tooFar = HUGE_VALF;
        };
        struct Part {
            int nx = 0, ny = 0, vertices = 0;
            float origin[2 * Anchors::kMax]{};
            // The anchors' reach below and above each place as kept (x then y), which the
            // remembered moves were found with.
            float below[2 * Anchors::kMax]{}, above[2 * Anchors::kMax]{};
            Reach xs, ys;
            Exact exact[2][2];
        };
        int parts = 0;
        bool reached = false;
        Part part[2];
    };
    int32_t moved = -1;  // in the table's moved parts
    // A moved entry's per-place entry found after it the last time (a place it cannot move to).
    int32_t placed = -1;
    // Its anchors' places, x then y part by part, beside it: most replays are where it was kept.
    int places = 0;
    float place[4 * Anchors::kMax]{};
};

bool SameBytes(const char* a, const char* b, size_t n) {
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
    }
    for (; n; ++a, ++b, --n)
        if (*a != *b) return false;
    return true;
}

// Open addressing over a power-of-two table twice the entries it may hold.
struct Table {
    std::vector<Entry> entries;
    std::vector<char> keys;  // the entries' keys one after another, dropped with them
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    std::vector<Entry::Moved> moved;
    // Kept index runs by the hash of their bytes: shapes alike in their triangles (labels of as
    // many letters, fills of as many points) share one copy.
    std::unordered_multimap<uint64_t, std::pair<uint32_t, uint32_t>> runs;
    std::vector<int32_t> slots = std::vector<int32_t>(2 * kMaxEntries, -1);
    std::vector<uint64_t> hashes = std::vector<uint64_t>(2 * kMaxEntries, 0);
    // The list states seen, so that a key carries a small number instead of the state itself.
    std::vector<State> states;
    SeenKeys seen{kMaxEntries};  // keys met once and not kept yet
    uint32_t generation = 0;  // counts the clearings, which renumber the states
    uint32_t last = 0;        // the state met last
    // A frame asks for its entries in the order of the frame before: the one that followed the
    // entry found last is tried before any hashing.
    int32_t found = -1, expected = -1;

    bool Holds(const Entry& e, std::string_view key) const {
        return e.keySize == key.size() && SameBytes(keys.data() + e.keyAt, key.data(), key.size());
    }
    size_t Slot(std::string_view key, uint64_t hash) const {
        for (size_t i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1))
            if (slots[i] < 0 || (hashes[i] == hash && Holds(entries[size_t(slots[i])], key))) return i;
    }
    // The entry kept under the key, or -1 (and then its hash).
    int Find(std::string_view key, uint64_t& hash) {
        int at = -1;
        if (expected >= 0 && Holds(entries[size_t(expected)], key)) {
            at = expected;
        } else {
            hash = HashBytes(key.data(), key.size());
            at = slots[Slot(key, hash)];
            if (at < 0) return -1;
        }
        if (found >= 0) entries[size_t(found)].next = at;
        found = at;
        expected = entries[size_t(at)].next;
        return at;
    }
    // The per-place entry of a moved call that cannot move here, asked for right after the moved
    // entry: the one found after it the last time is tried before hashing. The chain stays on the
    // moved entry, so the call after this one is still expected where it was.
    int FindPlaced(std::string_view key, uint64_t& hash) {
        Entry* base = found >= 0 ? &entries[size_t(found)] : nullptr;
        if (base && base->placed >= 0 && Holds(entries[size_t(base->placed)], key)) return base->placed;
        hash = HashBytes(key.data(), key.size());
        const int at = slots[Slot(key, hash)];
        if (at >= 0 && base) base->placed = at;
        return at;
    }
    void Clear() {
        entries.clear();
        keys.clear();
        vertices.clear();
        indices.clear();
        moved.clear();
        runs.clear();
        found = expected = -1;
        std::fill(slots.begin(), slots.end(), -1);
        states.clear();
        seen.Forget();
        ++generation;
    }
};

Table& Entries() {
    // Room for the kept vertices reserved once (the pages come as they are used), so that no
    // frame waits on the arrays being copied as they grow.
    static Table table = [] {
        Table t;
        t.vertices.reserve(kMaxVertices);
        t.indices.reserve(3 * kMaxVertices);
        return t;
    }();
    return table;
}

// What of the list and its shared data the drawing functions read besides their arguments, word
// by word.
template <class Add>
void StateWords(const ImDrawList* list, Add&& add) {
    const auto addFloat = [&](float v) { add(std::bit_cast<uint32_t>(v)); };
    const auto addPointer = [&](const void* p) {
        const uint64_t v = reinterpret_cast<uintptr_t>(p);
        add(uint32_t(v));
        add(uint32_t(v >> 32));
    };
    const ImDrawListSharedData* data = list->_Data;
    const ImVec4& clip = list->_CmdHeader.ClipRect;
    const ImVec4 stack = list->_ClipRectStack.Size ? list->_ClipRectStack.back() : clip;
    add(uint32_t(list->Flags));
    addFloat(list->_FringeScale);
    for (float v : {clip.x, clip.y, clip.z, clip.w, stack.x, stack.y, stack.z, stack.w}) addFloat(v);
    addPointer(reinterpret_cast<const void*>(list->_CmdHeader.TextureId));
    addPointer(data);
    if (data) {
        addFloat(data->TexUvWhitePixel.x);
        addFloat(data->TexUvWhitePixel.y);
        addFloat(data->CircleSegmentMaxError);
        addPointer(data->Font);
        addFloat(data->FontSize);
        addPointer(data->TexUvLines);
        const ImFontAtlas* atlas = data->Font ? data->Font->ContainerAtlas : nullptr;
        addPointer(atlas ? reinterpret_cast<const void*>(atlas->TexID) : nullptr);
    }
}

State StateOf(const ImDrawList* list) {
    State w{};
    size_t n = 0;
    StateWords(list, [&](uint32_t v) { w[n++] = v; });
    return w;
}

// Compared as they are read, two words at a time where StateWords takes them from one field (a
// state just written and read back whole would wait on the stores).
bool SameState(const State& state, const ImDrawList* list) {
    const auto kept = [&state](size_t k) {
        uint64_t v;
        std::memcpy(&v, state.data() + k, sizeof v);
        return v;
    };
    const auto at = [](const void* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto pointer = [](const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); };
    static_assert(sizeof(ImVec4) == 16 && sizeof(ImVec2) == 8 && sizeof(void*) == 8);
    const ImDrawListSharedData* data = list->_Data;
    const ImVec4& clip = list->_CmdHeader.ClipRect;
    const ImVec4& stack = list->_ClipRectStack.Size ? list->_ClipRectStack.back() : clip;
    uint64_t differ = kept(0) ^ (uint64_t(uint32_t(list->Flags)) | uint64_t(std::bit_cast<uint32_t>(list->_FringeScale)) << 32);
    differ |= kept(2) ^ at(&clip.x);
    differ |= kept(4) ^ at(&clip.z);
    differ |= kept(6) ^ at(&stack.x);
    differ |= kept(8) ^ at(&stack.z);
    differ |= kept(10) ^ pointer(reinterpret_cast<const void*>(list->_CmdHeader.TextureId));
    differ |= kept(12) ^ pointer(data);
    if (data) {
        const ImFontAtlas* atlas = data->Font ? data->Font->ContainerAtlas : nullptr;
        differ |= kept(14) ^ at(&data->TexUvWhitePixel.x);
        differ |= state[16] ^ std::bit_cast<uint32_t>(data->CircleSegmentMaxError);
        differ |= kept(17) ^ pointer(data->Font);
        differ |= state[19] ^ std::bit_cast<uint32_t>(data->FontSize);
        differ |= kept(20) ^ pointer(data->TexUvLines);
        differ |= kept(22) ^ pointer(atlas ? reinterpret_cast<const void*>(atlas->TexID) : nullptr);
    }
    return differ == 0;
}

// The state's number among those seen (everything is dropped when there are too many).
[[gnu::always_inline]] inline uint32_t StateNumber(Table& t, const ImDrawList* list) {
    // Calls in a row mostly share their list's state.
    if (t.last < t.states.size() && SameState(t.states[t.last], list)) return t.last;
    const State state = StateOf(list);
    const auto same = [&state](const State& other) {
        uint32_t differ = 0;
        for (size_t k = 0; k < kStateWords; ++k) differ |= state[k] ^ other[k];
        return differ == 0;
    };
    for (size_t i = t.states.size(); i-- > 0;)
        if (same(t.states[i])) return t.last = uint32_t(i);
    if (t.states.size() >= 256) t.Clear();
    t.states.push_back(state);
    return t.last = uint32_t(t.states.size() - 1);
}

#if defined(VORN_DRAW_CACHE_WIDE)
bool wide = Vorn::Cpu::HasAvx2();

// AddBase's first whole sixteens, where the processor has AVX2: how many it did.
__attribute__((target("avx2"))) int AddBaseWide(ImDrawIdx* out, const ImDrawIdx* from, int n, unsigned int base) {
    const __m256i b = _mm256_set1_epi16(static_cast<short>(base));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_add_epi16(v, b));
    }
    return i;
}
#endif

// out[i] = from[i] + base, eight (or sixteen) 16-bit indices at a time where they are 16 bits.
void AddBase(ImDrawIdx* out, const ImDrawIdx* from, int n, unsigned int base) {
    int i = 0;
#if defined(VORN_DRAW_CACHE_WIDE)
    if constexpr (sizeof(ImDrawIdx) == 2)
        if (wide && n >= 16) i = AddBaseWide(out, from, n, base);
#endif
#if defined(__SSE2__)
    if constexpr (sizeof(ImDrawIdx) == 2) {
        const __m128i b = _mm_set1_epi16(static_cast<short>(base));
        for (; i + 8 <= n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi16(v, b));
        }
    }
#endif
    for (; i < n; ++i) out[i] = ImDrawIdx(base + from[i]);
}

}  // namespace

namespace {

// Replay's second half, for a key that holds the list's state: placed says the key is a moved
// call's per-place fallback.
Found ReplayKey(Table& t, ImDrawList* list, Key& key, bool placed) {
    if (key.Full()) return Found::Run;
    uint64_t hash = 0;
    const int found = placed ? t.FindPlaced(key.Bytes(), hash) : t.Find(key.Bytes(), hash);
    if (found < 0) return t.seen.Seen(hash) ? Found::Keep : Found::Run;
    const Entry& e = t.entries[size_t(found)];
    if (e.moved >= 0) return Found::Run;
    const int vertices = int(e.vertexCount), indices = int(e.indexCount);
    if (sizeof(ImDrawIdx) == 2 && list->_VtxCurrentIdx + unsigned(vertices) + kIndexRoom >= (1u << 16)) return Found::Run;
    if (vertices == 0) return Found::Replayed;
    list->PrimReserve(indices, vertices);
    std::memcpy(list->_VtxWritePtr, t.vertices.data() + e.vertexAt, size_t(vertices) * sizeof(ImDrawVert));
    AddBase(list->_IdxWritePtr, t.indices.data() + e.indexAt, indices, list->_VtxCurrentIdx);
    list->_VtxWritePtr += vertices;
    list->_IdxWritePtr += indices;
    list->_VtxCurrentIdx += unsigned(vertices);
    return Found::Replayed;
}

}  // namespace

Found Replay(ImDrawList* list, Key& key) {
    if (!list || list->CmdBuffer.Size == 0 || list->_Path.Size != 0) return Found::Run;
    Table& t = Entries();
    key.Add(StateNumber(t, list));
    return ReplayKey(t, list, key, false);
}

Found ReplayPlaced(ImDrawList* list, Key& key) {
    if (!list || list->CmdBuffer.Size == 0 || list->_Path.Size != 0) return Found::Run;
    return ReplayKey(Entries(), list, key, true);
}

Mark Begin(const ImDrawList* list) {
    Mark m;
    if (!list || list->CmdBuffer.Size == 0 || list->_Path.Size != 0) return m;
    m.usable = true;
    m.vertices = list->VtxBuffer.Size;
    m.indices = list->IdxBuffer.Size;
    m.commands = list->CmdBuffer.Size;
    m.current = list->_VtxCurrentIdx;
    m.elements = list->CmdBuffer.back().ElemCount;
    m.header = list->_CmdHeader;
    m.generation = Entries().generation;
    return m;
}

namespace {

// What the call appended since the mark, put at the end of the table's arrays (taken back with
// Drop unless it is stored), or false when it may not be kept.
bool Capture(const ImDrawList* list, const Key& key, const Mark& mark, Entry& e) {
    if (!mark.usable || key.Full() || list->CmdBuffer.Size != mark.commands || list->_Path.Size != 0) return false;
    if (std::memcmp(&list->_CmdHeader, &mark.header, sizeof(ImDrawCmdHeader)) != 0) return false;
    const int vertices = list->VtxBuffer.Size - mark.vertices, indices = list->IdxBuffer.Size - mark.indices;
    if (vertices < 0 || indices < 0 || list->_VtxCurrentIdx - mark.current != unsigned(vertices) ||
        list->CmdBuffer.back().ElemCount - mark.elements != unsigned(indices))
        return false;
    Table& t = Entries();
    if (t.generation != mark.generation) return false;  // the call's own drawing cleared the table
    if (t.vertices.size() + size_t(vertices) > kMaxVertices || t.indices.size() + size_t(indices) > 3 * kMaxVertices) {
        t.Clear();  // this key's state number is gone with the states: kept next time
        return false;
    }
    for (int i = 0; i < indices; ++i) {
        const unsigned int index = list->IdxBuffer.Data[mark.indices + i];
        if (index < mark.current || index - mark.current >= unsigned(vertices)) return false;
    }
    e.vertexAt = uint32_t(t.vertices.size());
    e.vertexCount = uint32_t(vertices);
    e.indexAt = uint32_t(t.indices.size());
    e.indexCount = uint32_t(indices);
    t.vertices.insert(t.vertices.end(), list->VtxBuffer.Data + mark.vertices, list->VtxBuffer.Data + list->VtxBuffer.Size);
    t.indices.resize(t.indices.size() + size_t(indices));
    ImDrawIdx* to = t.indices.data() + e.indexAt;
    for (int i = 0; i < indices; ++i) to[i] = ImDrawIdx(list->IdxBuffer.Data[mark.indices + i] - mark.current);
    return true;
}

// Takes back what Capture put at the end of the arrays for an entry that is not stored.
void Drop(const Entry& e) {
    Table& t = Entries();
    if (t.vertices.size() == size_t(e.vertexAt) + e.vertexCount) t.vertices.resize(e.vertexAt);
    if (t.indices.size() == size_t(e.indexAt) + e.indexCount) t.indices.resize(e.indexAt);
}

// The entry's indices, just put at the end of the arrays, given up for a copy of the same run
// kept before: a frame then reads the few runs its shapes share, not one for each.
void ShareIndices(Table& t, Entry& e) {
    if (e.indexCount == 0 || size_t(e.indexAt) + e.indexCount != t.indices.size()) return;
    const ImDrawIdx* run = t.indices.data() + e.indexAt;
    const size_t bytes = size_t(e.indexCount) * sizeof(ImDrawIdx);
    const uint64_t hash = HashBytes(reinterpret_cast<const char*>(run), bytes);
    const auto [first, last] = t.runs.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const auto [at, count] = it->second;
        if (count == e.indexCount && std::memcmp(t.indices.data() + at, run, bytes) == 0) {
            t.indices.resize(e.indexAt);
            e.indexAt = at;
            return;
        }
    }
    t.runs.emplace(hash, std::pair(e.indexAt, e.indexCount));
}

void Store(const Key& key, const Mark& mark, Entry&& e) {
    Table& t = Entries();
    if (t.generation != mark.generation) return;  // cleared since: nothing of it is left
    if (t.entries.size() >= kMaxEntries) {
        t.Clear();  // this key's state number is gone with the states: kept next time
        return;
    }
    ShareIndices(t, e);
    const uint64_t hash = HashBytes(key.Bytes().data(), key.Bytes().size());
    const size_t slot = t.Slot(key.Bytes(), hash);
    if (t.slots[slot] >= 0) {
        Entry& kept = t.entries[size_t(t.slots[slot])];
        e.keyAt = kept.keyAt;
        e.keySize = kept.keySize;
        e.next = kept.next;
        kept = std::move(e);
        return;
    }
    e.keyAt = uint32_t(t.keys.size());
    e.keySize = uint32_t(key.Bytes().size());
    t.keys.insert(t.keys.end(), key.Bytes().begin(), key.Bytes().end());
    t.slots[slot] = int32_t(t.entries.size());
    t.hashes[slot] = hash;
    t.entries.push_back(std::move(e));
}

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// Sign and biased exponent of the anchor farthest from 0, and its last mantissa bit: two places
// of one class differ by a whole even number of that exponent's last places.
uint32_t PlaceClass(const Anchors::Anchor* a, int n) {
    uint32_t far = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t b = Bits(a[i].at);
        if ((b & 0x7FFFFFFFu) >= (far & 0x7FFFFFFFu)) far = b;
    }
    return ((far >> 23) << 1 | (far & 1u)) & 0xFFFu;
}

constexpr float kCell = 8;
// floor(at / kCell), by truncating and stepping down below 0: std::floor without SSE4.1 costs a
// tenth of a replay.
uint32_t Cell(float at) {
    if (!(std::fabs(at) < 1e5f)) return 0xFFFFu;
    const float q = at / kCell;
    const int32_t whole = int32_t(q);
    return uint32_t(whole - (float(whole) > q ? 1 : 0)) & 0xFFFFu;
}

// One axis of a move: by how much, and the largest biased exponent whose last place, doubled,
// divides it.
struct Move {
    float by = 0;
    uint32_t maxExponent = 0;
};

// The largest biased exponent whose last place, doubled, divides a move by `by` (not 0), or 0.
[[gnu::always_inline]] inline uint32_t MaxExponent(float by) {
    const uint32_t b = Bits(by), exponent = (b >> 23) & 0xFFu;
    if (exponent == 0 || exponent == 0xFFu) return 0;
    // by = odd * 2^low; a value of biased exponent E has its last place at 2^(E - 150).
    const int low = int(exponent) - 150 + std::countr_zero((b & 0x7FFFFFu) | 0x800000u);
    const int maxExponent = std::min(low + 149, 127 + 20);  // far places: no room for the margins
    return maxExponent < 1 ? 0 : uint32_t(maxExponent);
}

// The anchors moved from `from` by one exact amount, and every value derived from each kept its
// binade at both places.
// need: the largest biased exponent among the values checked; far: refused for a value that
// leaves its binade, as it would be for any farther move the same way.
[[gnu::always_inline]] inline bool AxisMove(const Anchors::Anchor* a, int n, const float* from, Move& move, uint32_t& need,
                                            bool& far) {
    const float by = a[0].at - from[0];
    move.by = by;
    if (by == 0.0f) {
        for (int i = 0; i < n; ++i)
            if (Bits(a[i].at) != Bits(from[i])) return false;
        return true;
    }
    move.maxExponent = MaxExponent(by);
    if (move.maxExponent == 0) return false;
    for (int i = 0; i < n; ++i) {
        if (from[i] + by != a[i].at) return false;
        const float lo = std::min(from[i], a[i].at) - a[i].below - 1.0f, hi = std::max(from[i], a[i].at) + a[i].above + 1.0f;
        const uint32_t bl = Bits(lo), bh = Bits(hi), e = (bl >> 23) & 0xFFu;
        if (((bl ^ bh) >> 23) != 0 || e == 0) return far = true, false;
        if (e > move.maxExponent) return false;
        need = std::max(need, e);
    }
    return true;
}

// The reach of n kept vertices along one axis (y, or else x).
Entry::Moved::Reach ReachOf(const ImDrawVert* v, int n, bool y) {
    Entry::Moved::Reach r;
    if (n <= 0) return r;
    r.empty = false;
    r.lo = r.hi = y ? v[0].pos.y : v[0].pos.x;
    for (int i = 1; i < n; ++i) {
        const double at = y ? v[i].pos.y : v[i].pos.x;
        r.lo = std::min(r.lo, at);
        r.hi = std::max(r.hi, at);
    }
    if (r.lo <= 0 && r.hi >= 0) return r;  // never moved
    r.up = r.down = HUGE_VAL;
    for (int i = 0; i < n; ++i) {
        const double m = std::fabs(double(y ? v[i].pos.y : v[i].pos.x));
        int e = 0;
        const double f = std::frexp(m, &e);  // m = f * 2^e, f in [0.5, 1)
        const double below = std::ldexp(1.0, e - 1);
        r.up = std::min(r.up, f == 0.5 ? 0.0 : std::ldexp(1.0, e) - m);
        r.down = std::min(r.down, m - below);
    }
    return r;
}

// No vertex of the reach crosses a power of two (or lands on one) when moved by `move`, and each
// keeps its sign and stays in a binade whose doubled last place divides the move.
[[gnu::always_inline]] inline bool VerticesMove(const Entry::Moved::Reach& at, const Move& move, uint32_t& need, bool& far) {
    if (move.by == 0.0f) return true;
    if (at.empty) return true;
    const double by = move.by, lo = at.lo, hi = at.hi;
    if (lo <= 0 && hi >= 0) return false;
    const bool negative = hi < 0;
    // In magnitudes: from `low` to `high`, moved by `d`.
    const double low = negative ? -hi : lo, high = negative ? -lo : hi, d = negative ? -by : by;
    const double bottom = low - std::fabs(d), top = high + std::fabs(d);
    if (!(bottom > 0x1p-120)) return far = true, false;
    // As frexp gives them (x = f * 2^e, f in [0.5, 1)) for these positive normal values.
    const auto exponent = [](double x) { return int((std::bit_cast<uint64_t>(x) >> 52) & 0x7FFu) - 1022; };
    const int e0 = exponent(bottom), e1 = exponent(top);  // top < 2^e1
    if (e1 - e0 > 8) return far = true, false;
    if (e1 + 126 > int(move.maxExponent)) return false;
    need = std::max(need, uint32_t(e1 + 126));
    // A value lands on or crosses a power of two when its magnitude is within d of one, on the
    // side it moves to.
    far = !(d > 0 ? d < at.up : -d < at.down);
    return !far;
}

// One axis of a kept part moved to the anchors: AxisMove and VerticesMove, or what they gave for
// a move the same way (with reaches as kept): a nearer one than they passed passes, a farther one
// than they found too far fails.
[[gnu::always_inline]] inline bool PartAxisMoves(const Anchors::Anchor* a, int n, const float* from, const float* below,
                                                 const float* above, const Entry::Moved::Reach& reach,
                                                 Entry::Moved::Exact* exact, Move& move) {
    const float by = a[0].at - from[0];
    bool asKept = true;
    for (int i = 0; i < n; ++i)
        asKept = asKept && Bits(a[i].below) == Bits(below[i]) && Bits(a[i].above) == Bits(above[i]);
    Entry::Moved::Exact& way = exact[by > 0.0f];
    const float distance = std::fabs(by);
    if (asKept && by != 0.0f && distance <= way.by) {
        move.by = by;
        move.maxExponent = MaxExponent(by);
        if (move.maxExponent >= way.need) {
            for (int i = 0; i < n; ++i)
                if (from[i] + by != a[i].at) return false;
            return true;
        }
    }
    if (asKept && by != 0.0f && distance >= way.tooFar) return false;
    uint32_t need = 0;
    bool far = false;
    if (!AxisMove(a, n, from, move, need, far) || !VerticesMove(reach, move, need, far)) {
        if (far && asKept && by != 0.0f) way.tooFar = std::min(way.tooFar, distance);
        return false;
    }
    if (asKept && by != 0.0f && distance > way.by) way.by = distance, way.need = need;
    return true;
}

#if defined(VORN_DRAW_CACHE_WIDE)
// Of eight floats from the `block`-th of five in eight vertices, the lanes that are places (x or
// y), as a blend's bits.
constexpr int PlaceLanes(int block) {
    int bits = 0;
    for (int j = 0; j < 8; ++j)
        if ((8 * block + j) % 5 < 2) bits |= 1 << j;
    return bits;
}

// MoveVertices's first whole eights, where the processor has AVX2: how many it did.
__attribute__((target("avx2"))) int MoveVerticesWide(ImDrawVert* out, const ImDrawVert* in, int n, float dx, float dy) {
    // Built from the two values, not from a table on the stack: a wide load of narrow stores
    // just made waits for them.
    const __m256 add[5] = {_mm256_setr_ps(dx, dy, 0, 0, 0, dx, dy, 0), _mm256_setr_ps(0, 0, dx, dy, 0, 0, 0, dx),
                           _mm256_setr_ps(dy, 0, 0, 0, dx, dy, 0, 0), _mm256_setr_ps(0, dx, dy, 0, 0, 0, dx, dy),
                           _mm256_setr_ps(0, 0, 0, dx, dy, 0, 0, 0)};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const float* from = reinterpret_cast<const float*>(in + i);
        float* to = reinterpret_cast<float*>(out + i);
        const __m256 v0 = _mm256_loadu_ps(from), v1 = _mm256_loadu_ps(from + 8), v2 = _mm256_loadu_ps(from + 16),
                     v3 = _mm256_loadu_ps(from + 24), v4 = _mm256_loadu_ps(from + 32);
        _mm256_storeu_ps(to, _mm256_blend_ps(v0, _mm256_add_ps(v0, add[0]), PlaceLanes(0)));
        _mm256_storeu_ps(to + 8, _mm256_blend_ps(v1, _mm256_add_ps(v1, add[1]), PlaceLanes(1)));
        _mm256_storeu_ps(to + 16, _mm256_blend_ps(v2, _mm256_add_ps(v2, add[2]), PlaceLanes(2)));
        _mm256_storeu_ps(to + 24, _mm256_blend_ps(v3, _mm256_add_ps(v3, add[3]), PlaceLanes(3)));
        _mm256_storeu_ps(to + 32, _mm256_blend_ps(v4, _mm256_add_ps(v4, add[4]), PlaceLanes(4)));
    }
    return i;
}
#endif

// The kept vertices with their places moved: four (or eight) at a time as five vectors of
// floats, the places picked out by masks, so uv and colour keep their bits.
void MoveVertices(ImDrawVert* out, const ImDrawVert* in, int n, float dx, float dy) {
    static_assert(sizeof(ImDrawVert) == 20 && offsetof(ImDrawVert, pos) == 0, "a vertex is two places, uv and a colour");
    int i = 0;
#if defined(VORN_DRAW_CACHE_WIDE)
    if (wide && n >= 8) i = MoveVerticesWide(out, in, n, dx, dy);
#endif
#if defined(__SSE2__)
    // Four vertices are twenty floats: x y u v | c x y u | v c x y | u v c x | y u v c.
    const __m128 a0 = _mm_set_ps(0, 0, dy, dx), a1 = _mm_set_ps(0, dy, dx, 0), a2 = _mm_set_ps(dy, dx, 0, 0),
                 a3 = _mm_set_ps(dx, 0, 0, 0), a4 = _mm_set_ps(0, 0, 0, dy);
    const auto mask = [](int a, int b, int c, int d) { return _mm_castsi128_ps(_mm_set_epi32(d, c, b, a)); };
    const __m128 m0 = mask(-1, -1, 0, 0), m1 = mask(0, -1, -1, 0), m2 = mask(0, 0, -1, -1), m3 = mask(0, 0, 0, -1),
                 m4 = mask(-1, 0, 0, 0);
    const auto step = [](float* to, const float* from, __m128 add, __m128 mask) {
        const __m128 v = _mm_loadu_ps(from);
        _mm_storeu_ps(to, _mm_or_ps(_mm_andnot_ps(mask, v), _mm_and_ps(mask, _mm_add_ps(v, add))));
    };
    for (; i + 4 <= n; i += 4) {
        const float* from = reinterpret_cast<const float*>(in + i);
        float* to = reinterpret_cast<float*>(out + i);
        step(to, from, a0, m0);
        step(to + 4, from + 4, a1, m1);
        step(to + 8, from + 8, a2, m2);
        step(to + 12, from + 12, a3, m3);
        step(to + 16, from + 16, a4, m4);
    }
#endif
    for (; i < n; ++i) {
        out[i] = in[i];
        out[i].pos.x = in[i].pos.x + dx;
        out[i].pos.y = in[i].pos.y + dy;
    }
}

}  // namespace

void Keep(const ImDrawList* list, Key& key, const Mark& mark) {
    Entry e;
    if (Capture(list, key, mark, e)) Store(key, mark, std::move(e));
}

Found ReplayMoved(ImDrawList* list, Key& key, const Anchors* parts, int count) {
    if (!list || list->CmdBuffer.Size == 0 || list->_Path.Size != 0 || count < 1 || count > 2) return Found::Run;
    for (int p = 0; p < count; ++p)
        if (parts[p].full || parts[p].nx == 0 || parts[p].ny == 0) return Found::Run;
    Table& t = Entries();
    key.Add(StateNumber(t, list));
    for (int p = 0; p < count; ++p) {
        const Anchors& a = parts[p];
        key.Add(uint32_t(a.nx | a.ny << 4) | PlaceClass(a.x, a.nx) << 8 | PlaceClass(a.y, a.ny) << 20);
    }
    // And the cell of the place, so that shapes alike across a screen are kept each at its own.
    key.Add(Cell(parts[0].x[0].at) | Cell(parts[0].y[0].at) << 16);
    if (key.Full()) return Found::Run;
    uint64_t hash = 0;
    const int found = t.Find(key.Bytes(), hash);
    if (found < 0) return t.seen.Seen(hash) ? Found::Keep : Found::Run;
    Entry& e = t.entries[size_t(found)];
    // Where a move would not be exact the entry stays for its place, and this place is looked up
    // as itself.
    if (e.moved < 0) return Found::Elsewhere;
    bool same = true;  // mostly the entry's own place: a plain copy
    int n = 0;
    for (int p = 0; p < count && same; ++p) {
        const Anchors& a = parts[p];
        for (int i = 0; i < a.nx && same; ++i) same = n < e.places && Bits(a.x[i].at) == Bits(e.place[n++]);
        for (int i = 0; i < a.ny && same; ++i) same = n < e.places && Bits(a.y[i].at) == Bits(e.place[n++]);
    }
    same = same && n == e.places;
    Entry::Moved& m = t.moved[size_t(e.moved)];
    const ImDrawVert* kept = t.vertices.data() + e.vertexAt;
    if (!same && m.parts != count) return Found::Elsewhere;
    Move x[2], y[2];
    if (!same && !m.reached) {
        int from = 0;
        for (int p = 0; p < m.parts; ++p) {
            Entry::Moved::Part& part = m.part[p];
            part.xs = ReachOf(kept + from, part.vertices, false);
            part.ys = ReachOf(kept + from, part.vertices, true);
            from += part.vertices;
        }
        m.reached = true;
    }
    for (int p = 0; p < count && !same; ++p) {
        const Anchors& a = parts[p];
        Entry::Moved::Part& kept = m.part[p];
        if (kept.nx != a.nx || kept.ny != a.ny ||
            !PartAxisMoves(a.x, a.nx, kept.origin, kept.below, kept.above, kept.xs, kept.exact[0], x[p]) ||
            !PartAxisMoves(a.y, a.ny, kept.origin + a.nx, kept.below + a.nx, kept.above + a.nx, kept.ys, kept.exact[1], y[p]))
            return Found::Elsewhere;
    }
    const int vertices = int(e.vertexCount), indices = int(e.indexCount);
    if (sizeof(ImDrawIdx) == 2 && list->_VtxCurrentIdx + unsigned(vertices) + kIndexRoom >= (1u << 16)) return Found::Run;
    if (vertices == 0) return Found::Replayed;
    list->PrimReserve(indices, vertices);
    int from = same ? vertices : 0;
    if (same) std::memcpy(list->_VtxWritePtr, kept, size_t(vertices) * sizeof(ImDrawVert));
    for (int p = 0; p < count && !same; ++p) {
        const int n = m.part[p].vertices;
        if (x[p].by != 0.0f || y[p].by != 0.0f) MoveVertices(list->_VtxWritePtr + from, kept + from, n, x[p].by, y[p].by);
        else std::memcpy(list->_VtxWritePtr + from, kept + from, size_t(n) * sizeof(ImDrawVert));
        from += n;
    }
    AddBase(list->_IdxWritePtr, t.indices.data() + e.indexAt, indices, list->_VtxCurrentIdx);
    list->_VtxWritePtr += vertices;
    list->_IdxWritePtr += indices;
    list->_VtxCurrentIdx += unsigned(vertices);
    return Found::Replayed;
}

void KeepMoved(const ImDrawList* list, Key& key, const Mark* marks, const Anchors* parts, int count) {
    Entry e;
    if (count < 1 || count > 2 || !Capture(list, key, marks[0], e)) return;
    Table& t = Entries();
    const ImDrawVert* kept = t.vertices.data() + e.vertexAt;
    const int vertices = int(e.vertexCount);
    for (int i = 0; i < vertices; ++i)
        if (!std::isfinite(kept[i].pos.x) || !std::isfinite(kept[i].pos.y)) return Drop(e);
    Entry::Moved moved;
    moved.parts = count;
    int from = 0;
    for (int p = 0; p < count; ++p) {
        const Anchors& a = parts[p];
        Entry::Moved::Part& part = moved.part[p];
        part.nx = a.nx;
        part.ny = a.ny;
        for (int i = 0; i < a.nx; ++i) part.origin[i] = a.x[i].at, part.below[i] = a.x[i].below, part.above[i] = a.x[i].above;
        for (int i = 0; i < a.ny; ++i)
            part.origin[a.nx + i] = a.y[i].at, part.below[a.nx + i] = a.y[i].below, part.above[a.nx + i] = a.y[i].above;
        for (int i = 0; i < a.nx; ++i) e.place[e.places++] = a.x[i].at;
        for (int i = 0; i < a.ny; ++i) e.place[e.places++] = a.y[i].at;
        const int to = p + 1 < count ? marks[p + 1].vertices - marks[0].vertices : vertices;
        if (!marks[p].usable || to < from || to > vertices) return Drop(e);
        part.vertices = to - from;
        from = to;
    }
    e.moved = int32_t(t.moved.size());
    t.moved.push_back(moved);
    Store(key, marks[0], std::move(e));
}

void Clear() { Entries().Clear(); }

void UseWide(bool on) {
#if defined(VORN_DRAW_CACHE_WIDE)
    wide = on && Vorn::Cpu::HasAvx2();
#else
    (void)on;
#endif
}

size_t Size() { return Entries().entries.size(); }

}  // namespace Vorn::DrawCache
