#pragma once
// The drawing state that operations read, and the 2 x 3 transform arithmetic.
#include <cstdint>
#include <vector>

#include "Engine/Canvas2D/Paint.h"

namespace Vorn::Canvas2D {

// A device-space point in pixels of the current target, y downwards.
struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Vec2 {
    double x = 0, y = 0;
};

// A user point (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Transform2D {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    bool operator==(const Transform2D&) const = default;
};

// current × given: the given matrix is applied to a point first.
Transform2D Multiply(const Transform2D& current, const Transform2D& given);
inline Point Apply(const Transform2D& t, double x, double y) {
    return {static_cast<float>(t.a * x + t.c * y + t.e), static_cast<float>(t.b * x + t.d * y + t.f)};
}
// √|det|, which turns user lengths (widths, radii, font sizes) into device pixels.
double UniformScale(const Transform2D& t);

struct ScissorBox {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScissorBox&) const = default;
};

enum CompositeMode : int32_t { kSourceOver = 0, kAdditive = 1, kErase = 2 };
enum LineCap : int32_t { kButtCap = 0, kRoundCap = 1, kSquareCap = 2 };
enum LineJoin : int32_t { kMiterJoin = 0, kRoundJoin = 1 };
enum TextAlign : int32_t { kAlignStart = 0, kAlignCenter = 1, kAlignEnd = 2 };
enum TextBaseline : int32_t { kBaselineAlphabetic = 0, kBaselineMiddle = 1, kBaselineTop = 2, kBaselineBottom = 3 };

// Pushed and popped as one record by Save and Restore. The defaults are the state of
// a new context and of every frame's start.
struct State {
    Transform2D transform;
    double globalAlpha = 1;
    int32_t compositeMode = kSourceOver;
    Paint fillStyle;
    Paint strokeStyle;
    double lineWidth = 1;
    double miterLimit = 10;
    int32_t lineCap = kButtCap;
    int32_t lineJoin = kMiterJoin;
    std::vector<double> lineDash;
    double lineDashOffset = 0;
    int32_t font = 0;
    double fontSize = 16;
    int32_t textAlign = kAlignStart;
    int32_t textBaseline = kBaselineAlphabetic;
    double letterSpacing = 0;
    double textPixelScale = 1;
    // Device pixels; empty means no clip, fewer than three points an empty region.
    std::vector<Point> clipPolygon;
    bool scissorEnabled = false;
    ScissorBox scissorRect;
};

}  // namespace Vorn::Canvas2D
