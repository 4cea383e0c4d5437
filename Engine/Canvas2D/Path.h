#pragma once
// Paths are flattened when built and stored in device pixels; the polyline clean-up and
// the polygon clipper shared by fill, stroke and clip.
#include <vector>

#include "Engine/Canvas2D/State.h"

namespace Vorn::Canvas2D {

struct Subpath {
    std::vector<Point> points;  // device pixels
    bool closed = false;
    double startX = 0, startY = 0;      // user space
    double currentX = 0, currentY = 0;  // user space: the pen for the next segment
};

// Drops points within 1e-4 of the last kept one (and, when closed, trailing points on top
// of the first). Points that are not finite are dropped too, so NaN or infinite input
// never reaches the triangles.
std::vector<Point> CleanPolyline(const std::vector<Point>& points, bool closed);
// The same into out (its storage kept), for callers that clean a polyline per shape.
void CleanPolylineInto(const std::vector<Point>& points, bool closed, std::vector<Point>& out);

// Sutherland–Hodgman: subject clipped by clip (exact for a convex clip polygon).
std::vector<Point> ClipPolygon(const std::vector<Point>& subject, const std::vector<Point>& clip);

// Device coordinates beyond this are cut off before they reach the GPU, whose clipper
// loses triangles with coordinates near the float limit. Far outside any target.
constexpr float kGuardExtent = 1e6f;
bool InsideGuard(const std::vector<Point>& points);
// The polygon cut to the guard square. Cut points lie exactly on its sides, so a rectangle
// millions of times larger than the target stays a rectangle.
std::vector<Point> ClipPolygonToGuard(const std::vector<Point>& polygon);
// The parts of an open polyline inside the guard square, each an open polyline of its own.
std::vector<std::vector<Point>> ClipPolylineToGuard(const std::vector<Point>& points);

// Segment count from a flattening estimate: lo for NaN, hi for anything too large.
int SegmentCount(double estimate, int lo, int hi);

}  // namespace Vorn::Canvas2D
