#pragma once
// For benchmarks: the processor time the calling thread spends inside OpenGL calls, so a frame's
// own work (building and submitting it) can be told from the driver's. Install swaps epoxy's
// entry points for the calls our drawing code makes for timed ones. On a software driver the
// vertex work and binning run inside those calls on this thread; the rasterising runs on the
// driver's threads (or inside the call that waits for it) and is counted only in the latter case.
//
// Call Install after a first frame has been drawn, so epoxy has resolved the entry points. Only
// calls through epoxy are seen: ImGui's OpenGL back end loads its own entry points, so a
// benchmark times its submission (RenderDrawData) apart instead.
#include <epoxy/gl.h>
#include <time.h>

#include <type_traits>

namespace Vorn::Testing::GlDriverClock {

inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

inline double spent = 0;  // ms inside the timed calls since the last Reset

struct Timer {
    double start = ThreadMs();
    ~Timer() { spent += ThreadMs() - start; }
};

template <auto* Slot, class Fn = std::remove_reference_t<decltype(*Slot)>>
struct Hook;

template <auto* Slot, class R, class... A>
struct Hook<Slot, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;
    static R Call(A... a) {
        Timer timer;
        return real(a...);
    }
    static void Install() {
        if (real || !*Slot) return;
        real = *Slot;
        *Slot = &Call;
    }
};

inline void Install() {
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

inline void Reset() { spent = 0; }
inline double Ms() { return spent; }

}  // namespace Vorn::Testing::GlDriverClock
