#pragma once
// For benchmarks: the processor time the calling thread spends inside OpenGL calls, so a frame's
// own work (building and submitting it) can be told from the driver's. Install puts a timing
// hook (GlEntryHook.h) in epoxy's slot of each call our drawing code makes. On a software driver
// the vertex work and binning run inside those calls on this thread; the rasterising runs on the
// driver's threads (or inside the call that waits for it) and is counted only in the latter case.
//
// Call Install after a first frame has been drawn, so epoxy has resolved most entry points (one
// first used later is resolved on its first call, which counts once). Only
// calls through epoxy are seen: ImGui's OpenGL back end loads its own entry points, so a
// benchmark times its submission (RenderDrawData) apart instead.
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <type_traits>

#include "Engine/Graphics/GlEntryHook.h"

namespace Vorn::Gl::DriverClock {

inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Each thread its own: a thread that draws in a context of its own is not the frame's.
inline thread_local double spent = 0;  // ms inside the timed calls since the last Reset, as measured
inline thread_local long calls = 0;     // timed calls since the last Reset
inline double clockMs = 0; // what one reading of the clock costs, from Install

struct Timer {
    double start = ThreadMs();
    ~Timer() {
        spent += ThreadMs() - start;
        ++calls;
    }
};

template <auto* Slot, class Fn = std::remove_reference_t<decltype(*Slot)>>
struct Hook;

// A timed entry: the hook in its slot stays in for the rest of the run.
template <auto* Slot, class R, class... A>
struct Hook<Slot, R (*)(A...)> {
    static inline EntryHook<R (*)(A...)> entry;
    static R Call(A... a) {
        Timer timer;
        return entry(a...);
    }
    static void Install() { entry.Install(*Slot, &Call); }
};

// The median of many short batches: a frame of thousands of calls multiplies any error in this
// figure, and one batch can catch an interrupt or a slow stretch of the clock.
inline void Calibrate() {
    double sink = 0;
    double batches[21];
    for (double& b : batches) {
        const double start = ThreadMs();
        for (int i = 0; i < 200; ++i) sink += ThreadMs();
        b = (ThreadMs() - start) / 201.0;
    }
    std::nth_element(batches, batches + 10, batches + 21);
    clockMs = batches[10];
    (void)sink;
}

inline void Install() {
    Calibrate();
    Hook<&epoxy_glDrawElements>::Install();
    Hook<&epoxy_glDrawArrays>::Install();
    Hook<&epoxy_glDrawElementsInstanced>::Install();
    Hook<&epoxy_glDrawArraysInstanced>::Install();
    Hook<&epoxy_glBufferData>::Install();
    Hook<&epoxy_glBufferSubData>::Install();
    Hook<&epoxy_glTexImage2D>::Install();
    Hook<&epoxy_glTexSubImage2D>::Install();
    Hook<&epoxy_glBindFramebuffer>::Install();
    Hook<&epoxy_glBlitFramebuffer>::Install();
    Hook<&epoxy_glBindTexture>::Install();
    Hook<&epoxy_glActiveTexture>::Install();
    Hook<&epoxy_glUseProgram>::Install();
    Hook<&epoxy_glBindVertexArray>::Install();
    Hook<&epoxy_glBindBuffer>::Install();
    Hook<&epoxy_glClear>::Install();
    Hook<&epoxy_glViewport>::Install();
    Hook<&epoxy_glScissor>::Install();
    Hook<&epoxy_glEnable>::Install();
    Hook<&epoxy_glDisable>::Install();
    Hook<&epoxy_glBlendFunc>::Install();
    Hook<&epoxy_glBlendFuncSeparate>::Install();
    Hook<&epoxy_glPixelStorei>::Install();
    Hook<&epoxy_glFinish>::Install();
    Hook<&epoxy_glFlush>::Install();
    Hook<&epoxy_glReadPixels>::Install();
    Hook<&epoxy_glUniform1i>::Install();
    Hook<&epoxy_glUniform1f>::Install();
    Hook<&epoxy_glUniform2f>::Install();
    Hook<&epoxy_glUniform4f>::Install();
    Hook<&epoxy_glUniformMatrix4fv>::Install();
    Hook<&epoxy_glTexParameteri>::Install();
    Hook<&epoxy_glGenerateMipmap>::Install();
    Hook<&epoxy_glBlendEquationSeparate>::Install();
    Hook<&epoxy_glColorMask>::Install();
    Hook<&epoxy_glDepthMask>::Install();
    Hook<&epoxy_glDepthFunc>::Install();
    Hook<&epoxy_glCullFace>::Install();
    Hook<&epoxy_glPolygonMode>::Install();
    Hook<&epoxy_glDrawBuffer>::Install();
    Hook<&epoxy_glReadBuffer>::Install();
    Hook<&epoxy_glGetIntegerv>::Install();
    Hook<&epoxy_glGetFloatv>::Install();
    Hook<&epoxy_glIsEnabled>::Install();
    Hook<&epoxy_glClearColor>::Install();
    Hook<&epoxy_glUniform1fv>::Install();
    Hook<&epoxy_glUniform3f>::Install();
    Hook<&epoxy_glUniform3fv>::Install();
    Hook<&epoxy_glUniform4fv>::Install();
    Hook<&epoxy_glUniformMatrix3fv>::Install();
    Hook<&epoxy_glVertexAttribPointer>::Install();
    Hook<&epoxy_glEnableVertexAttribArray>::Install();
    Hook<&epoxy_glFramebufferTexture2D>::Install();
    Hook<&epoxy_glCheckFramebufferStatus>::Install();
    Hook<&epoxy_glRenderbufferStorageMultisample>::Install();
    Hook<&epoxy_glGetTexImage>::Install();
}

inline void Reset() {
    spent = 0;
    calls = 0;
}
// The time inside the calls: each measured span holds about one reading of the clock too, and
// another falls outside it, in the caller's time.
inline double Ms() { return std::max(0.0, spent - double(calls) * clockMs); }
// The caller's own processor time: its CPU time over a span, less the calls and the clock's cost.
inline double OwnMs(double cpuMs) { return cpuMs - Ms() - 2.0 * double(calls) * clockMs; }
inline long Calls() { return calls; }

}  // namespace Vorn::Gl::DriverClock
