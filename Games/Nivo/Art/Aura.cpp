// Aura layers: glows, rays, ground rings, rising and falling motes, orbits, ribbons, whirls,
// hand bursts, wisps, footprints, halos and spirals. Every particle comes from AuraHash of its
// layer and number and the time, so nothing is kept between frames.
#include "Games/Nivo/Art/NivoAura.h"

#include <algorithm>
#include <cmath>

#include "Games/Nivo/Art/ArtCommon.h"
#include "Games/Nivo/Data/Loader.h"

namespace Nivo::Draw {

using namespace Art;
using Vorn::Canvas2D::Gradient;
using Layer = ::Nivo::AuraLayer;
using K = AuraLayerKind;

namespace {

// Paints an aura as a stack of layers round a foot point, one pass at a time. Aura walks the
// layers, AuraLayer works out strength and particle count, packs them into a Ctx and hands that to
// the one painter for the layer's kind. A caller runs the behind pass, draws the figure, then runs
// the front pass; the light pass is a separate, additive one. Painters ask Side and FrontRule
// which pass a particle belongs to, so one on a circling path changes pass as it goes round. They
// share one canvas, so each puts back the composite mode, dashes and line caps it changes.
Rgba Colour(const ::Nivo::Rgba& c) { return Rgba::Floats(c.r, c.g, c.b, c.a); }
// Blends the colour channels only and keeps the alpha of a; f = 0 gives a and f = 1 gives b's
// colour. Callers set the alpha afterwards.
Rgba Mix(const Rgba& a, const Rgba& b, double f) {
    return Rgba::Floats(static_cast<float>(a.r + (b.r - a.r) * f), static_cast<float>(a.g + (b.g - a.g) * f),
                        static_cast<float>(a.b + (b.b - a.b) * f), a.a);
}
Rgba TowardWhite(const Rgba& c, double f) {
    return Rgba::Floats(static_cast<float>(c.r + (1 - c.r) * f), static_cast<float>(c.g + (1 - c.g) * f),
                        static_cast<float>(c.b + (1 - c.b) * f), c.a);
}
// Replaces the alpha and clamps it, so painters may pass strengths that overshoot 1, as the blink
// in Fall does.
Rgba Alpha(Rgba c, double a) {
    c.a = static_cast<float>(std::clamp(a, 0.0, 1.0));
    return c;
}

// Lives only for one AuraLayer call. It holds references to the canvas, layer and state, so it
// must not be kept.
struct Ctx {
    Context& c;
    const Layer& L;
    int32_t pass;
    const AuraState& st;
    int32_t seed;
    // A is the layer's strength after state and pass, R its radius times the state's scale, and sc
    // that scale by itself. The order of the fields matters, because AuraLayer fills them by
    // position.
    double t, sc, A, R, flicker;
    int N;
    Rgba col, col2;

    // k picks the trait and i the particle. The step of 97 per layer keeps two equal layers from
    // moving in step; particle 97 of one layer would repeat particle 0 of the next.
    double H(int k, int i) const { return AuraHash(k, i + 97.0 * seed); }

    // Whether a particle (or layer) on the near side belongs to this pass.
    bool Side(bool front) const { return pass == AuraPass::light || front == (pass == AuraPass::front); }
    // A front value of 1 or 0 settles the side for the whole layer. Any other value leaves the
    // choice to the painter, which passes its own answer for this particle.
    bool FrontRule(bool unsetFront) const { return L.front == 1 ? true : (L.front == 0 ? false : unsetFront); }

    // The day and night split: paints normally by day and additively by night.
    template <typename F>
    void Split(F&& paint) const {
        // The light pass paints once, additively, at full weight.
        if (pass == AuraPass::light) {
            c.SetCompositeMode(1);
            paint(1.0);
        } else {
            // Between day and night paint runs twice, so it must give the same picture each time.
            // At night = 0.25 it gets 0.75 * 0.6 = 0.45 in normal mode, then 0.25 additively.
            const double w = std::clamp(st.night, 0.0, 1.0);
            if (w < 0.999) {
                c.SetCompositeMode(0);
                paint((1 - w) * 0.6);
            }
            if (w > 0.001) {
                c.SetCompositeMode(1);
                paint(w);
            }
        }
        c.SetCompositeMode(0);
    }

