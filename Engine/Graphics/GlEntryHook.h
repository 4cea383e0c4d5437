#pragma once
// One of epoxy's entry points with a hook of ours in its slot: every call the program makes
// through that entry reaches the hook, which calls on to the entry the slot held (or does not).
// The driver clock times calls this way; a scoped hook (EntryDetour, DrawDetour) stands for a
// stretch of drawing on one thread and puts the slot back after.
//
// An entry point not yet used when the hook goes in still holds epoxy's resolving stub (a
// function of epoxy's own library), which resolves the entry and calls on through the slot, that
// is back into the hook. The first call on then gives the stub its slot back for that one call,
// keeps what it resolved and puts back what the slot held. Only that call rewrites the slot: a
// resolved entry (or another hook) is called straight, so a hook that stays in (the clock's)
// takes calls from any thread.
#include <link.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Vorn::Gl {

template <class Fn>
class EntryHook;

template <class R, class... A>
class EntryHook<R(GLAPIENTRY*)(A...)> {
public:
    using Fn = R(GLAPIENTRY*)(A...);

    EntryHook() = default;
    EntryHook(Fn& slot, Fn ours) { Install(slot, ours); }
    ~EntryHook() { Remove(); }
    EntryHook(const EntryHook&) = delete;
    EntryHook& operator=(const EntryHook&) = delete;

    // Puts ours in the slot; nothing when one of ours is in already or the slot is empty.
    void Install(Fn& slot, Fn ours) {
        if (slot_ || !slot) return;
        slot_ = &slot;
        real_ = slot;
        resolved_.store(!InEpoxy(reinterpret_cast<const void*>(real_)));
        slot = ours;
    }
    // Gives the slot back the entry it held (the resolved one, if a call resolved it meanwhile).
    void Remove() {
        if (slot_) *slot_ = real_;
        slot_ = nullptr;
    }
    bool Installed() const { return slot_ != nullptr; }

    // The call on to the entry the hook stands in for.
    R operator()(A... a) {
        if (resolved_.load(std::memory_order_acquire)) return real_(a...);
        // The slot holds ours, or a hook put in over ours since (a detour over the clock's):
        // that is what it holds again after.
        struct Rehook {
            EntryHook& h;
            Fn standing;
            ~Rehook() {
                h.real_ = *h.slot_;
                *h.slot_ = standing;
                h.resolved_.store(true, std::memory_order_release);
            }
        } rehook{*this, *slot_};
        *slot_ = real_;
        return real_(a...);
    }

private:
    // By where epoxy's library is loaded (its data may be copied into the executable, so its
    // own addresses do not tell), found once. Where it cannot be found, as a stub: the first call
    // then takes the slot's round trip, which a resolved entry goes through unharmed.
    static bool InEpoxy(const void* code) {
        static const auto range = [] {
            std::pair<std::uintptr_t, std::uintptr_t> r{0, UINTPTR_MAX};
            dl_iterate_phdr(
                [](dl_phdr_info* info, size_t, void* data) {
                    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libepoxy")) return 0;
                    auto& out = *static_cast<std::pair<std::uintptr_t, std::uintptr_t>*>(data);
                    out = {UINTPTR_MAX, 0};
                    for (int i = 0; i < info->dlpi_phnum; ++i) {
                        const ElfW(Phdr)& p = info->dlpi_phdr[i];
                        if (p.p_type != PT_LOAD) continue;
                        out.first = std::min<std::uintptr_t>(out.first, info->dlpi_addr + p.p_vaddr);
                        out.second = std::max<std::uintptr_t>(out.second, info->dlpi_addr + p.p_vaddr + p.p_memsz);
                    }
                    return 1;
                },
                &r);
            return r;
        }();
        const auto at = reinterpret_cast<std::uintptr_t>(code);
        return at >= range.first && at < range.second;
    }

    Fn* slot_ = nullptr;
    Fn real_ = nullptr;
    std::atomic<bool> resolved_{false};
};

// A hook that stands while the object does.
template <class Fn>
using EntryDetour = EntryHook<Fn>;

// While one stands, epoxy's two plain draw entry points call the given hooks; Elements and
// Arrays call on to the driver's draws.
class DrawDetour {
public:
    DrawDetour(PFNGLDRAWELEMENTSPROC elements, PFNGLDRAWARRAYSPROC arrays)
        : elements_(epoxy_glDrawElements, elements), arrays_(epoxy_glDrawArrays, arrays) {}

    void Elements(GLenum mode, GLsizei count, GLenum type, const void* indices) { elements_(mode, count, type, indices); }
    void Arrays(GLenum mode, GLint first, GLsizei count) { arrays_(mode, first, count); }

private:
    EntryHook<PFNGLDRAWELEMENTSPROC> elements_;
    EntryHook<PFNGLDRAWARRAYSPROC> arrays_;
};

// A draw issued through a detour to make the driver's variants, not pictures.
template <class Draw>
void DrawOnePixel(Draw draw) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Here the draw becomes one pixel: a variant is made for the program, the targets' formats,
    // the vertex layout and the fixed-function state, never for the viewport, so the driver
    // compiles all it compiles for the whole draw and rasterises a pixel at most.
    glViewport(0, 0, 1, 1);
    draw();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace Vorn::Gl
