// The canvas against cairo, drawing one scene to pixels: 10,000 random closed paths of lines and
// curves (many cross themselves), each filled with a translucent colour and stroked with its own
// colour, width, cap and, for every third path, a dash pattern.
//
// The yardstick is cairo rendering the same paths with the same paints, widths, caps, dashes,
// miter limit and flattening tolerance into an image surface of the same size. Both sides run on
// one thread: llvmpipe rasterises on the calling thread (LP_NUM_THREADS=0; with 1 it would still
// rasterise on a thread of its own beside the caller, two threads against cairo's one), and the
// processor time of the whole process is compared as well as the thread's. The canvas's frame is
// the whole road to pixels in memory: clear, tessellation, upload, draw and read-back. Rounds
// alternate between the two sides after one warm-up frame each, and every ratio is printed as
// min, median and max over the rounds. The canvas's own CPU part (path building, flattening,
// fills and strokes into the vertex arrays, without any driver call) is printed against the same
// cairo frame, and the share of pixels whose colour differs from cairo's by more than 32/255
// (the canvas fills every subpath on its own and has no fill rule, so crossing paths differ).
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Canvas2D/Context.h"

#ifdef VORN_HAVE_CAIRO
#include <cairo.h>
#endif

using namespace Vorn::Canvas2D;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kPaths = 10000;
int rounds = 7;  // argv[1] when given
constexpr double kTolerance = 0.2;  // the canvas's flattening tolerance, given to cairo too

struct Segment {
    int kind;  // 0 line, 1 quadratic, 2 cubic
    double p[6];
};

struct RandomPath {
    double x, y;
    std::vector<Segment> segments;
    float r, g, b, a;        // fill
    float sr, sg, sb, sa;    // stroke
    double width;
    int cap;                 // 0 butt, 1 round, 2 square
    std::vector<double> dash;
};

std::vector<RandomPath> MakePaths() {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<RandomPath> paths(kPaths);
    int index = 0;
    for (RandomPath& p : paths) {
        double size = 20 + 100 * unit(rng);
        double cx = unit(rng) * kWidth, cy = unit(rng) * kHeight;
        auto pt = [&](double& x, double& y) {
            x = cx + (unit(rng) - 0.5) * size;
            y = cy + (unit(rng) - 0.5) * size;
        };
        pt(p.x, p.y);
        int n = 3 + static_cast<int>(unit(rng) * 3);
        for (int i = 0; i < n; ++i) {
            Segment s{};
            s.kind = static_cast<int>(unit(rng) * 3);
            for (int k = 0; k < 3; ++k) pt(s.p[2 * k], s.p[2 * k + 1]);
            p.segments.push_back(s);
        }
        p.r = float(unit(rng));
        p.g = float(unit(rng));
        p.b = float(unit(rng));
        p.a = float(0.3 + 0.7 * unit(rng));
        p.sr = float(unit(rng) * 0.5);
        p.sg = float(unit(rng) * 0.5);
        p.sb = float(unit(rng) * 0.5);
        p.sa = float(0.5 + 0.5 * unit(rng));
        p.width = 1 + 3 * unit(rng);
        p.cap = static_cast<int>(unit(rng) * 3);
        if (index++ % 3 == 0) p.dash = {2 + 8 * unit(rng), 2 + 6 * unit(rng)};
    }
    return paths;
}

double Ms(Vorn::Testing::ThreadCpuClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of every thread of the process, so a driver's helper threads count too.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// every, when given, runs after each 500 paths (the tessellation-only frame counts there).
void DrawCanvasPaths(Context& c, const std::vector<RandomPath>& paths, const std::function<void()>& every = {}) {
    size_t drawn = 0;
    for (const RandomPath& p : paths) {
        if (every && drawn++ % 500 == 499) every();
        c.BeginPath();
        c.MoveTo(p.x, p.y);
        for (const Segment& s : p.segments) {
            if (s.kind == 0) c.LineTo(s.p[0], s.p[1]);
            else if (s.kind == 1) c.QuadraticCurveTo(s.p[0], s.p[1], s.p[2], s.p[3]);
            else c.BezierCurveTo(s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]);
        }
        c.ClosePath();
        c.fillStyle = Paint::Solid(Rgba::Floats(p.r, p.g, p.b, p.a));
        c.Fill();
        c.strokeStyle = Paint::Solid(Rgba::Floats(p.sr, p.sg, p.sb, p.sa));
        c.SetLineWidth(p.width);
        c.SetLineCap(p.cap);
        c.SetLineDash(p.dash);
        c.Stroke();
    }
}