    // In the light pass a mote becomes a wide soft glow with a weaker additive mote on top. For
    // size 3 the glow's radius is 3 * 3.4 + 3 = 13.2. The glow uses whatever composite mode the
    // caller has set.
    void Particle(int32_t shape, double x, double y, double size, double rotation, const Rgba& colour, int index) const {
        if (pass != AuraPass::light) {
            Mote(c, shape, x, y, size, rotation, colour, t, index, st.reduced);
            return;
        }
        AuraGlow(c, x, y, size * 3.4 + 3, Alpha(colour, colour.a * 0.5));
        c.SetCompositeMode(1);
        Mote(c, shape, x, y, size, rotation, Alpha(colour, colour.a * 0.55), t, index, st.reduced);
        c.SetCompositeMode(0);
    }
};

void Glow(const Ctx& k) {
    const Layer& L = k.L;
    const double p = L.pulse / 2;
    // Swings between 1 - pulse and 1 at speed cycles per second, so a pulse of 0.4 moves between
    // 0.6 and 1 and never brightens past A.
    double g = (1 - p + p * std::sin(2 * kPi * L.speed * k.t)) * k.A;
    // Two sines of unrelated rates make the flicker look irregular; at flicker 1 they change the
    // strength by at most 20 percent.
    if (k.flicker > 0) g *= 1 + (std::sin(13.1 * k.t) + std::sin(7.3 * k.t)) * k.flicker * 0.1;
    k.c.Save();
    Translate(k.c, 0, -L.y);
    // The floor keeps a squash of 0 from flattening the transform to nothing.
    Scale(k.c, 1, std::max(L.squash, 0.05));
    k.Split([&](double s) {
        // The gradient is laid out after the scale, so it is squashed into an ellipse together
        // with the circle.
        Gradient gr = Gradient::Radial(0, 0, 0, 0, 0, k.R);
        gr.AddColorStop(0, Alpha(k.col, s * g)).AddColorStop(0.5, Alpha(Mix(k.col, k.col2, 0.5), s * g * 0.38)).AddColorStop(1, Alpha(k.col2, 0));
        k.c.SetFillStyle(Paint::FromGradient(gr));
        FillCircle(k.c, 0, 0, k.R);
    });
    k.c.Restore();
}

void Rays(const Ctx& k) {
    const Layer& L = k.L;
    // Uses the layer's own count, not k.N, so density and reduced motion do not thin the rays. The
    // minimum of 1 keeps the division below valid.
    const int n = std::max(L.count, 1);
    k.c.Save();
    Translate(k.c, 0, -L.y);
    k.Split([&](double s) {
        Gradient gr = Gradient::Radial(0, 0, 0.08 * k.R, 0, 0, k.R);
        gr.AddColorStop(0, Alpha(k.col, s * k.A)).AddColorStop(0.55, Alpha(Mix(k.col, k.col2, 0.5), s * k.A * 0.6)).AddColorStop(1, Alpha(k.col2, 0));
        k.c.SetFillStyle(Paint::FromGradient(gr));
        k.c.BeginPath();
        for (int i = 0; i < n; ++i) {
            // The whole fan turns at speed radians per second. h is half a ray's angle and varies
            // from 0.75 to 1.25 times the width, so 0.09 gives 0.0675 to 0.1125.
            const double a = i * 2 * kPi / n + k.t * L.speed, h = (0.75 + 0.5 * k.H(3, i)) * L.width;
            k.c.MoveTo(0, 0);
            k.c.LineTo(k.R * std::cos(a - h), k.R * std::sin(a - h));
            k.c.LineTo(k.R * std::cos(a + h), k.R * std::sin(a + h));
            k.c.ClosePath();
        }
        // All rays are one path filled once.
        k.c.Fill();
    });
    k.c.Restore();
}

void Ground(const Ctx& k) {
    const Layer& L = k.L;
    Context& c = k.c;
    const double rx = k.R, ry = k.R * L.squash, d = k.t * L.speed;
    // The faint disc inside the ring belongs to the normal pass only; in the light pass the ring
    // and its ornaments are added to the picture instead.
    if (k.pass != AuraPass::light) {
        Ellipse(c, 0, 0, rx, ry, Alpha(k.col2, k.A * 0.16));
    } else {
        c.SetCompositeMode(1);
    }
    const bool runes = L.style == static_cast<int32_t>(RingStyle::runes);
    if (L.style == static_cast<int32_t>(RingStyle::dashed)) {
        // The ellipse's length is estimated as pi * (rx + ry) and cut into equal dashes and gaps:
        // a count of 10 makes 20 pieces. The minimum of 2 avoids dividing by zero when the count
        // is 0.
        const double circ = kPi * (rx + ry), m = std::max(2 * L.count, 2);
        c.SetLineDash({circ / m, circ / m});
        // Turns the angle d into a length along the ring, so the dashes travel one full lap when d
        // reaches 2 pi.
        c.SetLineDashOffset(-d * circ / (2 * kPi));
    }
    // Runes with a width of 0 stand without a ring; the other styles stroke it whatever the width.
    if (!(runes && L.width == 0)) {
        SetStroke(c, Alpha(k.col, k.A));
        c.SetLineWidth(L.width);
        c.BeginPath();
        c.Ellipse(0, 0, rx, ry, 0, 0, 2 * kPi);
        c.Stroke();
    }
    // The dash pattern is canvas state, so it is cleared before anything else is stroked.
    c.SetLineDash({});
    c.SetLineDashOffset(0);
    if (L.style == static_cast<int32_t>(RingStyle::frost)) {
        for (int i = 0; i < k.N; ++i) {
            // The crystals creep round at 0.15 of the layer's speed, while tw makes each twinkle
            // between 0.1 and 1 in its own phase.
            const double a = i * 2 * kPi / k.N + 0.15 * d;
            const double tw = 0.55 + 0.45 * std::sin(2.6 * k.t + 2.1 * i);
            const double z = (0.6 + 0.5 * k.H(5, i)) * L.size * (0.85 + 0.15 * tw);
            c.Save();
            Translate(c, rx * std::cos(a), ry * std::sin(a));
            Scale(c, 1, 0.7);
            // Lifted by 0.9 z. A crystal of size 0.7 z reaches 1.015 z down from its centre, so
            // its lower tip rests just about on the ring.
            Mote(c, static_cast<int32_t>(AuraShape::crystal), 0, -0.9 * z, 0.7 * z, 0.5 * std::cos(a),
                 Alpha(Mix(k.col, k.col2, k.H(9, i)), k.A * tw), k.t, i, k.st.reduced);
            c.Restore();
        }
    } else if (runes) {
        for (int i = 0; i < k.N; ++i) {
            const double a = i * 2 * kPi / k.N + d;
            // Runs between 1 - blink and 1, so a blink of 0 keeps the runes steady and 1 lets them
            // go dark.
            const double b = 1 - (0.5 - 0.5 * std::sin(2.2 * k.t + 1.3 * i)) * L.blink;
            c.Save();
            Translate(c, rx * std::cos(a), ry * std::sin(a));
            // Flattens each rune as if it lay on the ground: 0.55 of its height at the sides of
            // the ring, 0.8 at the front and back.
            Scale(c, 1, std::fabs(std::sin(a)) * 0.25 + 0.55);
            if (k.pass == AuraPass::light) AuraGlow(c, 0, 0, 2.6 * L.size, Alpha(k.col, b * k.A * 0.4));
            SetFill(c, Alpha(Mix(k.col, k.col2, k.H(4, i)), b * k.A));
            Rune(c, i, L.size, std::max(0.24 * L.size, 0.6));
            c.Restore();
        }
    }
    c.SetCompositeMode(0);
}

void Rise(const Ctx& k) {
    const Layer& L = k.L;
    for (int i = 0; i < k.N; ++i) {
        // When the layer sets no side, the hash sends about 45 percent of the particles to the
        // front. It depends on the number alone, so a particle keeps its side for good.
        if (!k.Side(k.FrontRule(k.H(21, i) > 0.55))) continue;
        // u is how far the particle has climbed, 0 to 1, and wraps round. Each one starts at its
        // own point and runs at 0.75 to 1.25 times the speed.
        const double u = Frac(k.H(2, i) + (0.75 + 0.5 * k.H(1, i)) * L.speed * k.t);
        const double x = std::sin(2.1 * i + 1.3 * k.t) * L.sway + (2 * k.H(3, i) - 1) * k.R;
        const double y = -(u * L.height * k.sc + L.y);
        // Fades in over the first fifth of the climb and out from about u = 0.62. Being 0 at both
        // ends hides the jump when u wraps.
        double a = std::min(5 * u, 1.0) * k.A * std::min(2.6 * (1 - u), 1.0);
        double z = (0.8 + 0.4 * k.H(4, i)) * (1 - 0.35 * u) * L.size;
        // The hash takes a new value 18 times a second, and a particle is dimmed for that tick
        // with a chance of 0.35 * flicker.
        if (k.flicker > 0 && k.flicker * 0.35 > AuraHash(7, 31.0 * i + 97.0 * k.seed + std::floor(18 * k.t))) a *= 0.35;
        if (L.blink > 0) {
            const double v = std::sin((k.H(8, i) + 1.4) * k.t + 2.4 * i);
            a *= L.blink * std::pow(0.5 + 0.5 * v, 2) + 1 - L.blink;
        }
        const Rgba colour = Alpha(Mix(k.col, k.col2, k.H(5, i)), a);
        // Over the last fifth the particle swells to 1.5 times its size and throws out a ring of
        // six dots. At u = 0.9, q is 0.5 and the dots stand 3.5 beyond z. The light pass leaves
        // the dots out.
        if (L.pop && u > 0.8) {
            const double q = (u - 0.8) / 0.2;
            z *= 1 + 0.5 * q;
            if (k.pass != AuraPass::light) {
                SetFill(k.c, Alpha(colour, (1 - q) * k.A * 0.9));
                for (int j = 0; j < 6; ++j) {
                    const double an = j * 2 * kPi / 6 + i, dist = 7 * q + z;
                    FillCircle(k.c, x + dist * std::cos(an), y + dist * std::sin(an), 0.3 + 0.9 * (1 - q));
                }
            }
        }
        // The random starting angle is used only for spinning shapes, so the others stay upright
        // apart from a sway of a quarter radian.
        const double rot = (L.spin != 0 ? k.H(6, i) * 2 * kPi : 0) + L.spin * k.t + 0.25 * std::sin(i + 1.7 * k.t);
        k.Particle(L.shape, x, y, z, rot, colour, i);
    }
}

void Fall(const Ctx& k) {
    const Layer& L = k.L;
    for (int i = 0; i < k.N; ++i) {
        if (!k.Side(k.FrontRule(k.H(21, i) > 0.5))) continue;
        // Same wrapping progress as in Rise, but y uses 1 - u, so the particle starts at the top
        // and comes down to L.y.
        const double u = Frac(k.H(2, i) + (0.7 + 0.6 * k.H(1, i)) * L.speed * k.t);
        const double x = std::sin(1.7 * i + 0.9 * k.t) * L.sway + (2 * k.H(3, i) - 1) * k.R;
        const double y = -((1 - u) * L.height * k.sc + L.y);
        double a = std::min(6 * u, 1.0) * k.A * std::min(5 * (1 - u), 1.0);
        // The cube makes the glints short. At blink 1 the factor peaks at 1.6, which Alpha then
        // clamps.
        if (L.blink > 0) a *= std::pow(0.5 + 0.5 * std::sin(3.1 * i + 5.3 * k.t), 3) * L.blink * 1.6 + 1 - L.blink;
        k.Particle(L.shape, x, y, (0.7 + 0.6 * k.H(4, i)) * L.size, L.spin * k.t + i, Alpha(Mix(k.col, k.col2, k.H(5, i)), a), i);
    }
}

void Orbit(const Ctx& k) {
    const Layer& L = k.L;
    Context& c = k.c;
    const double rx = k.R, ry = k.R * L.squash;
    // Gives the point on the swaying, tilted and bobbing path for any angle. Particle and trail
    // both use it, so the trail lies on the same path.
    auto place = [&](double theta, int n, double& x, double& y) {
        // Sway is taken as a share of the radius: 3 on a radius of 30 moves the path in and out by
        // 10 percent. The floor of 1 guards the division.
        const double w = 1 + (L.sway > 0 ? std::sin(1.3 * k.t + 2.1 * n) * L.sway / std::max(rx, 1.0) : 0);
        const double px = rx * std::cos(theta) * w, py = ry * std::sin(theta) * w;
        x = px * std::cos(L.tilt) - py * std::sin(L.tilt);
        y = px * std::sin(L.tilt) + py * std::cos(L.tilt) - L.y + std::sin(2.3 * n + 1.7 * k.t) * L.bob;
    };
    int shooter = -1;
    double v = 0;
    // Time is cut into windows of L.shoot seconds. The window's number picks one particle by hash,
    // and v is the time since the window began.
    if (L.shoot > 0 && k.N > 0) {
        const double e = std::floor(k.t / L.shoot);
        shooter = static_cast<int>(AuraHash(11, e + 97.0 * k.seed) * k.N) % k.N;
        v = k.t - e * L.shoot;
    }
    const double sigma = L.speed >= 0 ? 1 : -1;
    for (int n = 0; n < k.N; ++n) {
        // Evenly spaced round the circle, with up to 0.2 radians of jitter either way that stays
        // fixed for each particle.
        const double theta = (k.H(1, n) - 0.5) * 0.4 + n * 2 * kPi / k.N + L.speed * k.t;
        // Only the shooting star has its own side rule; the rest of this pass's work is for
        // particles on its side.
        const bool shooting = n == shooter && v < 0.9;
        if (!shooting && !k.Side(k.FrontRule(std::sin(theta) > 0))) continue;
        // Slightly larger at the near side of the path, where the sine is positive, and smaller at
        // the far side.
        const double z = (0.85 + 0.3 * k.H(2, n)) * L.size * (1 + 0.12 * std::sin(theta));
        double F = k.A;
        if (L.blink > 0)
            F = k.A * (L.blink * std::pow(0.5 + 0.5 * std::sin((1.1 + 1.4 * k.H(3, n)) * k.t + 2 * kPi * k.H(4, n)), 2) + 1 - L.blink);
        if (k.flicker > 0) F *= 1 - (0.5 + 0.5 * std::sin(19 * k.t + 4.1 * n)) * k.flicker * 0.25;
        double x, y;
        place(theta, n, x, y);
        const Rgba colour = Mix(k.col, k.col2, k.H(5, n));
        if (shooting) {
            if (!k.Side(k.FrontRule(true))) continue;
            const double g = v / 0.9;
            // The direction is the tangent of the path in the sense of travel, with an upward pull
            // of 0.8 added.
            const double dx = -std::sin(theta) * sigma, dy = std::cos(theta) * sigma * L.squash - 0.8;
            if (k.pass == AuraPass::light) c.SetCompositeMode(1);
            for (int j = 1; j <= 8; ++j) {
                const double gk = g - 0.035 * j;
                // The tail dots sit at earlier moments of the flight. Those from before the start
                // do not exist, so the tail grows out of the orbit.
                if (gk < 0) break;
                Circle(c, x + gk * dx * 90 * k.sc, y + gk * dy * 60 * k.sc, (1 - j / 10.0) * 0.45 * z,
                       Alpha(k.col2, (1 - j / 9.0) * (1 - g) * F * 0.7));
            }
            c.SetCompositeMode(0);
            k.Particle(L.shape, x + g * dx * 90 * k.sc, y + g * dy * 60 * k.sc, (1 + 0.3 * g) * z, 3 * k.t, Alpha(colour, (1 - g) * F), n);
            continue;
        }
        // After the 0.9 seconds of flight the particle is back in orbit and fades in until 1.6; at
        // v = 1.25 it is at half strength.
        if (n == shooter && v < 1.6) F *= (v - 0.9) / 0.7;
        if (k.pass == AuraPass::light) c.SetCompositeMode(1);
        // Runs from the far end to the near one, so the larger and brighter dots lie on top.
        for (int j = L.trail; j >= 1; --j) {
            double tx, ty;
            // Each dot sits 0.085 radians further back against the direction of travel; a trail of
            // 4 covers 0.34 radians.
            place(theta - sigma * 0.085 * j, n, tx, ty);
            Circle(c, tx, ty, (1 - static_cast<double>(j) / (L.trail + 2)) * 0.5 * z,
                   Alpha(colour, (1 - static_cast<double>(j) / (L.trail + 1)) * F * 0.45));
        }
        c.SetCompositeMode(0);
        k.Particle(L.shape, x, y, z, (L.spin != 0 ? k.H(6, n) * 2 * kPi : 0) + L.spin * k.t, Alpha(colour, F), n);
    }
}

void Ribbon(const Ctx& k) {
    const Layer& L = k.L;
    Context& c = k.c;
    const double phi = k.t * L.speed;
    k.Split([&](double s) {
        for (int i = 0; i < k.N; ++i) {
            const double X = k.R, th = (1.15 - 0.15 * i) * k.sc * L.width;
            // A single ribbon takes the first colour; the test also avoids dividing by N - 1 = 0.
            const Rgba colour = Mix(k.col, k.col2, k.N < 2 ? 0 : static_cast<double>(i) / (k.N - 1));
            const double o = (1 - 0.12 * i) * s * k.A;
            const double up = i * L.height * k.sc + L.y, u = -up;
            auto centre = [&](double sp) {
                return u - L.sway * std::sin(3.1 * sp + phi + 1.7 * i) - 0.25 * L.sway * std::sin(7.3 * sp - 0.7 * phi + i);
            };
            // The half sine brings the thickness to 0 at both ends, so the band closes in points
            // instead of blunt edges.
            auto thick = [&](double sp) {
                return (0.55 + 0.45 * std::sin(9 * sp + 1.3 * phi + 2 * i)) * std::min(2.6 * std::sin(kPi * sp), 1.0) * th;
            };
            // Runs upward from just below the band to just above its highest reach, with margins
            // for the sway. The band is brightest near its lower edge and fades out towards the
            // top.
            Gradient g = Gradient::Linear(0, -up + 1.3 * L.sway + 1.5, 0, u - 1.3 * L.sway - th);
            g.AddColorStop(0, Alpha(colour, 0)).AddColorStop(0.14, Alpha(colour, o)).AddColorStop(0.45, Alpha(colour, o / 2)).AddColorStop(1, Alpha(colour, 0));
            c.SetFillStyle(Paint::FromGradient(g));
            c.BeginPath();
            // Traces the lower edge from left to right; the next loop comes back along the upper
            // edge and closes the shape.
            for (int j = 0; j <= 20; ++j) {
                const double sp = j / 20.0, x = X * (2 * sp - 1);
                if (j == 0)
                    c.MoveTo(x, centre(sp) + 1.5);
                else
                    c.LineTo(x, centre(sp) + 1.5);
            }
            for (int j = 20; j >= 0; --j) {
                const double sp = j / 20.0;
                c.LineTo(X * (2 * sp - 1), centre(sp) - thick(sp));
            }
            c.ClosePath();
            c.Fill();
            for (int q = 0; q < 5; ++q) {
                // Five bright streaks per ribbon drift along it, odd ones right and even ones left
                // for a positive speed. Mapping to 0.1 to 0.9 keeps them off the tapered ends.
                const double sp = Frac(AuraHash(12, 97.0 * k.seed + 7 * i + q) + 0.03 * k.t * L.speed * (q % 2 == 1 ? 1 : -1)) * 0.8 + 0.1;
                const double b = centre(sp) + 1, m = thick(sp) * 0.95, x = X * (2 * sp - 1);
                Gradient sg = Gradient::Linear(0, b, 0, b - m);
                sg.AddColorStop(0, Alpha(colour, 0.9 * o)).AddColorStop(1, Alpha(colour, 0));
                c.SetFillStyle(Paint::FromGradient(sg));
                c.FillRect(x - 0.8 * k.sc, b - m, 1.6 * k.sc, m);
            }
        }
    });
}

void Whirl(const Ctx& k) {
    const Layer& L = k.L;
    Context& c = k.c;
    // The outer radius is held at least 1 beyond the inner one, so the range stays valid even if
    // inner is set larger than radius.
    const double r0 = k.sc * L.inner, r1 = std::max(k.R, r0 + 1);
    for (int i = 0; i < k.N; ++i) {
        const double rho = r0 + k.H(1, i) * (r1 - r0);
        // Streaks nearer the middle turn faster: at half the outer radius the rate doubles. The
        // floor of 8 stops it from running away close to the centre.
        const double theta = (0.8 + 0.5 * k.H(3, i)) * L.speed * (r1 / std::max(rho, 8.0)) * 0.6 * k.t + 2 * kPi * k.H(4, i);
        // The side is decided by the head of the streak, so the whole streak is painted in one
        // pass even where it crosses over.
        if (!k.Side(k.FrontRule(std::sin(theta) > 0))) continue;
        const double h = -(k.H(2, i) * L.height * k.sc + L.y);
        const double lambda = 0.55 + 0.55 * k.H(5, i), e = (0.55 + 0.45 * k.H(6, i)) * k.A;
        auto at = [&](double a) { return Pt{rho * std::cos(a), rho * L.squash * std::sin(a) + h}; };
        if (L.width > 0) {
            c.SetLineCap(1);
            // Each piece starts where the one before ended (the same angle, so the same point).
            Pt p0{};
            // Five pieces run back from the head, each thinner and fainter, from full strength
            // down to a fifth. The midpoint bends each piece to follow the curve.
            for (int j = 0; j < 5; ++j) {
                const double a0 = theta - j * lambda / 5, a1 = theta - (j + 1) * lambda / 5;
                if (j == 0) p0 = at(a0);
                const Pt pm = at((a0 + a1) / 2), p1 = at(a1);
                SetStroke(c, Alpha(k.col, (1 - j / 5.0) * e));
                c.SetLineWidth((1 - 0.12 * j) * L.width);
                c.BeginPath();
                c.MoveTo(p0.x, p0.y), c.LineTo(pm.x, pm.y), c.LineTo(p1.x, p1.y);
                c.Stroke();
                p0 = p1;
            }
            c.SetLineCap(0);
        }
        if (L.size > 0) {
            const Pt p = at(theta);
            k.Particle(L.shape, p.x, p.y, (0.7 + 0.5 * k.H(7, i)) * L.size, 2 * k.t + i, Alpha(Mix(k.col, k.col2, k.H(8, i)), e), i);
        }
    }
    // The flash is left out under reduced motion. In the front pass it is skipped as well, so it
    // shows in the behind and light passes only.
    if (L.flash <= 0 || k.st.reduced || k.pass == AuraPass::front) return;
    const double cyc = std::floor(k.t / L.flash), n = cyc + 97.0 * k.seed;
    // p is the time since this cycle's flash began. The hash delays the start by up to half a
    // cycle, so flashes do not come at a steady beat.
    const double p = k.t - cyc * L.flash - AuraHash(13, n) * L.flash * 0.5;
    // Lit twice, for 0.07 seconds and again from 0.13 to 0.22, the second time at 0.7 of the
    // strength.
    if (!(p >= 0 && p < 0.3 && (p < 0.07 || (p > 0.13 && p < 0.22)))) return;
    const double side = AuraHash(14, n) < 0.5 ? -1 : 1;
    const double x0 = side * (r0 + (0.3 + 0.5 * AuraHash(15, n)) * (r1 - r0));
    const double q = (p < 0.07 ? 1 : 0.7) * k.A;
    // The bolt reaches from a quarter of the whirl's height to 16 units above its top.
    const double yLow = -(0.25 * L.height * k.sc + L.y), yTop = -((L.height + 16) * k.sc + L.y);
    c.SetCompositeMode(1);
    AuraGlow(c, x0, (yLow + yTop) / 2, 0.9 * (yLow - yTop), Rgba::Floats(0.75f, 0.85f, 1, static_cast<float>(0.3 * q)));
    c.SetCompositeMode(0);
    c.SetLineCap(1);
    // A wide pale blue stroke goes first and a thin white one over it.
    for (int pass = 0; pass < 2; ++pass) {
        SetStroke(c, pass == 0 ? Rgba::Floats(0.6f, 0.78f, 1, static_cast<float>(0.45 * q)) : Rgba::Floats(1, 1, 1, static_cast<float>(q)));
        c.SetLineWidth(pass == 0 ? 3.4 : 1.3);
        c.BeginPath();
        c.MoveTo(x0, yTop);
        // The offsets come from the joint's number and the cycle, not the time, so both strokes
        // follow the same line and the bolt holds still while it is lit.
        for (int j = 1; j <= 6; ++j)
            c.LineTo(x0 + (AuraHash(16, j + 97.0 * k.seed + 7 * cyc) - 0.5) * 12 * k.sc + side * 1.5 * j * k.sc, yTop + (yLow - yTop) * j / 6);
        c.Stroke();
    }
    c.SetLineCap(0);
}

void Burst(const Ctx& k) {
    const Layer& L = k.L;
    Context& c = k.c;
    // Goes to the front unless the layer says otherwise, since it springs from the hands.
    if (!k.Side(k.FrontRule(true))) return;
    const double hy = k.st.handsY;
    for (double side : {-1.0, 1.0}) {
        const double e = k.flicker > 0 ? 0.75 + 0.25 * std::sin(2.3 * side + 31 * k.t) : 1;
        k.Split([&](double s) { AuraGlow(c, 15.5 * side, hy - 2, L.size * 3.4 * e, Alpha(k.col, s * k.A * 0.8)); });
        Circle(c, 15.5 * side, hy - 2, L.size * 0.5 * e, Alpha(TowardWhite(k.col, 0.6), k.A));
    }
    for (double side : {-1.0, 1.0})
        for (int p = 0; p < k.N; ++p) {
            // Gives the two hands separate numbers, so their sparks differ: p = 2 is 4 on the left
            // and 5 on the right.
            const int E = 2 * p + (side > 0 ? 1 : 0);
            const double u = Frac(k.H(2, E) + (0.8 + 0.6 * k.H(1, E)) * L.speed * k.t);
            // Starts from straight up and leans outwards by 0.25 to 1.35 radians, mirrored by
            // side.
            const double a = side * (0.25 + 1.1 * k.H(3, E)) - kPi / 2, r = (0.6 + 0.4 * k.H(4, E)) * u * k.R;
            // The 9 * u * u term pulls the spark down more and more as it ages, which bends its
            // path like a fall.
            const double x = 15.5 * side + r * std::cos(a), y = hy + r * std::sin(a) + 9 * u * u;
            double alpha = std::pow(1 - u, 1.2) * k.A * std::min(10 * u, 1.0);
            // Picks the sparks to dim 26 times a second; the 17 keeps the two hands from sharing a
            // draw.
            if (k.flicker > 0 && k.flicker * 0.45 > AuraHash(9, 34.0 * p + (side > 0 ? 17 : 0) + 97.0 * k.seed + std::floor(26 * k.t)))
                alpha *= 0.15;
            const Rgba colour = Alpha(Mix(k.col, k.col2, u), alpha);
            // The short streak behind the spark is for the normal passes; the light pass has the
            // glow from Particle instead.
            if (k.pass != AuraPass::light) {
                SetFill(c, Alpha(colour, alpha / 2));
                FillSegment(c, x - 4 * k.sc * std::cos(a), y - 4 * k.sc * std::sin(a) - 2 * u, x, y, std::max(0.45 * L.size, 0.6));
            }
            k.Particle(L.shape, x, y, (1 - 0.5 * u) * L.size, 3 * u + E, colour, E);
        }
}

void Wisps(const Ctx& k) {
    const Layer& L = k.L;
    Context& c = k.c;
    const double rx = k.R, ry = k.R * L.squash, cy = -L.y;
    for (int i = 0; i < k.N; ++i) {
        const double theta = i * 2 * kPi / k.N + L.speed * k.t;
        if (!k.Side(k.FrontRule(std::sin(theta) > 0))) continue;
        const Rgba colour = Mix(k.col, k.col2, k.N < 2 ? 0 : static_cast<double>(i) / (k.N - 1));
        const double a = k.A;
        // The bob runs at twice the angle, so the path rises and dips twice on each lap, in a
        // different phase for each wisp.
        auto at = [&](double th) { return Pt{rx * std::cos(th), std::sin(2 * th + 1.3 * i) * L.bob + ry * std::sin(th) + cy}; };
        if (k.pass == AuraPass::light) c.SetCompositeMode(1);
        for (int j = L.trail; j >= 1; --j) {
            const double f = 1 - static_cast<double>(j) / (L.trail + 1);
            // Works out where the head was 0.05 seconds earlier per step, so the trail gets longer
            // with speed: 8 steps at 1.1 cover 0.44 radians.
            const Pt p = at((k.t - 0.05 * j) * L.speed + i * 2 * kPi / k.N);
            Circle(c, p.x, p.y, (0.3 + 0.55 * f) * L.size, Alpha(colour, std::pow(f, 1.6) * a * 0.55));
        }
        const Pt head = at(theta);
        AuraGlow(c, head.x, head.y, 3.2 * L.size, Alpha(colour, 0.6 * a));
        c.SetCompositeMode(0);
        Circle(c, head.x, head.y, 0.62 * L.size, Alpha(colour, a));
        Circle(c, head.x, head.y, 0.32 * L.size, Alpha(TowardWhite(colour, 0.75), a));
    }
}

void Prints(const Ctx& k) {
    const Layer& L = k.L;
    Context& c = k.c;
    // Prints lie on the ground, so they are left to the behind and light passes.
    if (k.pass == AuraPass::front) return;
    // D counts the prints laid so far and k0 is the number of the newest, so speed is in prints
    // per second.
    const double rx = k.R, ry = k.R * L.squash, D = k.t * L.speed, k0 = std::floor(D);
    for (int j = 0; j < k.N; ++j) {
        // The angle depends only on the print's number, 22 to a lap, so a print stays where it was
        // laid while new ones appear ahead.
        const double n = k0 - j, theta = 2 * kPi * n / 22;
        // Odd and even numbers fall 7 percent outside and inside the ring, which gives a left and
        // a right foot.
        const double s = 1 + (static_cast<int64_t>(n) % 2 != 0 ? 0.07 : -0.07);
        // D - n is the print's age in steps. It appears within a quarter step and is gone after N:
        // with D = 12.5 and N = 10, print 12 has 0.95 left before the power, print 3 only 0.05.
        const double fade = std::pow(std::clamp(1 - (D - n) / std::max(k.N, 1), 0.0, 1.0), 1.3) * k.A * std::min(4 * (D - n), 1.0);
        c.Save();
        Translate(c, rx * std::cos(theta) * s, ry * std::sin(theta) * s);
        Scale(c, 1, 0.62);
        // Turns the print along the walking direction. The quarter turn is added because the
        // shapes point up when not rotated.
        c.Rotate(std::atan2(ry * std::cos(theta), -rx * std::sin(theta)) + kPi / 2);
        if (k.pass == AuraPass::light) c.SetCompositeMode(1);
        Mote(c, L.shape, 0, 0, L.size, 0, Alpha(k.col, fade), k.t, static_cast<int32_t>(n), k.st.reduced);
        c.SetCompositeMode(0);
        c.Restore();
    }
}

void Halo(const Ctx& k) {
    const Layer& L = k.L;
    Context& c = k.c;
    const double cy = -L.y, p = L.pulse / 2, b = 1 - p + p * std::sin(2 * kPi * L.speed * k.t);
    // Only this glow goes through Split; the disc and the ring below are painted the same by day
    // and by night.
    k.Split([&](double s) { AuraGlow(c, 0, cy, 1.7 * k.R, Alpha(k.col2, s * k.A * 0.45 * b)); });
    // With a size the halo carries a shaded ball with three spots and an outline; with 0 only the
    // glow and the ring are left.
    if (L.size > 0) {
        const double z = L.size;
        Gradient g = Gradient::Radial(-0.3 * z, cy - 0.3 * z, 0, 0, cy, z);
        g.AddColorStop(0, Alpha(k.col, 0.95 * k.A)).AddColorStop(1, Alpha(Mix(k.col, k.col2, 0.4), 0.8 * k.A));
        c.SetFillStyle(Paint::FromGradient(g));
        FillCircle(c, 0, cy, z);
        SetFill(c, Alpha(Mix(k.col, k.col2, 0.7), 0.25 * k.A));
        FillCircle(c, 0.35 * z, cy - 0.2 * z, 0.2 * z);
        FillCircle(c, -0.25 * z, cy + 0.35 * z, 0.13 * z);
        FillCircle(c, 0.1 * z, cy + 0.45 * z, 0.09 * z);
        SetStroke(c, Alpha(k.col2, 0.55 * k.A));
        c.SetLineWidth(1);
        c.BeginPath();
        c.Ellipse(0, cy, z, z, 0, 0, 2 * kPi);
        c.Stroke();
    }
    if (L.width > 0) {
        SetStroke(c, Alpha(k.col, 0.8 * k.A * b));
        c.SetLineWidth(L.width);
        c.BeginPath();
        c.Ellipse(0, cy, k.R, k.R, 0, 0, 2 * kPi);
        c.Stroke();
    }
}

void Spiral(const Ctx& k) {
    const Layer& L = k.L;
    for (int i = 0; i < k.N; ++i) {
        // The i / N term spreads the particles evenly along the climb, and the hashes loosen both
        // that spacing and the pace.
        const double v = (0.8 + 0.4 * k.H(1, i)) * L.speed * k.t + static_cast<double>(i) / std::max(k.N, 1) + 0.2 * k.H(2, i);
        // Here the layer's width is the number of turns made on the way up, so 1.5 gives one and a
        // half.
        const double u = Frac(v), theta = 2 * kPi * k.H(3, i) + 2 * kPi * u * L.width;
        if (!k.Side(k.FrontRule(std::sin(theta) > 0))) continue;
        // The path narrows to 65 percent of its radius at the top.
        const double rho = (0.85 + 0.3 * k.H(4, i)) * (1 - 0.35 * u) * k.R;
        const double x = rho * std::cos(theta), y = rho * std::sin(theta) * L.squash - (u * L.height * k.sc + L.y);
        const double a = std::min(5 * u, 1.0) * k.A * std::min(3 * (1 - u), 1.0);
        k.Particle(L.shape, x, y, (0.8 + 0.4 * k.H(5, i)) * L.size, 2 * kPi * k.H(6, i) + L.spin * k.t + theta / 2,
                   Alpha(Mix(k.col, k.col2, k.H(7, i)), a), i);
    }
}

}  // namespace

// The fraction of a greatly enlarged sine: the same k and n give the same value, from 0 up to 1,
// with no stored state. Changing a constant here would move every particle of every aura.
double AuraHash(int k, double n) {
    const double v = std::sin(n * 12.9898 + 78.233 * k + 1.618) * 43758.5453;
    return v - std::floor(v);
}

// Number 0 means no aura, so the first entry of the table is not returned, and numbers out of
// range give null as well. The pointer leads into the current data and must not outlive it.
const AuraLook* AuraAt(int32_t n) {
    const auto& auras = CurrentData().auras;
    if (n <= 0 || n >= static_cast<int32_t>(auras.size())) return nullptr;
    return &auras[static_cast<size_t>(n)];
}

// Accepts null, so the result of AuraAt can be passed straight in. Each layer's index becomes its
// seed, so reordering the layers of a look changes how their particles fall.
void Aura(Context& ctx, const AuraLook* aura, double x, double y, int32_t pass, const AuraState& state) {
    if (!aura || aura->layers.empty() || state.alpha <= 0) return;
    ctx.Save();
    Translate(ctx, x, y);
    for (size_t i = 0; i < aura->layers.size(); ++i) AuraLayer(ctx, aura->layers[i], pass, state, static_cast<int32_t>(i));
    ctx.Restore();
}

void AuraLayer(Context& ctx, const ::Nivo::AuraLayer& layer, int32_t pass, const AuraState& state, int32_t seed) {
    const K kind = static_cast<K>(layer.kind);
    if (pass == AuraPass::light) {
        if (!layer.light || state.lightPass <= 0.01) return;
        if (kind == K::glow || kind == K::rays || kind == K::halo) return;
    }
    // Combines the state's and the layer's alpha, and in the light pass 0.85 of its strength.
    // Layers too faint to see stop here, before any work per particle.
    const double A = state.alpha * layer.alpha * (pass == AuraPass::light ? 0.85 * state.lightPass : 1);
    if (A <= 0.002) return;
    // Rounds up, so a count of 5 under reduced motion gives 3. The small subtraction keeps a
    // product that lands a hair above a whole number from gaining an extra particle.
    int N = static_cast<int>(std::ceil(layer.count * state.density * (state.reduced ? 0.5 : 1) - 1e-9));
    // A layer that has particles keeps at least one, even at a density of 0.
    if (layer.count > 0) N = std::max(N, 1);
    if (N < 0) N = 0;
    // Filled in the order Ctx declares its fields. Reduced motion sets flicker to 0, so the
    // painters need no test of their own for it.
    const Ctx k{ctx, layer, pass, state, seed, state.time, state.scale, A, state.scale * layer.radius,
                state.reduced ? 0 : layer.flicker, N, Colour(layer.color), Colour(layer.color2)};
    // Whole-layer side rules.
    switch (kind) {
        case K::glow:
        case K::rays:
        case K::ribbon:
        case K::halo:
            // These kinds are painted whole, behind the figure unless front is 1. Side lets the
            // light pass through either way.
            if (!k.Side(layer.front == 1)) return;
            break;
        case K::ground:
            if (pass == AuraPass::front) return;
            break;
        default: break;
    }
    switch (kind) {
        case K::glow: Glow(k); break;
        case K::rays: Rays(k); break;
        case K::ground: Ground(k); break;
        case K::rise: Rise(k); break;
        case K::fall: Fall(k); break;
        case K::orbit: Orbit(k); break;
        case K::ribbon: Ribbon(k); break;
        case K::whirl: Whirl(k); break;
        case K::burst: Burst(k); break;
        case K::wisps: Wisps(k); break;
        case K::prints: Prints(k); break;
        case K::halo: Halo(k); break;
        case K::spiral: Spiral(k); break;
        // A kind number outside the list paints nothing.
        default: break;
    }
    ctx.SetCompositeMode(0);
}

// Uses the composite mode in force, so the caller decides whether it covers or adds. Glows too
// small or too faint to see are skipped before a gradient is built.
void AuraGlow(Context& ctx, double x, double y, double radius, const Rgba& c) {
    if (radius <= 0.1 || c.a <= 0.003) return;
    Gradient g = Gradient::Radial(x, y, 0, x, y, radius);
    g.AddColorStop(0, c).AddColorStop(0.45, Alpha(c, c.a * 0.45)).AddColorStop(1, Alpha(c, 0));
    ctx.SetFillStyle(Paint::FromGradient(g));
    FillCircle(ctx, x, y, radius);
}

void Flame(Context& ctx, double s, const Rgba& colour, double lean) {
    // Two curves from the tip round to the foot and back make a teardrop; lean shifts only the
    // tip, so the flame bends from its base.
    auto shape = [&](double tipX, double tipY, double side, double foot, double sideY) {
        ctx.BeginPath();
        ctx.MoveTo(tipX, tipY);
        ctx.QuadraticCurveTo(side, sideY, 0, foot);
        ctx.QuadraticCurveTo(-side, sideY, tipX, tipY);
        ctx.ClosePath();
        ctx.Fill();
    };
    SetFill(ctx, colour);
    shape(0.3 * s * lean, -1.7 * s, 1.05 * s, 0.75 * s, -0.25 * s);
    // The inner flame is smaller and paler, and its colour is left as the fill when the function
    // returns.
    SetFill(ctx, TowardWhite(colour, 0.65));
    shape(0.15 * s * lean, -0.75 * s, 0.5 * s, 0.5 * s, 0);
}

void Rune(Context& ctx, int32_t glyph, double size, double width) {
    // Each row is a glyph of up to four strokes, given as start and end points on a grid from -1
    // to 1; rows of zeros fill up glyphs with fewer strokes.
    static constexpr double kRows[6][4][4] = {
        {{0, -1, 0, 1}, {0, -0.4, 0.7, -0.95}, {0, 0.1, 0.7, -0.4}, {0, 0, 0, 0}},
        {{-0.5, -1, -0.5, 1}, {-0.5, -1, 0.55, -0.2}, {0.55, -0.2, 0.55, 1}, {0, 0, 0, 0}},
        {{0, -1, 0, 1}, {-0.65, -0.55, 0.65, 0.1}, {0.65, -0.55, -0.65, 0.1}, {0, 0, 0, 0}},
        {{-0.6, -1, 0.6, 1}, {0.6, -1, -0.6, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, -1, 0, 1}, {0, -1, 0.6, -0.5}, {0.6, -0.5, 0, 0}, {0, 0, 0.65, 0.9}},
        {{-0.6, -0.9, 0, 1}, {0, 1, 0.6, -0.9}, {-0.4, -0.2, 0.4, -0.2}, {0, 0, 0, 0}},
    };
    // Keeps the row in range for negative numbers as well: -1 becomes 5.
    const int row = ((glyph % 6) + 6) % 6;
    for (int s = 0; s < 4; ++s) {
        const double* st = kRows[row][s];
        if (st[0] == 0 && st[1] == 0 && st[2] == 0 && st[3] == 0) continue;
        FillSegment(ctx, 0.6 * size * st[0], size * st[1], 0.6 * size * st[2], size * st[3], width);
    }
}

// Draws the line as a filled four-sided shape, half the width to each side. It uses the current
// fill and replaces the current path.
void FillSegment(Context& ctx, double x0, double y0, double x1, double y1, double w) {
    const double L = std::hypot(x1 - x0, y1 - y0);
    // Too short to have a direction; going on would divide by a length near zero.
    if (L < 1e-6) return;
    const double ox = -(y1 - y0) * w / (2 * L), oy = (x1 - x0) * w / (2 * L);
    PolyPath(ctx, {{x0 + ox, y0 + oy}, {x1 + ox, y1 + oy}, {x1 - ox, y1 - oy}, {x0 - ox, y0 - oy}});
    ctx.Fill();
}

// Draws one shape about its own centre. index shifts the phase of moving shapes so that neighbours
// differ, and reduced holds them still.
void Mote(Context& ctx, int32_t shape, double x, double y, double size, double rotation, const Rgba& colour, double time,
          int32_t index, bool reduced) {
    // Returns before Save, so the Save and Restore below stay paired.
    if (size <= 0.05 || colour.a <= 0.003) return;
    const double s = size, t = time;
    ctx.Save();
    Translate(ctx, x, y);
    if (rotation != 0) ctx.Rotate(rotation);
    SetFill(ctx, colour);
    using S = AuraShape;
    switch (static_cast<S>(shape)) {
        case S::dot: FillCircle(ctx, 0, 0, s); break;
        case S::ember: {
            // Stretches the flame's height by up to 12 percent, on top of the sideways lean passed
            // to Flame.
            Scale(ctx, 1, 1 + (reduced ? 0 : 0.12 * std::sin(17 * t + index)));
            Flame(ctx, s, colour, reduced ? 0 : std::sin(11 * t + 1.7 * index));
            break;
        }
        case S::spark:
            Poly(ctx, {{0, -1.5 * s}, {0.26 * s, 0}, {0, 1.5 * s}, {-0.26 * s, 0}}, colour);
            Poly(ctx, {{-1.5 * s, 0}, {0, 0.26 * s}, {1.5 * s, 0}, {0, -0.26 * s}}, colour);
            Circle(ctx, 0, 0, 0.32 * s, TowardWhite(colour, 0.7));
            break;
        case S::flake: {
            const double w = std::max(0.2 * s, 0.45);
            for (int j = 0; j < 3; ++j) {
                const double a = j * kPi / 3;
                FillSegment(ctx, -s * std::cos(a), -s * std::sin(a), s * std::cos(a), s * std::sin(a), w);
            }
            // The side twigs are drawn only on larger flakes.
            if (s > 2.2)
                for (int j = 0; j < 6; ++j) {
                    const double a = j * kPi / 3, bx = 0.6 * s * std::cos(a), by = 0.6 * s * std::sin(a);
                    for (double turn : {0.8, -0.8})
                        FillSegment(ctx, bx, by, bx + 0.3 * s * std::cos(a + turn), by + 0.3 * s * std::sin(a + turn), 0.8 * w);
                }
            break;
        }
        case S::star:
            FillStar(ctx, 0, 0, s, 0);
            SetFill(ctx, TowardWhite(colour, 0.55));
            FillStar(ctx, 0, 0, 0.45 * s, 0);
            break;
        case S::heart:
            ctx.BeginPath();
            ctx.MoveTo(0, 0.95 * s);
            ctx.BezierCurveTo(-1.7 * s, -0.15 * s, -0.75 * s, -1.35 * s, 0, -0.45 * s);
            ctx.BezierCurveTo(0.75 * s, -1.35 * s, 1.7 * s, -0.15 * s, 0, 0.95 * s);
            ctx.ClosePath();
            ctx.Fill();
            Ellipse(ctx, -0.45 * s, -0.45 * s, 0.22 * s, 0.16 * s, TowardWhite(colour, 0.6));
            break;
        case S::petal:
            FillEllipse(ctx, 0, 0, 0.55 * s, s);
            Ellipse(ctx, -0.12 * s, -0.2 * s, 0.2 * s, 0.55 * s, TowardWhite(colour, 0.45));
            break;
        case S::flower:
            for (int j = 0; j < 5; ++j) FillCircle(ctx, 0.62 * s * std::cos(j * 2 * kPi / 5), 0.62 * s * std::sin(j * 2 * kPi / 5), 0.48 * s);
            // The heart of the flower keeps its own yellow and takes only the alpha, so it fades
            // together with the petals.
            Circle(ctx, 0, 0, 0.4 * s, Hex(0xF6C64E, colour.a));
            break;
        case S::needle: FillRoundRect(ctx, -0.16 * s, -1.3 * s, 0.32 * s, 2.6 * s, 0.16 * s); break;
        case S::leaf:
            ctx.BeginPath();
            ctx.MoveTo(0, -1.2 * s);
            ctx.QuadraticCurveTo(0.9 * s, 0, 0, 1.2 * s);
            ctx.QuadraticCurveTo(-0.9 * s, 0, 0, -1.2 * s);
            ctx.ClosePath();
            ctx.Fill();
            SetFill(ctx, Rgba::Floats(colour.r * 0.7f, colour.g * 0.7f, colour.b * 0.7f, colour.a));
            FillSegment(ctx, 0, -1.05 * s, 0, 1.05 * s, std::max(0.12 * s, 0.35));
            break;
        case S::candle:
            // Wax and wick have fixed colours; the layer's colour goes to the flame, and its alpha
            // to all parts.
            RRect(ctx, -0.42 * s, -0.15 * s, 0.84 * s, 1.5 * s, 0.18 * s, Hex(0xF4E7CC, colour.a));
            Rect(ctx, 0.12 * s, -0.05 * s, 0.3 * s, 1.35 * s, Hex(0xD9C39C, colour.a));
            Rect(ctx, -0.05 * s, -0.45 * s, 0.1 * s, 0.32 * s, Hex(0x5A3B2A, colour.a));
            ctx.Save();
            Translate(ctx, 0, -0.78 * s);
            Scale(ctx, 1, 1 + (reduced ? 0 : 0.16 * std::sin(2.3 * index + 15 * t)));
            Flame(ctx, 0.5 * s, colour, reduced ? 0 : std::sin(9 * t + index));
            ctx.Restore();
            break;
        case S::moth: {
            // The wings narrow and widen between 0.3 and 1 of their span to look like flapping;
            // reduced motion holds them at 0.7.
            const double m = reduced ? 0.7 : 0.3 + 0.7 * std::fabs(std::sin(1.9 * index + 8 * t));
            FillEllipse(ctx, -0.55 * s * m, -0.2 * s, 0.62 * s * m, 0.55 * s);
            FillEllipse(ctx, 0.55 * s * m, -0.2 * s, 0.62 * s * m, 0.55 * s);
            SetFill(ctx, Rgba::Floats(colour.r * 0.9f, colour.g * 0.88f, colour.b * 0.82f, colour.a));
            FillEllipse(ctx, -0.4 * s * m, 0.35 * s, 0.4 * s * m, 0.36 * s);
            FillEllipse(ctx, 0.4 * s * m, 0.35 * s, 0.4 * s * m, 0.36 * s);
            Ellipse(ctx, 0, 0, 0.14 * s, 0.55 * s, Hex(0x6B5848, colour.a));
            break;
        }
        // The particle's number picks the glyph, so a layer of runes shows different signs.
        case S::rune: Rune(ctx, index, s, std::max(0.22 * s, 0.6)); break;
        case S::crystal:
            Poly(ctx, {{0, -1.45 * s}, {0.5 * s, 0}, {0, 1.45 * s}, {-0.5 * s, 0}}, colour);
            Poly(ctx, {{0, -1.2 * s}, {0, 1.2 * s}, {-0.32 * s, 0}}, TowardWhite(colour, 0.6));
            break;
        case S::firefly:
            AuraGlow(ctx, 0, 0, 2.2 * s, Alpha(colour, colour.a / 2));
            Circle(ctx, 0, 0, 0.62 * s, colour);
            Circle(ctx, 0, 0, 0.3 * s, TowardWhite(colour, 0.7));
            break;
        case S::paw:
            FillEllipse(ctx, 0, 0.3 * s, 0.72 * s, 0.58 * s);
            // Four toes above the pad, placed in units of the size.
            for (Pt p : {Pt{-0.72, -0.4}, Pt{-0.26, -0.78}, Pt{0.26, -0.78}, Pt{0.72, -0.4}}) FillEllipse(ctx, p.x * s, p.y * s, 0.25 * s, 0.3 * s);
            break;
        default: break;
    }
    ctx.Restore();
}

}  // namespace Nivo::Draw
