/*
 * Gathers a run's results in memory, as PPM bytes or CSV text, and then puts them in a file.
 * Pictures start as a read of the bound read framebuffer, sized by the dimensions
 * SetFramebufferSize stored. Output named by an option goes through WriteOutput, which throws a
 * refusal on failure; a screenshot without an option is written straight to its path. The
 * screenshot functions need a current OpenGL context.
 */
#include "Engine/App/NamedOutputs.h"

#include <epoxy/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Refusal.h"
#include "Engine/Platform/Window.h"

namespace Vorn::App {

namespace {

// Both stay 0 until SetFramebufferSize is called, and a screenshot taken before then is refused as
// having no frame.
int framebufferWidth = 0, framebufferHeight = 0;

}  // namespace

void SetFramebufferSize(int width, int height) {
    framebufferWidth = width;
    framebufferHeight = height;
}

std::string FramebufferPpm(int width, int height) {
    if (width < 1 || height < 1) return "";
    // Widening the first factor keeps the whole product in size_t instead of int.
    std::vector<uint8_t> rows(size_t(width) * height * 3);
    // Rows are taken as tightly packed: at OpenGL's default alignment of 4, a row 5 pixels wide
    // would fill 16 bytes, not 15.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Gl::ReadPixelsRgb(width, height, rows.data());
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ppm.reserve(ppm.size() + rows.size());
    // OpenGL's first row is the bottom one and PPM's is the top, so a height of 3 copies rows 2,
    // 1, 0.
    for (int y = height - 1; y >= 0; --y) {
        const char* row = reinterpret_cast<const char*>(&rows[size_t(y) * width * 3]);
        ppm.append(row, size_t(width) * 3);
    }
    return ppm;
}

bool WriteFramebufferPpm(const std::string& path, int width, int height, bool append) {
    if (width < 1 || height < 1) return false;
    const std::string ppm = FramebufferPpm(width, height);
    // Games name these files from scripts: a link planted at the name is never written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, append ? "ab" : "wb");
    if (!f) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    bool ok = std::fwrite(ppm.data(), 1, ppm.size(), f) == ppm.size();
    // Buffered bytes may reach the disk only here, so a close that fails counts as a failed write.
    // Calling fclose first in the expression closes the stream even after a short write.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

void WriteOutput(const std::string& option, const std::string& what, const std::string& path,
                 const std::string& contents) {
    // A named local lasts to the end of the function, so it covers the write.
    const Lifecycle::Doing doing("writing the " + what + " to " + path);
    const Util::AtomicResult r = Util::WriteNamedOutputFile(path, contents);
    if (!r.Ok()) throw Util::OutputRefusal(option, what, path, r.code, r.message);
}

void WriteScreenshot(const std::string& path, bool append, const std::string& option) {
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Window::ScreenFramebuffer());
    if (!option.empty()) {
        // A command line's picture is an output the user named, written as every such output is.
        std::string ppm = FramebufferPpm(framebufferWidth, framebufferHeight);
        // The caller's binding is put back before either throw below can leave the function.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
        if (ppm.empty()) throw Util::OutputRefusal(option, "screenshot", path, 0, "no frame to take");
        WriteOutput(option, "screenshot", path, ppm);
        return;
    }
    errno = 0;
    const bool ok = WriteFramebufferPpm(path, framebufferWidth, framebufferHeight, append);
    // Saved before the next OpenGL call, which may change errno.
    const int error = errno;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    if (!ok) throw Util::OutputRefusal(option, "screenshot", path, error);
}

void WriteProfile(const std::string& path, const std::vector<FrameProfileRow>& rows) {
    std::string csv = "frame,phase,airborne,shots,frame_ms,update_ms,render_ms,swap_ms\n";
    char line[256];
    for (const FrameProfileRow& r : rows) {
        const int n = std::snprintf(line, sizeof line, "%d,%d,%d,%d,%.4f,%.4f,%.4f,%.4f\n", r.frame, r.phase, r.airborne,
                                    r.shots, r.frameMs, r.updateMs, r.renderMs, r.swapMs);
        // snprintf returns the length it wanted, so 300 is cut to the 255 characters held and an
        // error's negative value to 0.
        csv.append(line, size_t(std::clamp(n, 0, int(sizeof line) - 1)));
    }
    WriteOutput("--profile", "frame profile", path, csv);
}

void WriteFrameCpu(const std::string& path, const std::vector<FrameCpuRow>& rows) {
    std::string csv = "frame,cpu_ms,gl_ms,gl_calls,ui_submit_ms,own_ms,minor_faults,process_ms,shown_s,peak_kib\n";
    char line[256];
    for (const FrameCpuRow& r : rows) {
        const int n = std::snprintf(line, sizeof line, "%d,%.4f,%.4f,%ld,%.4f,%.4f,%ld,%.4f,%.6f,%ld\n", r.frame, r.cpuMs,
                                    r.glMs, r.glCalls, r.uiSubmitMs, r.ownMs, r.minorFaults, r.processMs, r.shownS,
                                    r.peakKib);
        csv.append(line, size_t(std::clamp(n, 0, int(sizeof line) - 1)));
    }
    WriteOutput("VORN_BENCH_FRAME_CPU", "frame processor times", path, csv);
}

}  // namespace Vorn::App