struct CanvasFigures {
    double wholeMs = 0, cpuMs = 0;
    size_t vertices = 0, triangles = 0;
};

// The canvas's own CPU part of a frame: the same calls on a context that has no OpenGL program,
// so every flush only empties the arrays and no driver call is made.
double CanvasCpuFrame(Context& offline, const std::vector<RandomPath>& paths, CanvasFigures& figures) {
    figures.vertices = figures.triangles = 0;
    const auto count = [&] {
        figures.vertices += offline.vertices.size();
        figures.triangles += offline.indices.size() / 3;
        offline.Flush();
    };
    const auto t0 = Vorn::Testing::ThreadCpuClock::now();
    DrawCanvasPaths(offline, paths, count);
    const double ms = Ms(Vorn::Testing::ThreadCpuClock::now() - t0);
    count();
    return ms;
}

// One whole frame to pixels in `pixels` (RGBA rows, bottom row first as OpenGL reads them).
CanvasFigures CanvasFrame(Context& c, GLuint fbo, const std::vector<RandomPath>& paths, std::vector<uint8_t>& pixels) {
    CanvasFigures out;
    const auto t0 = Vorn::Testing::ThreadCpuClock::now();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    c.Begin(kWidth, kHeight, static_cast<int>(fbo), 1);
    DrawCanvasPaths(c, paths);
    c.End();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const auto t3 = Vorn::Testing::ThreadCpuClock::now();
    out.wholeMs = Ms(t3 - t0);
    return out;
}

#ifdef VORN_HAVE_CAIRO
double CairoFrame(cairo_t* cr, const std::vector<RandomPath>& paths, double* processMs = nullptr) {
    const double cpu0 = ProcessCpuMs();
    auto t0 = Vorn::Testing::ThreadCpuClock::now();
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_tolerance(cr, kTolerance);
    cairo_set_miter_limit(cr, 10);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    for (const RandomPath& p : paths) {
        cairo_new_path(cr);
        cairo_move_to(cr, p.x, p.y);
        double cx = p.x, cy = p.y;
        for (const Segment& s : p.segments) {
            if (s.kind == 0) {
                cairo_line_to(cr, s.p[0], s.p[1]);
                cx = s.p[0];
                cy = s.p[1];
            } else if (s.kind == 1) {
                // The quadratic as its equivalent cubic.
                double c1x = cx + 2.0 / 3 * (s.p[0] - cx), c1y = cy + 2.0 / 3 * (s.p[1] - cy);
                double c2x = s.p[2] + 2.0 / 3 * (s.p[0] - s.p[2]), c2y = s.p[3] + 2.0 / 3 * (s.p[1] - s.p[3]);
                cairo_curve_to(cr, c1x, c1y, c2x, c2y, s.p[2], s.p[3]);
                cx = s.p[2];
                cy = s.p[3];
            } else {
                cairo_curve_to(cr, s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]);
                cx = s.p[4];
                cy = s.p[5];
            }
        }
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, p.r, p.g, p.b, p.a);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, p.sr, p.sg, p.sb, p.sa);
        cairo_set_line_width(cr, p.width);
        cairo_set_line_cap(cr, p.cap == 1 ? CAIRO_LINE_CAP_ROUND
                               : p.cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                            : CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(cr, p.dash.data(), static_cast<int>(p.dash.size()), 0);
        cairo_stroke(cr);
    }
    cairo_surface_flush(cairo_get_target(cr));
    const double ms = Ms(Vorn::Testing::ThreadCpuClock::now() - t0);
    if (processMs) *processMs = ProcessCpuMs() - cpu0;
    return ms;
}

// Share of pixels whose premultiplied colour differs by more than 32/255 in any channel.
double DifferingShare(const std::vector<uint8_t>& gl, cairo_surface_t* surface) {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    size_t differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* glRow = gl.data() + static_cast<size_t>(kHeight - 1 - y) * kWidth * 4;
        const uint32_t* cairoRow = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t argb = cairoRow[x];
            const int cairoRgba[4] = {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)};
            bool differs = false;
            for (int k = 0; k < 4; ++k) differs |= std::abs(int(glRow[4 * x + k]) - cairoRgba[k]) > 32;
            differing += differs;
        }
    }
    return double(differing) / (double(kWidth) * kHeight);
}
#endif

