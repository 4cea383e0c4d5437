// Fills and strokes 10,000 random paths (curves that cross themselves) per frame and compares
// the canvas's tessellation time with cairo rasterising the same paths into an image.
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Engine/Canvas2D/Context.h"

#ifdef VORN_HAVE_CAIRO
#include <cairo.h>
#endif

using namespace Vorn::Canvas2D;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kPaths = 10000;
constexpr int kFrames = 5;

struct Segment {
    int kind;  // 0 line, 1 quadratic, 2 cubic
    double p[6];
};

struct RandomPath {
    double x, y;
    std::vector<Segment> segments;
    float r, g, b, a;
};

std::vector<RandomPath> MakePaths() {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<RandomPath> paths(kPaths);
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
    }
    return paths;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Tessellation only: the path building, flattening, fills and strokes, without the flush.
struct FrameFigures {
    double tessellationMs = 0, flushMs = 0;
    size_t vertices = 0, triangles = 0;
};

FrameFigures CanvasFrame(Context& c, const std::vector<RandomPath>& paths) {
    FrameFigures out;
    for (const RandomPath& p : paths) {
        auto t0 = std::chrono::steady_clock::now();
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
        c.Stroke();
        out.tessellationMs += Ms(std::chrono::steady_clock::now() - t0);
    }
    out.vertices = c.vertices.size();
    out.triangles = c.indices.size() / 3;
    auto t1 = std::chrono::steady_clock::now();
    c.Flush();
    if (c.programCreated) glFinish();
    out.flushMs = Ms(std::chrono::steady_clock::now() - t1);
    return out;
}

#ifdef VORN_HAVE_CAIRO
double CairoFrame(cairo_t* cr, const std::vector<RandomPath>& paths) {
    auto t0 = std::chrono::steady_clock::now();
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_line_width(cr, 1);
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
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_stroke(cr);
    }
    cairo_surface_flush(cairo_get_target(cr));
    return Ms(std::chrono::steady_clock::now() - t0);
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

}  // namespace

int main() {
    const std::vector<RandomPath> paths = MakePaths();
    Offscreen target;
    const bool gl = target.Open();
    FrameFigures best;
    best.tessellationMs = 1e300;
    {
        Context canvas;
        for (int f = 0; f < kFrames; ++f) {
            if (gl) {
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
                canvas.Begin(kWidth, kHeight, static_cast<int>(target.fbo), 1);
            }
            canvas.strokeStyle = Paint::Solid(Rgba(0, 0, 0, 1));
            FrameFigures figures = CanvasFrame(canvas, paths);
            if (figures.tessellationMs < best.tessellationMs) best = figures;
            if (gl) canvas.End();
        }
    }
    const double tessellation = best.tessellationMs;
    std::printf("canvas: %d paths filled and stroked, %zu vertices, %zu triangles per frame\n", kPaths, best.vertices,
                best.triangles);
    std::printf("canvas tessellation: %.2f ms per frame (best of %d)\n", tessellation, kFrames);
    if (gl)
        std::printf("canvas upload and draw into a %dx%d offscreen target: %.2f ms per frame\n", kWidth, kHeight,
                    best.flushMs);
    else
        std::printf("canvas upload and draw: skipped (no display)\n");

#ifdef VORN_HAVE_CAIRO
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    double cairoMs = 1e300;
    for (int f = 0; f < kFrames; ++f) cairoMs = std::min(cairoMs, CairoFrame(cr, paths));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    std::printf("cairo rasterising the same paths into a %dx%d image: %.2f ms per frame (best of %d)\n", kWidth,
                kHeight, cairoMs, kFrames);
    std::printf("ratio canvas tessellation / cairo: %.3f\n", tessellation / cairoMs);
#else
    std::printf("cairo: not available at build time\n");
#endif
    return 0;
}
