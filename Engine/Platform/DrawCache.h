#pragma once
// Vorn::DrawCache: the vertices and indices a drawing call appended to an ImGui draw list, kept
// under a key and appended again when the same call comes again with the same key and the same
// list state (flags, clip rectangle, texture, atlas, fringe): Dear ImGui builds the same
// rounded rectangle again every frame, and its anti-aliased outlines and fills are most of a
// menu frame's geometry. The replayed bytes are the ones the call wrote, so frames stay the same.
//
//   Key        the caller's part of the key: the call's arguments, as words and bytes
//   Draw       replays, or runs the call (and keeps what it appended the second time its key
//              comes, so a shape that changes every frame costs a look-up and no copies)
//   DrawMoved  the same for a call whose vertices move with the coordinates it is handed: kept
//              at one place, replayed at another moved by the difference where that gives the
//              bytes the call itself would give there (a screen sliding in, a scrolled list)
//   Clear      drops every kept entry
//
// A call may only append vertices and indices to the current command: one that adds a command
// or changes the clip rectangle or texture is run every time and never kept. Main thread only.
#include <imgui.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Vorn::DrawCache {

// Held inline, so building one allocates nothing; a key that outgrows it is never kept.
class Key {
public:
    explicit Key(std::string_view kind) { Add(kind); }
    Key& Add(uint32_t word) { return Append(&word, sizeof word); }
    Key& Add(float value) { return Add(std::bit_cast<uint32_t>(value)); }
    Key& Add(const void* pointer) {
        const uint64_t v = reinterpret_cast<uintptr_t>(pointer);
        return Append(&v, sizeof v);
    }
    Key& Add(std::string_view text) {
        Add(uint32_t(text.size()));
        return Append(text.data(), text.size());
    }
    bool Full() const { return full_; }
    std::string_view Bytes() const { return {bytes_, size_}; }

private:
    Key& Append(const void* data, size_t n) {
        if (full_ || n > sizeof bytes_ - size_) {
            full_ = true;
            return *this;
        }
        std::memcpy(bytes_ + size_, data, n);
        size_ += n;
        return *this;
    }
    char bytes_[240];
    size_t size_ = 0;
    bool full_ = false;
};

// Replayed: done. Run: the key is new, the call runs and nothing is kept (a shape that moves
// every frame costs no copies). Keep: seen before, the call runs and what it appends is kept.
// Elsewhere: a moved call kept at a place it cannot be moved from exactly; looked up by its place.
enum class Found { Replayed, Run, Keep, Elsewhere };
Found Replay(ImDrawList* list, Key& key);
// Replay for a moved call's key with its places added, after ReplayMoved gave Elsewhere (the key
// already holds the list's state).
Found ReplayPlaced(ImDrawList* list, Key& key);
struct Mark {
    bool usable = false;
    int vertices = 0, indices = 0, commands = 0;
    unsigned int current = 0, elements = 0;
    uint32_t generation = 0;
    ImDrawCmdHeader header{};
};
Mark Begin(const ImDrawList* list);
void Keep(const ImDrawList* list, Key& key, const Mark& mark);

// The coordinates a moved call is handed, per axis, each with how far the values ImGui derives
// from it (arc centres, path points) reach below and above it; the vertices are checked
// themselves. A move replays where it is exact: every such value and every vertex keeps its
// sign and binary exponent, and the move is a whole even number of their last places, so each
// rounding ImGui makes (ties to even included) lands on the moved value. Anything else is kept
// and looked up for its own place, as Draw does.
struct Anchors {
    static constexpr int kMax = 4;
    struct Anchor {
        float at, below, above;
    };
    Anchor x[kMax], y[kMax];  // the first nx and ny are set
    int nx = 0, ny = 0;
    bool full = false;
    Anchors& X(float at, float below, float above) { return Add(x, nx, at, below, above); }
    Anchors& Y(float at, float below, float above) { return Add(y, ny, at, below, above); }

private:
    Anchors& Add(Anchor* to, int& n, float at, float below, float above) {
        if (n == kMax) full = true;
        else to[n++] = {at, below, above};
        return *this;
    }
};
// The caller's key holds what is not a place (sizes, colours, radii); the places are checked.
// One or two parts, each moved by its own anchors.
Found ReplayMoved(ImDrawList* list, Key& key, const Anchors* parts, int count);
void KeepMoved(const ImDrawList* list, Key& key, const Mark* marks, const Anchors* parts, int count);

// What a look-up that gave `found` leaves to do: nothing, the call, or the call kept.
template <class Call>
void DrawFound(ImDrawList* list, Key& key, Found found, Call&& call) {
    if (found == Found::Replayed) return;
    if (found == Found::Run) return call();
    const Mark mark = Begin(list);
    call();
    Keep(list, key, mark);
}

template <class Call>
void Draw(ImDrawList* list, Key& key, Call&& call) {
    DrawFound(list, key, Replay(list, key), call);
}

// A moved call kept for its place: the key holds the places.
template <class Call>
void DrawPlaced(ImDrawList* list, Key& key, Call&& call) {
    DrawFound(list, key, ReplayPlaced(list, key), call);
}

// Two calls kept as one entry, each moved by its own anchors (a frame and the letters that ImGui
// sets on whole pixels inside it).
template <class First, class Second>
void DrawMoved(ImDrawList* list, Key& key, const Anchors (&parts)[2], First&& first, Second&& second) {
    const Found found = ReplayMoved(list, key, parts, 2);
    if (found == Found::Replayed) return;
    if (found == Found::Run) {
        first();
        second();
        return;
    }
    if (found == Found::Elsewhere) {
        for (const Anchors& a : parts) {
            for (int i = 0; i < a.nx; ++i) key.Add(a.x[i].at);
            for (int i = 0; i < a.ny; ++i) key.Add(a.y[i].at);
        }
        return DrawPlaced(list, key, [&] {
            first();
            second();
        });
    }
    Mark marks[2];
    marks[0] = Begin(list);
    first();
    marks[1] = Begin(list);
    second();
    KeepMoved(list, key, marks, parts, 2);
}

template <class Call>
void DrawMoved(ImDrawList* list, Key& key, const Anchors& anchors, Call&& call) {
    const Found found = ReplayMoved(list, key, &anchors, 1);
    if (found == Found::Replayed) return;
    if (found == Found::Run) return call();
    if (found == Found::Elsewhere) {
        for (int i = 0; i < anchors.nx; ++i) key.Add(anchors.x[i].at);
        for (int i = 0; i < anchors.ny; ++i) key.Add(anchors.y[i].at);
        return DrawPlaced(list, key, call);
    }
    const Mark mark = Begin(list);
    call();
    KeepMoved(list, key, &mark, &anchors, 1);
}

void Clear();
// Kept entries, for tests.
size_t Size();
// Whether replays write eight vertices or sixteen indices at a time where the processor has
// AVX2 (the default), for tests: both ways give the same bytes.
void UseWide(bool on);

}  // namespace Vorn::DrawCache