// A hidden window whose context owns an offscreen target of the benchmark's size.
struct Offscreen {
    GLFWwindow* window = nullptr;
    GLuint fbo = 0, colour = 0;
    bool Open() {
        if (!std::getenv("DISPLAY") || !glfwInit()) return false;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        window = glfwCreateWindow(64, 64, "canvas-bench", nullptr, nullptr);
        if (!window) return false;
        glfwMakeContextCurrent(window);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~Offscreen() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (colour) glDeleteTextures(1, &colour);
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }
};

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void PrintSpread(const char* what, const std::vector<double>& v, const char* unit) {
    const Spread s = SpreadOf(v);
    std::printf("%-58s min %8.3f  median %8.3f  max %8.3f%s\n", what, s.min, s.median, s.max, unit);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) rounds = std::max(1, std::atoi(argv[1]));
    // Rasterising on the calling thread, as cairo draws on it.
    setenv("LP_NUM_THREADS", "0", 1);
    const std::vector<RandomPath> paths = MakePaths();
    Offscreen target;
    if (!target.Open()) {
        std::printf("canvas: no OpenGL context (run under a display, e.g. xvfb-run)\n");
        return 1;
    }
#ifndef VORN_HAVE_CAIRO
    std::printf("cairo: not available at build time, nothing to compare with\n");
    return 1;
#else
    std::printf("renderer: %s; LP_NUM_THREADS=%s; %dx%d, %d paths, %d rounds\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), std::getenv("LP_NUM_THREADS"), kWidth,
                kHeight, kPaths, rounds);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    Context canvas;
    Context offline;  // never given a program: tessellation alone
    // Every round draws the same paths, as cairo does: both sides work each one out anew.
    canvas.keepShapes = offline.keepShapes = false;
    CanvasFigures last;

    CanvasFrame(canvas, target.fbo, paths, pixels);  // warm-up: program, buffers, caches
    CairoFrame(cr, paths);
    CanvasCpuFrame(offline, paths, last);
    std::vector<double> canvasMs, cpuMs, driverMs, cairoMs, wholeRatio, cpuRatio, driverShare, processRatio;
    for (int r = 0; r < rounds; ++r) {
        const bool canvasFirst = r % 2 == 0;
        double cairo = 0, cairoProcess = 0, canvasProcess = 0;
        if (!canvasFirst) cairo = CairoFrame(cr, paths, &cairoProcess);
        const double before = ProcessCpuMs();
        const CanvasFigures frame = CanvasFrame(canvas, target.fbo, paths, pixels);
        canvasProcess = ProcessCpuMs() - before;
        if (canvasFirst) cairo = CairoFrame(cr, paths, &cairoProcess);
        processRatio.push_back(canvasProcess / cairoProcess);
        last.wholeMs = frame.wholeMs;
        last.cpuMs = CanvasCpuFrame(offline, paths, last);
        canvasMs.push_back(last.wholeMs);
        cpuMs.push_back(last.cpuMs);
        driverMs.push_back(last.wholeMs - last.cpuMs);
        cairoMs.push_back(cairo);
        wholeRatio.push_back(last.wholeMs / cairo);
        cpuRatio.push_back(last.cpuMs / cairo);
        driverShare.push_back((last.wholeMs - last.cpuMs) / last.wholeMs);
    }
    std::printf("canvas: %zu vertices, %zu triangles per frame\n", last.vertices, last.triangles);
    PrintSpread("cairo frame", cairoMs, " ms");
    PrintSpread("canvas whole frame (clear to read-back)", canvasMs, " ms");
    PrintSpread("canvas own CPU (tessellation, no driver calls)", cpuMs, " ms");
    PrintSpread("canvas driver part (upload, rasterise, read-back)", driverMs, " ms");
    PrintSpread("ratio canvas whole frame / cairo", wholeRatio, "");
    PrintSpread("ratio of processor time (all threads), canvas / cairo", processRatio, "");
    PrintSpread("ratio canvas own CPU / cairo", cpuRatio, "");
    PrintSpread("driver share of the canvas frame", driverShare, "");
    std::printf("pixels differing from cairo by more than 32/255: %.2f%%\n", 100 * DifferingShare(pixels, surface));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
#endif
}
