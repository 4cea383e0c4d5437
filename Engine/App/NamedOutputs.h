#pragma once
// The outputs a run writes at the user's asking: the frame as a picture, the frame profile and the
// benchmarks' processor times, each through WriteOutput (the one checked writer of an output the
// user named). The frame loop and the loading screen both write through these.
//
//   FrameProfileRow, WriteProfile   one frame's timings for --profile, and the CSV of them
//   FrameCpuRow, WriteFrameCpu      benchmarks only: the main thread's processor time a frame
//   WriteScreenshot                 the current frame as a binary PPM
//   SetFramebufferSize              the size WriteScreenshot reads
//   WriteFramebufferPpm             a path a game asked for, written in place (may append)
//   FramebufferPpm                  the framebuffer as PPM bytes
//   WriteOutput                     an output the user named, refused with the option's name
#include <string>
#include <vector>

namespace Vorn::App {

struct FrameProfileRow {
    int frame = 0;
    int phase = -1;  // benchmark phase, -1 outside benchmarks
    int airborne = 0;
    int shots = 0;
    double frameMs = 0, updateMs = 0, renderMs = 0, swapMs = 0;
};

// Benchmarks only (VORN_BENCH_FRAME_CPU names the file): the main thread's processor time of a
// frame up to the swap, the part of it inside OpenGL calls made through epoxy, and the ImGui back
// end's submission (which loads its own entry points, so it is timed whole). `ownMs` is what is
// left: the frame built and submitted, without the driver's work on this thread. `minorFaults`
// counts the pages the kernel mapped for this thread over the frame (a huge page or one of 4 KiB
// each): memory the frame took anew, which the kernel zeroes on this thread's time. `processMs`
// is all threads' processor time over the same span (the driver's rasteriser and compiler
// threads with it), `shownS` the monotonic clock's seconds just after the frame's swap, `peakKib`
// the process's peak resident memory by then.
struct FrameCpuRow {
    int frame = 0;
    double cpuMs = 0, glMs = 0, uiSubmitMs = 0, ownMs = 0, processMs = 0, shownS = 0;
    long glCalls = 0, minorFaults = 0, peakKib = 0;
};

// Writes an output the user named as every such output is (Util::WriteNamedOutputFile), known to
// the stop signal's watchdog meanwhile as "writing the <what> to <path>"; a failure is refused as
// "<option>: cannot write <path> (<reason>)".
void WriteOutput(const std::string& option, const std::string& what, const std::string& path, const std::string& contents);

// "frame,phase,...,swap_ms" then one line per row. A file that cannot be written is refused as
// "--profile: cannot write " + path + the reason.
void WriteProfile(const std::string& path, const std::vector<FrameProfileRow>& rows);

// "frame,cpu_ms,gl_ms,gl_calls,ui_submit_ms,own_ms,minor_faults,process_ms,shown_s,peak_kib" and
// one line a row, written as WriteOutput writes, named "VORN_BENCH_FRAME_CPU".
void WriteFrameCpu(const std::string& path, const std::vector<FrameCpuRow>& rows);

// Reads the window's framebuffer (the offscreen target of a hidden run) at the frame's
// framebuffer size and writes "P6" with the rows from the top, after what the file holds when
// `append` is set. A file that cannot be written is refused, naming `option` (the command line's)
// when given (written as WriteOutput writes), else as "Cannot write screenshot: " (a path a game
// asked for, written in place).
void WriteScreenshot(const std::string& path, bool append = false, const std::string& option = "");
// The framebuffer size the frame loop last read (what WriteScreenshot reads).
void SetFramebufferSize(int width, int height);
// The window's framebuffer (width x height from the lower left) as a binary PPM, top row first;
// false when the file cannot be opened.
bool WriteFramebufferPpm(const std::string& path, int width, int height, bool append = false);
// The same picture as bytes; empty for an empty framebuffer.
std::string FramebufferPpm(int width, int height);

}  // namespace Vorn::App
