#include "Engine/Platform/DrawCache.h"

#include "Engine/Platform/SeenKeys.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vorn::DrawCache {

namespace {

// Far more than a menu frame draws; past it everything is dropped and kept afresh.
constexpr size_t kMaxEntries = 4096;
// No single reservation of a kept call comes near this many vertices, so below 65536 minus this
// no reservation of the call itself would have moved to a new vertex offset either.
constexpr unsigned int kIndexRoom = 8192;
constexpr size_t kStateWords = 24;
using State = std::array<uint32_t, kStateWords>;

struct Entry {
    std::string key;
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;  // from the call's first vertex
};

// Open addressing over a power-of-two table twice the entries it may hold.
struct Table {
    std::vector<Entry> entries;
    std::vector<int32_t> slots = std::vector<int32_t>(2 * kMaxEntries, -1);
    std::vector<uint64_t> hashes = std::vector<uint64_t>(2 * kMaxEntries, 0);
    // The list states seen, so that a key carries a small number instead of the state itself.
    std::vector<State> states;
    SeenKeys seen{kMaxEntries};  // keys met once and not kept yet
    uint32_t generation = 0;  // counts the clearings, which renumber the states

    size_t Slot(std::string_view key, uint64_t hash) const {
        for (size_t i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1))
            if (slots[i] < 0 || (hashes[i] == hash && entries[size_t(slots[i])].key == key)) return i;
    }
    void Clear() {
        entries.clear();
        std::fill(slots.begin(), slots.end(), -1);
        states.clear();
        seen.Forget();
        ++generation;
    }
};

Table& Entries() {
    static Table table;
    return table;
}

uint64_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

// What of the list and its shared data the drawing functions read besides their arguments.
State StateOf(const ImDrawList* list) {
    State w{};
    size_t n = 0;
    const auto add = [&](uint32_t v) { w[n++] = v; };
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
    return w;
}

// The state's number among those seen (everything is dropped when there are too many).
uint32_t StateNumber(Table& t, const ImDrawList* list) {
    const State state = StateOf(list);
    for (size_t i = t.states.size(); i-- > 0;)
        if (t.states[i] == state) return uint32_t(i);
    if (t.states.size() >= 256) t.Clear();
    t.states.push_back(state);
    return uint32_t(t.states.size() - 1);
}

// out[i] = from[i] + base, eight 16-bit indices at a time where they are 16 bits.
void AddBase(ImDrawIdx* out, const ImDrawIdx* from, int n, unsigned int base) {
    int i = 0;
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

Found Replay(ImDrawList* list, Key& key) {
    if (!list || list->CmdBuffer.Size == 0 || list->_Path.Size != 0) return Found::Run;
    Table& t = Entries();
    key.Add(StateNumber(t, list));
    if (key.Full()) return Found::Run;
    const uint64_t hash = HashOf(key.Bytes());
    const int found = t.slots[t.Slot(key.Bytes(), hash)];
    if (found < 0) return t.seen.Seen(hash) ? Found::Keep : Found::Run;
    const Entry& e = t.entries[size_t(found)];
    const int vertices = int(e.vertices.size()), indices = int(e.indices.size());
    if (sizeof(ImDrawIdx) == 2 && list->_VtxCurrentIdx + unsigned(vertices) + kIndexRoom >= (1u << 16)) return Found::Run;
    if (vertices == 0) return Found::Replayed;
    list->PrimReserve(indices, vertices);
    std::memcpy(list->_VtxWritePtr, e.vertices.data(), size_t(vertices) * sizeof(ImDrawVert));
    AddBase(list->_IdxWritePtr, e.indices.data(), indices, list->_VtxCurrentIdx);
    list->_VtxWritePtr += vertices;
    list->_IdxWritePtr += indices;
    list->_VtxCurrentIdx += unsigned(vertices);
    return Found::Replayed;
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

void Keep(const ImDrawList* list, Key& key, const Mark& mark) {
    if (!mark.usable || key.Full() || list->CmdBuffer.Size != mark.commands || list->_Path.Size != 0) return;
    if (std::memcmp(&list->_CmdHeader, &mark.header, sizeof(ImDrawCmdHeader)) != 0) return;
    const int vertices = list->VtxBuffer.Size - mark.vertices, indices = list->IdxBuffer.Size - mark.indices;
    if (vertices < 0 || indices < 0 || list->_VtxCurrentIdx - mark.current != unsigned(vertices) ||
        list->CmdBuffer.back().ElemCount - mark.elements != unsigned(indices))
        return;
    Entry e;
    e.vertices.assign(list->VtxBuffer.Data + mark.vertices, list->VtxBuffer.Data + list->VtxBuffer.Size);
    e.indices.resize(size_t(indices));
    for (int i = 0; i < indices; ++i) {
        const unsigned int index = list->IdxBuffer.Data[mark.indices + i];
        if (index < mark.current || index - mark.current >= unsigned(vertices)) return;
        e.indices[size_t(i)] = ImDrawIdx(index - mark.current);
    }
    Table& t = Entries();
    if (t.generation != mark.generation) return;  // the call's own drawing cleared the table
    if (t.entries.size() >= kMaxEntries) {
        t.Clear();  // this key's state number is gone with the states: kept next time
        return;
    }
    const uint64_t hash = HashOf(key.Bytes());
    const size_t slot = t.Slot(key.Bytes(), hash);
    e.key = std::string(key.Bytes());
    if (t.slots[slot] >= 0) {
        t.entries[size_t(t.slots[slot])] = std::move(e);
        return;
    }
    t.slots[slot] = int32_t(t.entries.size());
    t.hashes[slot] = hash;
    t.entries.push_back(std::move(e));
}

void Clear() { Entries().Clear(); }

size_t Size() { return Entries().entries.size(); }

}  // namespace Vorn::DrawCache
