#pragma once
// While one stands, epoxy's two draw entry points call the given hooks on their way; the entries
// they held are put back after. Drawing through it is on one thread.
#include <epoxy/gl.h>

namespace Veyl {

class DrawDetour {
public:
    DrawDetour(PFNGLDRAWELEMENTSPROC elements, PFNGLDRAWARRAYSPROC arrays)
        : elements_(epoxy_glDrawElements), arrays_(epoxy_glDrawArrays), ownElements_(elements), ownArrays_(arrays) {
        epoxy_glDrawElements = elements;
        epoxy_glDrawArrays = arrays;
    }
    ~DrawDetour() {
        epoxy_glDrawElements = elements_;
        epoxy_glDrawArrays = arrays_;
    }
    DrawDetour(const DrawDetour&) = delete;
    DrawDetour& operator=(const DrawDetour&) = delete;

    // The draw issued through the entry the hook stands in for.
    void Elements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
        Call(epoxy_glDrawElements, elements_, ownElements_, mode, count, type, indices);
    }
    void Arrays(GLenum mode, GLint first, GLsizei count) {
        Call(epoxy_glDrawArrays, arrays_, ownArrays_, mode, first, count);
    }

private:
    // An entry point epoxy has not yet resolved holds its stub, which resolves it and calls on
    // through the slot: the slot holds the real entry for the call, then takes what it resolved.
    template <class Fn, class... A>
    static void Call(Fn& slot, Fn& real, Fn ours, A... a) {
        slot = real;
        real(a...);
        real = slot;
        slot = ours;
    }

    PFNGLDRAWELEMENTSPROC elements_;
    PFNGLDRAWARRAYSPROC arrays_;
    PFNGLDRAWELEMENTSPROC ownElements_;
    PFNGLDRAWARRAYSPROC ownArrays_;
};

// The same for any one of epoxy's entry points.
template <class Fn>
class EntryDetour {
public:
    EntryDetour(Fn& slot, Fn ours) : slot_(slot), real_(slot), ours_(ours) { slot_ = ours; }
    ~EntryDetour() { slot_ = real_; }
    EntryDetour(const EntryDetour&) = delete;
    EntryDetour& operator=(const EntryDetour&) = delete;

    template <class... A>
    void operator()(A... a) {
        slot_ = real_;
        real_(a...);
        real_ = slot_;
        slot_ = ours_;
    }

private:
    Fn& slot_;
    Fn real_;
    Fn ours_;
};

}  // namespace Veyl
