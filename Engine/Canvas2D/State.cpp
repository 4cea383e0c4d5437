/*
 * Changes the drawing state that a context inherits as its State base. Most setters only overwrite
 * a field, while the transform calls fold a new matrix into the current one. Save copies the whole
 * state onto a stack and Restore moves it back, touching GL only when the scissor differs.
 */
#include <epoxy/gl.h>

#include <cmath>

#include "Engine/Canvas2D/Context.h"

namespace Vorn::Canvas2D {

Transform2D Multiply(const Transform2D& m, const Transform2D& g) {
    Transform2D r;
    r.a = m.a * g.a + m.c * g.b;
    r.b = m.b * g.a + m.d * g.b;
    r.c = m.a * g.c + m.c * g.d;
    r.d = m.b * g.c + m.d * g.d;
    // With m scaling by 2 and g moving by (10, 0), e is 2 * 10 + 0 = 20: the move is scaled too.
    r.e = m.a * g.e + m.c * g.f + m.e;
    r.f = m.b * g.e + m.d * g.f + m.f;
    return r;
}

// The absolute value keeps mirrored transforms from giving NaN; scales of 2 and 8 give 4.
double UniformScale(const Transform2D& t) { return std::sqrt(std::fabs(t.a * t.d - t.c * t.b)); }

void Context::Save() { stateStack.push_back(static_cast<const State&>(*this)); }

void Context::Restore() {
    if (stateStack.empty()) return;
    State& top = stateStack.back();
    bool scissorChanged = top.scissorEnabled != scissorEnabled || !(top.scissorRect == scissorRect);
    // Pending commands were recorded under the current scissor.
    if (scissorChanged) Flush();
    // The scissor was compared above because this overwrites it; top refers into the stack, so the
    // pop comes after.
    static_cast<State&>(*this) = std::move(top);
    stateStack.pop_back();
    if (scissorChanged) {
        if (scissorEnabled) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(scissorRect.x), static_cast<GLint>(scissorRect.y),
                      static_cast<GLsizei>(scissorRect.width), static_cast<GLsizei>(scissorRect.height));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
}

void Context::SetTransform(double a, double b, double c, double d, double e, double f) { transform = {a, b, c, d, e, f}; }

void Context::ResetTransform() { transform = Transform2D{}; }

void Context::Transform(double a, double b, double c, double d, double e, double f) {
    transform = Multiply(transform, {a, b, c, d, e, f});
}

void Context::Translate(double x, double y) { Transform(1, 0, 0, 1, x, y); }

void Context::Rotate(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    Transform(c, s, -s, c, 0, 0);
}

void Context::SetFillStyle(const Paint& paint) { fillStyle = paint; }
void Context::SetStrokeStyle(const Paint& paint) { strokeStyle = paint; }

void Context::SetLineWidth(double width) {
    // Zero, negative, infinite and NaN widths leave the old one in place.
    if (width > 0 && std::isfinite(width)) lineWidth = width;
}

void Context::SetLineCap(int cap) { lineCap = cap; }

void Context::SetLineJoin(int join) { lineJoin = join == kRoundJoin ? kRoundJoin : kMiterJoin; }

void Context::SetLineDash(std::vector<double> dash) {
    // An odd list is repeated so that dashes and gaps pair up: 5, 3, 2 becomes 5, 3, 2, 5, 3, 2.
    if (dash.size() % 2 == 1) {
        size_t n = dash.size();
        for (size_t i = 0; i < n; ++i) dash.push_back(dash[i]);
    }
    lineDash = std::move(dash);
}

void Context::SetLineDashOffset(double offset) { lineDashOffset = offset; }

void Context::SetGlobalAlpha(double alpha) {
    // NaN fails both comparisons, so it is ignored like values out of range.
    if (alpha >= 0 && alpha <= 1) globalAlpha = alpha;
}

void Context::SetCompositeMode(int mode) { compositeMode = mode; }
void Context::SetTextAlign(int align) { textAlign = align; }
void Context::SetTextBaseline(int baseline) { textBaseline = baseline; }

}  // namespace Vorn::Canvas2D
