#pragma once
// Vorn::DrawCache: the vertices and indices a drawing call appended to an ImGui draw list, kept
// under a key and appended again when the same call comes again with the same key and the same
// list state (flags, clip rectangle, texture, atlas, fringe): Dear ImGui builds the same
// rounded rectangle again every frame, and its anti-aliased outlines and fills are most of a
// menu frame's geometry. The replayed bytes are the ones the call wrote, so frames stay the same.
//
//   Key      the caller's part of the key: the call's arguments, as words and bytes
//   Draw     replays, or runs the call (and keeps what it appended the second time its key
//            comes, so a shape that changes every frame costs a look-up and no copies)
//   Clear    drops every kept entry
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
enum class Found { Replayed, Run, Keep };
Found Replay(ImDrawList* list, Key& key);
struct Mark {
    bool usable = false;
    int vertices = 0, indices = 0, commands = 0;
    unsigned int current = 0, elements = 0;
    uint32_t generation = 0;
    ImDrawCmdHeader header{};
};
Mark Begin(const ImDrawList* list);
void Keep(const ImDrawList* list, Key& key, const Mark& mark);

template <class Call>
void Draw(ImDrawList* list, Key& key, Call&& call) {
    const Found found = Replay(list, key);
    if (found == Found::Replayed) return;
    if (found == Found::Run) return call();
    const Mark mark = Begin(list);
    call();
    Keep(list, key, mark);
}

void Clear();
// Kept entries, for tests.
size_t Size();

}  // namespace Vorn::DrawCache
