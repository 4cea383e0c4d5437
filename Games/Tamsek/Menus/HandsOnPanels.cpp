// Mouse or touch drags over a hands-on close-up turned into cue strokes.
#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Menus/HandsOn.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek::HandsOn {

namespace {

float Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
float Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
float Length(Point a) { return std::sqrt(Dot(a, a)); }

// The projection is clamped to 0..1, so a point beyond an end measures to that end. A zero-length
// segment measures to a and avoids a division by zero.
float DistanceToSegment(Point p, Point a, Point b) {
    const Point ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(Dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Point q{a.x + ab.x * t, a.y + ab.y * t};
    return Length({p.x - q.x, p.y - q.y});
}

bool Inside(const UI::Rect& r, Point p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

}  // namespace

int Gesture::Stroke(Point pointer, const UI::Rect& area, int32_t batchKind, Point target) {
    // Both ends must lie inside. After a release previous is (-1, -1), which an area on the
    // positive side excludes, so the first held frame gives no stroke.
    if (!Inside(area, previous) || !Inside(area, pointer)) return 0;
    const float u = 0.095f * area.width;
    int direction = 0;
    if (batchKind == 1) {
        const float dx = pointer.x - previous.x;
        // Turning back starts a new cut from the turning point, so a saw motion gives a stroke
        // each way without lifting.
        const bool reversed = (dx > 0 && cutLastDx < 0) || (dx < 0 && cutLastDx > 0);
        if (cutAnchor.x < 0 || reversed) {
            cutAnchor = previous;
            cutConsumed = false;
        }
        if (dx != 0) cutLastDx = dx;
        const float stroke = pointer.x - cutAnchor.x;
        // With an inner width of 1000, u is 95: the cut needs over 57 units sideways and a path
        // within 114 of the tool.
        if (!cutConsumed && std::fabs(stroke) > 0.6f * u && DistanceToSegment(target, cutAnchor, pointer) <= 1.2f * u) {
            direction = stroke > 0 ? 1 : -1;
            cutConsumed = true;
        }
    } else {
        const Point a{previous.x - target.x, previous.y - target.y};
        const Point b{pointer.x - target.x, pointer.y - target.y};
        const float la = Length(a), lb = Length(b);
        if (la >= 0.45f * u && la <= 4 * u && lb >= 0.45f * u && lb <= 4 * u) {
            const float angle = std::atan2(Cross(a, b), Dot(a, b));
            // Steps of 1.3 rad or more are dropped, as a jump across the middle has no clear
            // direction.
            if (std::fabs(angle) < 1.3f) stirAngle += angle;
            if (std::fabs(stirAngle) > 0.7f) {
                direction = stirAngle > 0 ? 1 : -1;
                // The surplus angle is dropped, so another stroke needs over 0.7 rad afresh.
                stirAngle = 0;
            }
        }
    }
    return direction;
}

void Gesture::Follow(bool down, Point pointer) {
    if (down) {
        previous = pointer;
    } else {
        previous = cutAnchor = {-1, -1};
        stirAngle = 0;
        cutLastDx = 0;
    }
}

}  // namespace Tamsek::HandsOn
