// The world's labels: gauges, counts, markers, bubbles, notes and the player's rings, laid out
// clear of the HUD and of each other, with the guide and edge pins pointing off screen.
#include "Games/Nivo/Screens/WorldUiView.h"

#include <algorithm>
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {
constexpr double kPi = 3.141592653589793;

// Writes the font straight into the context, where it stays until the next call. A label's painter
// runs long after its text was measured, so each one that draws text calls this again. A face that
// isn't loaded falls back to 0.
void Font(Vorn::Canvas2D::Context& c, int weight, double size) {
    c.font = weight >= 800 ? Ui::FaceExtraBold : Ui::FaceBold;
    if (c.font < 0) c.font = 0;
    c.fontSize = size;
}

// Without a loaded face the width is guessed at 8 per character for size 13, so ten characters
// make 80 and the layout still works. With one, measuring leaves the font set on the context.
double Measure(Vorn::Canvas2D::Context& c, int weight, double size, const std::string& text) {
    if (Ui::FaceBold < 0) return 8.0 * size / 13 * static_cast<double>(text.size());
    Font(c, weight, size);
    return c.MeasureText(text);
}

void FillText(Vorn::Canvas2D::Context& c, const std::string& text, double x, double y, const CRgba& colour) {
    if (Ui::FaceBold < 0) return;
    c.DrawText(text, x, y, Paint::Solid(colour), 0);
}

// A round gauge: a pale disc, its track ring and the share `f` of the ring from the top, clockwise.
void RingGauge(Vorn::Canvas2D::Context& c, double x, double y, double r, double pad, double f, const CRgba& fill,
               const CRgba& track, const CRgba& colour, double s) {
    // The pale disc reaches `pad` beyond the ring's middle line and is drawn first, so both
    // strokes lie on it.
    c.SetFillStyle(Paint::Solid(fill));
    Draw::FillCircle(c, x, y, r + pad);
    c.SetStrokeStyle(Paint::Solid(track));
    c.SetLineWidth(4 * s);
    c.BeginPath();
    c.Ellipse(x, y, r, r, 0, 0, 2 * kPi);
    c.Stroke();
    c.SetStrokeStyle(Paint::Solid(colour));
    c.BeginPath();
    // Angles start at the right, so the quarter turn back puts the start at the top. A share of
    // 0.25 ends at angle 0, on the right-hand side.
    c.Ellipse(x, y, r, r, 0, -kPi / 2, f * 2 * kPi - kPi / 2);
    c.Stroke();
}
}  // namespace

// Builds a drop round the origin, with its tip at distance d in direction a and a round body of
// radius r; the caller fills it. The arc leaves out h radians on either side of the tip and goes
// the long way round, and closing the path draws the last flank. `g` grows tip and body alike, for
// a rim.
void PinShape(Vorn::Canvas2D::Context& c, double a, double d, double r, double h, double g) {
    c.BeginPath();
    c.MoveTo((d + g) * std::cos(a), (d + g) * std::sin(a));
    c.Ellipse(0, 0, r + g, r + g, 0, a + h, a - h + 2 * kPi);
    c.ClosePath();
}

// Draws a pin in layers at (x, y): shadow, grown outline, body and a symbol in the outline's
// colour. The body covers all but the 1.6 * s rim of the outline, so the order matters.
void PaintEdgePin(Vorn::Canvas2D::Context& c, double s, double a, double x, double y, const CRgba& outline, const CRgba& body,
                  int32_t kind) {
    c.Save();
    c.Translate(x, y);
    // The inner Save keeps the shadow's shift of 2 * s away from the layers that follow.
    c.Save();
    c.Translate(0, 2 * s);
    c.SetFillStyle(Paint::Solid(CRgba(24, 43, 39, 0.15)));
    PinShape(c, a, 19 * s, 11 * s, 0.62, 0);
    c.Fill();
    c.Restore();
    c.SetFillStyle(Paint::Solid(outline));
    PinShape(c, a, 19 * s, 11 * s, 0.62, 1.6 * s);
    c.Fill();
    c.SetFillStyle(Paint::Solid(body));
    PinShape(c, a, 19 * s, 11 * s, 0.62, 0);
    c.Fill();
    c.SetFillStyle(Paint::Solid(outline));
    // Kind 1, which PlaceEdgePins gives to survivors, gets a head over half-round shoulders; the
    // other kind, for hearths, gets a pointed drop.
    if (kind == 1) {
        const double w = 5.6 * s;
        Draw::FillCircle(c, 0, -0.45 * w, 0.42 * w);
        c.BeginPath();
        c.Ellipse(0, 0.95 * w, 0.82 * w, 0.82 * w, 0, kPi, 2 * kPi);
        c.ClosePath();
        c.Fill();
    } else {
        const double w = 6.2 * s;
        c.BeginPath();
        c.MoveTo(0, -w);
        c.BezierCurveTo(0.9 * w, -0.2 * w, 0.75 * w, 0.9 * w, 0, 0.9 * w);
        c.BezierCurveTo(-0.75 * w, 0.9 * w, -0.9 * w, -0.2 * w, 0, -w);
        c.ClosePath();
        c.Fill();
    }
    c.Restore();
}

// Adds a bubble to the list without drawing it. The painter holds its own copies of text, place
// and colour but a reference to the context, so the context must outlive the list. The survivor
// code sets the push on labels.back() straight after this call, so nothing may be added in
// between.
void AddBubbleLabel(Vorn::Canvas2D::Context& c, double s, std::vector<WorldLabel>& labels, double x, double y,
                    const std::string& text, const CRgba& colour) {
    const double tw = Measure(c, 700, 13 * s, text);
    AddWorldLabel(labels, x, y + 3.5 * s, tw + 20 * s, 33 * s, 80,
                  [&c, x, y, text, colour, s](double) { Draw::Bubble(c, x, y, text, colour, s); }, -1, 0);
}

namespace {

// The world's labels in the order they are added, then laid out and painted: the frame's
// camera, colours and tuning are worked out once, and each part adds its own labels.
class WorldUiPainter {
public:
    // The painter holds references to the view, the simulation and the marks, so it must not
    // outlive the call it is made for. At night dayLeft becomes 1e9, which makes tests such as
    // dayLeft < 25 fail. The floors of 1e-9 keep fade and overlap above zero even if the tuning
    // sets them to 0.
    WorldUiPainter(Vorn::Canvas2D::Context& context, const WorldUiView& view, WorldUiMarks& worldMarks)
        : c(context), wv(view), marks(worldMarks), s(view.labelScale), u(view.uiSize), t(view.time), lay(view.layout),
          sim(view.sim), cam(view.camera), viewW(cam.viewW), viewH(cam.viewH), nudge(lay.nudge * u), T(LiveTuning()),
          P(sim.player), o(view.objective), night(sim.phase == 1),
          dayLeft(night ? 1e9 : sim.PhaseLength() - sim.phase_t), hudTopBand(view.hudTopBand),
          metrics{lay.margin * u, std::max(1e-9, lay.fade * u), std::max(1e-9, lay.overlap * u)}, cx(viewW / 2),
          cy(viewH / 2), pointers(view.pointers), urgent(o.urgent) {}

    // The fire gauge over the furnace, with its feed-me and full notes.
    void PaintFireGauge() {
        double x = 0, y = 0;
        {
            // The cap counts as at least 1, so the division below is defined for a furnace that
            // holds nothing.
            const double cap = std::max(1, sim.FuelCap());
            const double f = std::clamp(sim.fuel / cap, 0.0, 1.0);
            const int32_t L = sim.furnace_level;
            const double g = std::clamp(sim.flare, 0.0, 1.0);
            // The fire stands at the world's origin. The gauge floats higher as the furnace level
            // and the flare grow: 70 + 6 * L is fixed, and the eased flare adds its share of 10 *
            // L + 64.
            screen(0, -(BackOut(std::min(g, 1.0)) * (10.0 * L + 64)) - 70 - 6.0 * L, x, y);
            if (onScreen(x, y, 80)) {
                const CRgba level = sim.fuel <= 0 || f < 0.25 ? terra : f < 0.5 ? gold : ice;
                // Below a quarter full the gauge pulses between 0.94 and 1.06 of its size.
                const double p = f < 0.25 ? 1 + 0.06 * std::sin(8 * t) : 1;
                int32_t inFlight = 0;
                for (const ThrownLog& l : sim.thrown) inFlight += l.target == 1;
                // An empty fire comes first. The full note needs the player near the fire with
                // logs in hand, and counts logs still in the air: with a cap of 60, 57 fuel and 3
                // flying make 60, which passes the 59.5 mark.
                const int state = sim.fuel <= 0 ? 1
                                  : std::hypot(P.x, P.y) < T.world_feed_reach + 20 && inFlight + sim.fuel >= cap - 0.5 && P.stack > 0
                                      ? 2
                                      : 0;
                // A note needs 32 * s more height. The box grows by that and its centre moves up
                // by half of it, so its lower edge stays at the gauge's foot.
                const double E = state ? 32 * s : 0;
                const int32_t n = FeedMeCount(sim.out_t);
                const std::string note = state == 1 ? text("world.feed_me", {UiArg(n)}) : state == 2 ? text("world.full", {}) : "";
                // The values are captured by copy because this runs in PaintLabels, after the
                // locals here are gone.
                AddWorldLabel(labels, x, y - E / 2, p * 104 * s, p * 26 * s + E, 90,
                              [=, this](double dy) {
                                  const double w = 104 * s, h = 26 * s;
                                  c.Save();
                                  c.Translate(x, y + dy);
                                  c.Transform(p, 0, 0, p, 0, 0);
                                  Draw::Panel(c, 0, 0, w, h, fill, f < 0.25 ? terra : line, s);
                                  c.SetFillStyle(Paint::Solid(level));
                                  Draw::ItemIcon(c, 1, 14 * s - w / 2, 0, 0.62 * s);
                                  c.SetFillStyle(Paint::Solid(line));
                                  Draw::RoundRectPath(c, 26 * s - w / 2, -4 * s, w - 36 * s, 8 * s, 4 * s);
                                  c.Fill();
                                  if (f > 0) {
                                      c.SetFillStyle(Paint::Solid(level));
                                      // The filled part is never narrower than it is high, which
                                      // keeps its round ends whole. At s = 1 the track is 68 long,
                                      // so a share of 0.05 would be 3.4 and becomes 8.
                                      Draw::RoundRectPath(c, 26 * s - w / 2, -4 * s, std::max((w - 36 * s) * f, 8 * s), 8 * s, 4 * s);
                                      c.Fill();
                                  }
                                  // The pulse ends here, so the note below keeps a steady size.
                                  c.Restore();
                                  if (state == 1) {
                                      Font(c, 800, 15 * s);
                                      FillText(c, note, x, y + dy - 24 * s, terra);
                                  } else if (state == 2) {
                                      Font(c, 700, 13 * s);
                                      FillText(c, note, x, y + dy - 22 * s, ice);
                                  }
                              },
                              -1, lay.gauge_push * u);
            }
        }
    }

    // The log counts over the pile and the pier.
    void PaintLogCounts() {
        double x = 0, y = 0;
        // This helper may capture by reference because it is called at once. The painter it hands
        // over runs later and copies what it needs.
        auto badge = [&](int32_t n, double wx, double wy, int32_t pri, const CRgba& outline) {
            if (n <= 0) return;
            screen(wx, wy, x, y);
            if (!onScreen(x, y, 40)) return;
            const std::string count = std::to_string(n);
            AddWorldLabel(labels, x, y, 54 * s, 22 * s, pri,
                          [=, this](double) {
                              Draw::Panel(c, x, y, 54 * s, 22 * s, fill, outline, s);
                              Draw::LogIcon(c, x - 12 * s, y, 0.85 * s);
                              Font(c, 700, 13 * s);
                              FillText(c, count, x + 10 * s, y + 0.5, ink);
                          },
                          -1, 0);
        };
        badge(sim.pile, T.camp_pile_x, T.camp_pile_y - 74, 40, line);
        badge(sim.pier, T.harbour_pier_x, T.harbour_pier_y - 96, 45, gold);
    }

    // The fuel gauges over the lights that need them.
    void PaintLightGauges() {
        double x = 0, y = 0;
        for (const Building& b : sim.buildings) {
            if (b.kind != BuildKind::torch && b.kind != BuildKind::beacon && b.kind != BuildKind::lighthouse &&
                b.kind != BuildKind::hearth)
                continue;
            // A light without a cap counts as empty.
            const double f = b.cap > 0 ? std::clamp(b.fuel / b.cap, 0.0, 1.0) : 0;
            const double dist = std::hypot(b.x - P.x, b.y - P.y);
            // A torch already counts as burning in the last 25 of the day, so its gauge appears
            // before dark.
            const bool burning = sim.BuildingBurn(b) > 0 || (b.kind == BuildKind::torch && !night && dayLeft < 25);
            // Two rules thin out the gauges of lights more than 200 away: nearly full ones are
            // hidden, and so are unlit ones above 0.3. A half-full torch 300 away is hidden at
            // midday and shown once 20 of the day are left. Within 200 of the player both rules
            // let the gauge through.
            if (f > 0.97 && dist > 200) continue;
            if (!burning && f > 0.3 && dist > 200) continue;
            const double height = b.kind == BuildKind::lighthouse ? 196
                                  : b.kind == BuildKind::torch    ? (sim.params.lantern ? 96 : 108)
                                                                  : 76;
            screen(b.x, b.y - height, x, y);
            if (!onScreen(x, y, 60)) continue;
            const CRgba level = f <= 0 || f < 0.3 ? terra : f < 0.55 ? gold : ice;
            // An empty light gets a note above its gauge, so the box grows upwards by 16 * s, its
            // lower edge staying where it was.
            const double extra = f <= 0 ? 16 * s : 0;
            const int32_t kind = b.kind;
            const std::string out = f <= 0 ? text("world.out", {UiArg(kind == BuildKind::torch && sim.params.lantern)}) : "";
            AddWorldLabel(labels, x, y - extra / 2, 58 * s, 18 * s + extra, 70,
                          [=, this](double) {
                              const double w = 58 * s, h = 18 * s;
                              Draw::Panel(c, x, y, w, h, fill, f < 0.3 ? terra : line, s);
                              c.SetFillStyle(Paint::Solid(level));
                              Draw::ItemIcon(c, kind, x - w / 2 + 11 * s, y, 0.42 * s);
                              c.SetFillStyle(Paint::Solid(line));
                              Draw::RoundRectPath(c, x - w / 2 + 20 * s, y - 3 * s, w - 28 * s, 6 * s, 3 * s);
                              c.Fill();
                              if (f > 0) {
                                  c.SetFillStyle(Paint::Solid(level));
                                  Draw::RoundRectPath(c, x - w / 2 + 20 * s, y - 3 * s, std::max((w - 28 * s) * f, 6 * s), 6 * s, 3 * s);
                                  c.Fill();
                              } else {
                                  Font(c, 800, 12 * s);
                                  FillText(c, out, x, y - 16 * s, terra);
                              }
                          },
                          -1, 0);
        }
    }

    // The outlines' log counts and, near them, their names.
    void PaintOutlineLabels() {
        double x = 0, y = 0;
        for (size_t j = 0; j < sim.outlines.size(); ++j) {
            const Outline& ol = sim.outlines[j];
            const double ax = ol.x, ay = ol.y - ol.h / 2 - 22;
            screen(ax, ay, x, y);
            const double v = 1;  // outlines are fully shown once open
            if (!onScreen(x, y, 80) || v < 0.3) continue;
            // The objective is matched by position: it counts as this outline when it lies within
            // half a unit of the label's anchor, 22 above the outline's top edge.
            const bool isTarget = o.hasTarget && std::abs(o.x - ax) < 0.5 && std::abs(o.y - ay) < 0.5;
            const double dist = std::hypot(P.x - ol.x, P.y - ol.y);
            // The name shows fully up to name_near and fades out over name_fade beyond it. With
            // 100 and 50, a distance of 125 gives (150 - 125) / 50 = 0.5. The floor of 1 avoids
            // dividing by zero, and the target counts as near from any distance.
            const double near = isTarget ? 1 : std::clamp((lay.name_fade + lay.name_near - dist) / std::max(1.0, lay.name_fade), 0.0, 1.0);
            const double k = 0.82 + 0.18 * near, a = std::clamp(2 * v - 0.5, 0.0, 1.0);
            const std::string count = std::to_string(ol.given) + "/" + std::to_string(ol.cost);
            const double w = 78 * s * k, h = 26 * s * k;
            // Count and name carry the same group number, the outline's index, which marks them as
            // belonging together.
            const int32_t group = static_cast<int32_t>(j);
            AddWorldLabel(labels, x, y, w, h, isTarget ? 60 : near > 0 ? 50 : 30,
                          [=, this](double) {
                              // PaintLabels has set the global alpha to the label's own, so the
                              // painter multiplies with it instead of replacing it. PaintLabels
                              // puts it back to 1 afterwards.
                              const double ga = c.globalAlpha * a * (0.7 + 0.3 * near);
                              if (ga >= 0 && ga <= 1) c.SetGlobalAlpha(ga);
                              Draw::Panel(c, x, y, w, h, fill, ice, s);
                              Draw::LogIcon(c, x - w / 2 + 16 * s * k, y, 0.9 * s * k);
                              Font(c, 700, 14 * s * k);
                              FillText(c, count, x + 9 * s * k, y + 0.5, ink);
                          },
                          group, 0);
            if (near > 0) {
                // An outline may have no label; the null pointer becomes an empty text here.
                const std::string name = ol.label ? ol.label : "";
                const double tw = Measure(c, 700, 12.5 * s, name);
                AddWorldLabel(labels, x, y - 22 * s, tw + 8 * s, 16 * s, isTarget ? 59 : 20,
                              [=, this](double) {
                                  const double ga = c.globalAlpha * a * near;
                                  if (ga >= 0 && ga <= 1) c.SetGlobalAlpha(ga);
                                  Font(c, 700, 12.5 * s);
                                  // The pale halo goes down first and the coloured name over it,
                                  // so the name reads on any ground.
                                  if (Ui::FaceBold >= 0) {
                                      c.SetLineWidth(4 * s);
                                      c.DrawText(name, x, y - 22 * s, Paint::Solid(CRgba::FromHex("FFFCF0", 0.9)), 2 * s);
                                  }
                                  FillText(c, name, x, y - 22 * s, ice);
                              },
                              group, 0);
            }
        }
    }

    // The survivors' bubbles, warming gauges and guard warnings.
    void PaintSurvivorLabels() {
        double x = 0, y = 0;
        // The index is needed as well as the survivor, since thrown logs name their receiver by
        // it.
        for (size_t vi = 0; vi < sim.survivors.size(); ++vi) {
            const Survivor& v = sim.survivors[vi];
            // The run's own reach for handing logs to a frozen survivor.
            const bool next = P.respawn <= 0 && std::hypot(v.x - P.x, v.y - P.y) < 82;
            if (v.state == SurvivorState::idle) {
                screen(v.x, v.y - 92, x, y);
                if (onScreen(x, y, 60)) {
                    AddBubbleLabel(c, s, labels, x, y, text("bubble.needs_shelter", {}), terra);
                    labels.back().push = nudge;
                }
            } else if (v.state == SurvivorState::frozen && v.found) {
                screen(v.x, v.y - 100, x, y);
                if (!onScreen(x, y, 60)) continue;
                // The survivor's number shifts the phase, so neighbouring bubbles don't bob in
                // step.
                const double bob = 3 * s * std::sin(v.number + 3 * t);
                int32_t promised = 0;
                for (const ThrownLog& l : sim.thrown) promised += l.target == 4 && l.target_id == static_cast<int32_t>(vi);
                // Logs in the air towards this survivor count as given. With a cost of 10, 3 paid
                // and 2 flying, 5 are still to come; the result stops at 0.
                const int32_t still = std::max(0, v.cost - promised - v.paid);
                const Wolf* guard = nullptr;
                // A wolf stores the index of the survivor it guards, or a negative number. The
                // index is checked against the list before use, and the first match is enough.
                for (const Wolf& w : sim.wolves)
                    if (w.guarded >= 0 && static_cast<size_t>(w.guarded) < sim.survivors.size() &&
                        &sim.survivors[size_t(w.guarded)] == &v) {
                        guard = &w;
                        break;
                    }
                // The guard's warning comes before the call for help, but gives way once the
                // player is close enough to hand over logs.
                if (guard && !next) {
                    const bool danger = night || guard->lunging;
                    AddBubbleLabel(c, s, labels, x, y + bob,
                                   text("bubble.guard", {UiArg(guard->rest > 0), UiArg(danger), UiArg(still)}),
                                   danger ? terra : gold);
                    labels.back().push = nudge;
                } else if (next) {
                    if (v.paid < v.cost) {
                        // What the player must still fetch, beyond the logs carried and those on
                        // their way to the player. With 5 to come and 4 in the stack the bubble
                        // asks for 1; with enough in hand there is no bubble.
                        const int32_t need = still - P.incoming - P.stack;
                        if (need > 0) {
                            AddBubbleLabel(c, s, labels, x, y,
                                           text("bubble.needs_logs", {UiArg(need), UiArg(v.cost),
                                                                      UiArg(still < v.cost || P.incoming + P.stack > 0),
                                                                      UiArg(sim.params.coal)}),
                                           terra);
                            labels.back().push = nudge;
                        }
                    } else {
                        // Once the cost is paid, the bubble gives way to a ring that fills with
                        // v.nivo.
                        const double rr = 15 * s, melt = v.nivo;
                        AddWorldLabel(labels, x, y, 38 * s, 38 * s, 85,
                                      [=, this](double) { RingGauge(c, x, y, rr, 4 * s, melt, fill, line, gold, s); },
                                      -1, 0);
                    }
                } else {
                    AddBubbleLabel(c, s, labels, x, y + bob,
                                   text("bubble.help", {UiArg(v.cost), UiArg(still), UiArg(sim.params.coal)}), ice);
                    labels.back().push = nudge;
                }
            }
        }
    }

    // The thanks notes.
    void PaintThanksNotes() {
        double x = 0, y = 0;
        for (const ThanksNote& note : wv.thanksNotes) {
            const Survivor* v = nullptr;
            // The note stores the survivor's number and not an index or pointer, so the survivor
            // is looked up again. A note whose survivor can't be found is skipped.
            for (const Survivor& c2 : sim.survivors)
                if (c2.number == note.number) v = &c2;
            if (!v) continue;
            screen(v->x, v->y - 104, x, y);
            if (!onScreen(x, y, 120)) continue;
            const double alpha = ThanksAlpha(note.age), pop = ThanksPop(note.age);
            // The panel is as wide as the longer of its two lines, each measured with the weight
            // and size it is drawn in, plus 12 * s a side.
            const double W = std::max(Measure(c, 700, 13 * s, note.line), Measure(c, 800, 12 * s, note.name)) + 24 * s, H = 44 * s;
            const std::string name = note.name, said = note.line;
            // The box takes in the tail of 7 * s under the panel, which is why its centre lies 3.5
            // * s lower. It is scaled by the pop like the drawing, so the room it takes grows with
            // it.
            AddWorldLabel(labels, x, y + 3.5 * s, pop * W, pop * (H + 7 * s), 75,
                          [=, this](double) {
                              const double ga = c.globalAlpha * alpha;
                              if (ga >= 0 && ga <= 1) c.SetGlobalAlpha(ga);
                              c.Save();
                              c.Translate(x, y);
                              c.Transform(pop, 0, 0, pop, 0, 0);
                              c.SetFillStyle(Paint::Solid(CRgba(24, 43, 39, 0.12)));
                              Draw::RoundRectPath(c, -W / 2, 3 * s - H / 2, W, H, 10 * s);
                              c.Fill();
                              c.SetFillStyle(Paint::Solid(fill));
                              Draw::RoundRectPath(c, -W / 2, -H / 2, W, H, 10 * s);
                              c.Fill();
                              c.SetStrokeStyle(Paint::Solid(ice));
                              c.SetLineWidth(2);
                              c.Stroke();
                              c.SetFillStyle(Paint::Solid(fill));
                              c.BeginPath();
                              // The tail's fill starts 1 above the panel's lower edge and covers
                              // the border there. Then its two slanted sides are stroked without
                              // the top, so panel and tail look like one shape.
                              c.MoveTo(-6 * s, H / 2 - 1);
                              c.LineTo(6 * s, H / 2 - 1);
                              c.LineTo(0, H / 2 + 7 * s);
                              c.ClosePath();
                              c.Fill();
                              c.BeginPath();
                              c.MoveTo(-6 * s, H / 2);
                              c.LineTo(0, H / 2 + 7 * s);
                              c.LineTo(6 * s, H / 2);
                              c.Stroke();
                              Font(c, 800, 12 * s);
                              FillText(c, name, 0, -9 * s, ice);
                              Font(c, 700, 13 * s);
                              FillText(c, said, 0, 9 * s, ink);
                              c.Restore();
                          },
                          -1, 0);
            labels.back().push = 2 * nudge;
        }
    }

    // The player's own labels.
    void PaintPlayerLabels() {
        double x = 0, y = 0;
        // None of these labels is added while the player waits to respawn.
        if (P.respawn <= 0) {
            const bool inside = std::hypot(P.x, P.y) < sim.FireRadius();
            // The warmth ring is left out when the player is inside the fire's radius and has at
            // least 99 warmth; outside it shows even at full warmth.
            if (P.warmth < 99 || !inside) {
                const double f = std::clamp(P.warmth / 100, 0.0, 1.0);
                const CRgba col = f > 0.6 ? ice : f > 0.3 ? gold : terra;
                screen(P.x + 30, P.y - 60, x, y);
                const double rr = 13 * s;
                AddWorldLabel(labels, x, y, 36 * s, 36 * s, 100,
                              [=, this](double) {
                                  RingGauge(c, x, y, rr, 5 * s, f, fill, line, col, s);
                                  Draw::Glow(c, x, y, 7 * s, col);
                              },
                              -2, 0);
            }
            const double pd = std::hypot(P.x, P.y);
            // The ice matters between the island's radius and the shore's, and not on a bridge.
            if (sim.params.lake && pd > T.lake_island_r && pd < T.lake_shore_r && !sim.OnBridge(P.x, P.y)) {
                // The cast drops the fraction, so ice that would hold 3.9 logs is announced as 3.
                const int32_t h = static_cast<int32_t>(sim.IceLeft(P.x, P.y));
                // Logs already on their way to the player count towards the load, so the colour
                // changes before they land.
                const int32_t cc = P.stack + P.incoming;
                const int32_t tone = IceTone(cc, h);
                const CRgba col = tone == 2 ? terra : tone == 1 ? gold : ice;
                const std::string holds = text("world.holds", {UiArg(h)});
                screen(P.x - 34, P.y - 60, x, y);
                AddWorldLabel(labels, x - 34 * s, y, 64 * s, 22 * s, 100,
                              [=, this](double) {
                                  Draw::Panel(c, x - 34 * s, y, 64 * s, 22 * s, col, std::nullopt, s);
                                  Font(c, 800, 11.5 * s);
                                  FillText(c, holds, x - 34 * s, y + 0.5, paper);
                              },
                              -2, 0);
            }
            if ((sim.params.lantern || sim.dark) && P.lantern < 99.5) {
                const double f = std::clamp(P.lantern / 100, 0.0, 1.0), w = 34 * s;
                const CRgba col = f < 0.3 ? terra : gold;
                screen(P.x + 30, P.y - 60, x, y);
                // The lantern's bar shares the warmth ring's anchor and sits 24 * s below it, so
                // the two have to be moved together.
                y += 24 * s;
                AddWorldLabel(labels, x, y, w + 6 * s, 12 * s, 100,
                              [=, this](double) {
                                  c.SetFillStyle(Paint::Solid(fill));
                                  Draw::RoundRectPath(c, x - w / 2 - 3 * s, y - 6 * s, w + 6 * s, 12 * s, 6 * s);
                                  c.Fill();
                                  c.SetFillStyle(Paint::Solid(line));
                                  Draw::RoundRectPath(c, x - w / 2, y - 3 * s, w, 6 * s, 3 * s);
                                  c.Fill();
                                  c.SetFillStyle(Paint::Solid(col));
                                  Draw::RoundRectPath(c, x - w / 2, y - 3 * s, std::max(w * f, 6 * s), 6 * s, 3 * s);
                                  c.Fill();
                              },
                              -2, 0);
            }
            if (P.stack >= P.cap2) {
                // The label rises with the stack, 7.2 for each log. Ten logs put it 50 + 72 + 24 =
                // 146 above the player.
                screen(P.x, P.y - 50 - 7.2 * P.stack - 24, x, y);
                AddWorldLabel(labels, x, y, 46 * s, 22 * s, 100,
                              [=, this](double) {
                                  Draw::Panel(c, x, y, 46 * s, 22 * s, ice, std::nullopt, s);
                                  Font(c, 800, 12.5 * s);
                                  FillText(c, "MAX", x, y + 0.5, paper);
                              },
                              -2, 0);
            }
        }
    }

    // The rising float texts.
    void PaintFloatTexts() {
        double x = 0, y = 0;
        for (const FloatText& ft : wv.floatTexts) {
            const double p = ft.age / 1.6, a = FloatTextAlpha(ft.age);
            screen(ft.x, ft.y, x, y);
            // The rise is in view pixels, so the camera's zoom doesn't change it: 40 * s over an
            // age of 1.6, hence 20 * s at 0.8.
            y -= 40 * p * s;
            const std::string said = ft.text;
            const CRgba col = ft.colour;
            AddWorldLabel(labels, x, y, Measure(c, 800, 17 * s, said) + 10 * s, 24 * s, 95,
                          [=, this](double) {
                              const double ga = c.globalAlpha * a;
                              if (ga >= 0 && ga <= 1) c.SetGlobalAlpha(ga);
                              Font(c, 800, 17 * s);
                              if (Ui::FaceBold >= 0) c.DrawText(said, x, y, Paint::Solid(CRgba::FromHex("FFFCF0", 0.95)), 2.5 * s);
                              FillText(c, said, x, y, col);
                          },
                          -3, 0);
        }
    }

    // The target's guide: a marker over it on screen, else an arrow pinned to the view's edge.
    void PlaceGuide() {
        // The HUD's boxes are brought into view pixels here. This must come before any nudging or
        // layout, so it is done even when no pointers are shown.
        for (const HudSlot& slot : wv.hudSlots) hud.push_back({slot.x * u, slot.y * u, slot.w * u, slot.h * u});
        // The marks outlive the call, so last frame's results are cleared before the early outs.
        marks.guideShown = false;
        marks.edgePinCount = 0;
        if (pointers && o.hasTarget && !FogHides(sim, o.x, o.y)) {
            double sx = 0, sy = 0;
            screen(o.x, o.y, sx, sy);
            sy -= s * o.radius;
            marks.guideShown = true;
            // The box inside which the target counts as visible: 44 * s in from the insets at the
            // sides and the bottom, and 30 * s below the HUD's top band.
            const double L = 44 * s + wv.insets[3], R = viewW - wv.insets[1] - 44 * s, Tt = 30 * s + hudTopBand,
                         B = viewH - wv.insets[2] - 44 * s;
            if (L < sx && sx < R && Tt < sy && sy < B) {
                marker = true;
                gx = sx;
                gy = sy;
            } else {
                bool horizontal = false;
                gAngle = project(sx, sy, L, R, Tt, B, gx, gy, horizontal);
                double px = gx, py = gy;
                // The arrow slides along the edge it landed on to get clear of the HUD. If no free
                // place is found it stays where it was: unlike an edge pin, the guide is not
                // dropped.
                if (NudgeAlongEdge(px, py, horizontal, horizontal ? L : Tt, horizontal ? R : B, 26 * s, 2 * s, hud, circles))
                    gx = px, gy = py;
                // Recorded so that the edge pins, placed afterwards, keep clear of the arrow.
                circles.push_back({gx, gy, 26 * s});
                // The painter is empty: this label stands in for the arrow's room in the layout,
                // and PaintGuide draws the arrow itself.
                AddWorldLabel(labels, gx, gy, 62 * s, 62 * s, 110, [](double) {}, -1, 0);
                arrow = true;
            }
        }
    }

    // Edge pins toward the dark hearths and found survivors off screen.
    void PlaceEdgePins() {
        if (pointers) {
            struct Candidate {
                double x, y, dist;
                int32_t kind;
                bool urgent;
            };
            std::vector<Candidate> cand;
            // Anything within 130 of the objective is left to the guide, so two pointers don't
            // show the same spot.
            auto nearTarget = [&](double wx, double wy) { return o.hasTarget && std::hypot(wx - o.x, wy - o.y) < 130; };
            for (const Building& b : sim.buildings) {
                if (b.kind != BuildKind::hearth || b.fuel > 0) continue;
                // A hearth is urgent when people live there and it has been cold long enough. By
                // day the time is capped by the phase's own: one cold for 50 with the day 10 old
                // counts as 10, so the cold of the night before is not held against the day's
                // limit.
                const bool urg = b.residents > 0 &&
                                 (night ? b.cold >= T.fires_hearth_cold_night : std::min(b.cold, sim.phase_t) >= T.fires_hearth_cold_day);
                if (!urg && b.cold < lay.edge_hearth_out) continue;
                if (nearTarget(b.x, b.y)) continue;
                cand.push_back({b.x, b.y - 40, std::hypot(b.x - P.x, b.y - P.y), 0, urg});
            }
            for (const Survivor& v : sim.survivors) {
                if (v.state != SurvivorState::frozen || !v.found) continue;
                if (nearTarget(v.x, v.y) || FogHides(sim, v.x, v.y)) continue;
                cand.push_back({v.x, v.y - 50, std::hypot(v.x - P.x, v.y - P.y), 1, false});
            }
            // Hearths come first and, within a kind, the nearest. The limit per kind below
            // therefore keeps the closest ones, and hearths get the first choice of places on the
            // edge.
            std::sort(cand.begin(), cand.end(), [](const Candidate& a, const Candidate& b) {
                return a.kind != b.kind ? a.kind < b.kind : a.dist < b.dist;
            });
            const double L = 30 * s + wv.insets[3], R = viewW - wv.insets[1] - 30 * s,
                         Tt = hudTopBand + metrics.margin + metrics.fade + 24 * s, B = viewH - wv.insets[2] - 30 * s;
            int32_t counts[2] = {0, 0};
            for (const Candidate& cd : cand) {
                if (counts[cd.kind] >= lay.edge_each) continue;
                double sx = 0, sy = 0;
                screen(cd.x, cd.y, sx, sy);
                // A candidate inside the box is already in view. It gets no pin and doesn't use up
                // one of its kind's places.
                if (L < sx && sx < R && Tt < sy && sy < B) continue;
                double px = 0, py = 0;
                bool horizontal = false;
                const double angle = project(sx, sy, L, R, Tt, B, px, py, horizontal);
                // No free place on the edge means no pin. The count goes up only after this, so
                // the next candidate of the kind gets its chance.
                if (!NudgeAlongEdge(px, py, horizontal, horizontal ? L : Tt, horizontal ? R : B, 20 * s,
                                    metrics.margin + metrics.fade, hud, circles))
                    continue;
                circles.push_back({px, py, 20 * s});
                const CRgba body = cd.kind == 1 ? ice : cd.urgent ? terra : gold;
                ++counts[cd.kind];
                ++marks.edgePinCount;
                const int32_t kind = cd.kind;
                AddWorldLabel(labels, px, py, 40 * s, 40 * s, 108,
                              [=, this](double) { PaintEdgePin(c, s, angle, px, py, paper, body, kind); }, -1, 0);
            }
        }
    }

    // The labels, laid out clear of the HUD and of each other, back to front.
    void PaintLabels() {
        const std::vector<size_t> order = LayOutLabels(labels, hud, metrics);
        marks.hits.clear();
        // The layout's order is walked from its end, so the label it names first is painted last
        // and lies on top. Testing before decreasing lets the unsigned index stop cleanly at 0 and
        // copes with an empty list.
        for (size_t i = order.size(); i-- > 0;) {
            WorldLabel& L = labels[order[i]];
            // A label faded this far is neither drawn nor recorded as a hit.
            if (L.alpha <= 0.005) continue;
            // The hit box includes the offset, so it matches where the label is drawn and not
            // where it was asked for.
            marks.hits.push_back({L.x, L.y + L.offset, L.w, L.h, L.alpha, L.priority, L.group});
            c.SetGlobalAlpha(L.alpha);
            c.SetTextAlign(1);
            c.SetTextBaseline(1);
            c.Save();
            // The layout's vertical shift is applied here for all labels, which is why the
            // painters are called with 0 and can draw at their original place.
            c.Translate(0, L.offset);
            if (L.painter) L.painter(0.0);
            c.Restore();
            c.SetGlobalAlpha(1);
        }
    }

    void PaintGuide() {
        const CRgba guideColour = urgent ? terra : ice;
        if (marker) {
            // The absolute sine makes the marker bounce: it touches the target at 0 and rises to 8
            // * s at most.
            const double b = std::abs(std::sin(4 * t)) * 8 * s;
            c.SetFillStyle(Paint::Solid(guideColour));
            c.BeginPath();
            c.MoveTo(gx - 11 * s, gy - 16 * s - b);
            c.LineTo(gx + 11 * s, gy - 16 * s - b);
            c.LineTo(gx, gy - b);
            c.ClosePath();
            c.Fill();
        } else if (arrow) {
            c.Save();
            c.Translate(gx, gy);
            c.Save();
            c.Translate(0, 3 * s);
            c.SetFillStyle(Paint::Solid(CRgba(24, 43, 39, 0.15)));
            PinShape(c, gAngle, 29 * s, 17 * s, 0.62, 0);
            c.Fill();
            c.Restore();
            c.SetFillStyle(Paint::Solid(paper));
            // The pale shape is drawn 2 larger than the coloured one that follows, leaving a rim.
            // The size, 29 * s to the tip, fits the 62 * s square kept free for it by PlaceGuide.
            PinShape(c, gAngle, 29 * s, 17 * s, 0.62, 2);
            c.Fill();
            c.SetFillStyle(Paint::Solid(guideColour));
            PinShape(c, gAngle, 29 * s, 17 * s, 0.62, 0);
            c.Fill();
            const double w = 13 * s;
            c.SetStrokeStyle(Paint::Solid(paper));
            c.SetLineWidth(2.2 * s);
            c.SetLineCap(1);
            // The sign in the arrow is a flag: first a pole, then a pennant filled against its
            // upper half.
            c.BeginPath();
            c.MoveTo(-0.3 * w, 0.55 * w);
            c.LineTo(-0.3 * w, -0.55 * w);
            c.Stroke();
            c.SetLineCap(0);
            c.SetFillStyle(Paint::Solid(paper));
            c.BeginPath();
            c.MoveTo(-0.26 * w, -0.52 * w);
            c.LineTo(0.5 * w, -0.26 * w);
            c.LineTo(-0.26 * w, 0);
            c.ClosePath();
            c.Fill();
            c.Restore();
        }
    }

private:
    // Members are initialised in the order declared here, whatever the constructor's list says.
    // Some need earlier ones, as nudge needs lay and u, dayLeft needs night and cx needs viewW, so
    // they can't be reordered freely.
    Vorn::Canvas2D::Context& c;
    const WorldUiView& wv;
    WorldUiMarks& marks;
    const double s, u, t;
    const LabelLayout& lay;
    const Sim& sim;
    const WorldCamera& cam;
    const double viewW, viewH;
    const double nudge;
    const CRgba paper = CRgba::FromHex("FFFCF0", 1), line = CRgba::FromHex("E0DAC7", 1), ice = CRgba::FromHex("2874AE", 1),
               terra = CRgba::FromHex("BB5336", 1), gold = CRgba::FromHex("DEA74B", 1), ink = CRgba::FromHex("273936", 1);
    const CRgba fill = CRgba::FromHex("FFFCF0", 0.95);
    const Tuning& T;
    const Player& P;
    const Objective& o;
    const bool night;
    const double dayLeft;
    std::vector<WorldLabel> labels;
    // Where the HUD and the pins already stand.
    std::vector<ViewBox> hud;
    // The HUD writes its top band's bottom already in view pixels times the UI size.
    const double hudTopBand;
    const LabelMetrics metrics;
    // Places taken on the view's edge: the guide's first, then one for each edge pin as it is
    // placed.
    std::vector<PointerCircle> circles;
    const double cx, cy;
    const bool pointers;
    // Set by PlaceGuide and read by PaintGuide, together with the position and angle below. At
    // most one of the two is true; with neither, no guide is drawn.
    bool marker = false, arrow = false;
    double gx = 0, gy = 0, gAngle = 0;
    const bool urgent;

    // World to view: the camera's point lands in the middle of the view. With the camera at 100, a
    // zoom of 2 and a view 800 wide, a world x of 150 comes out at 500.
    void screen(double wx, double wy, double& x, double& y) const {
        x = (wx - cam.x) * cam.zoom + viewW / 2;
        y = (wy - cam.y) * cam.zoom + viewH / 2;
    }
    // The margin m widens the view on all sides, so a label isn't dropped while part of it may
    // still show.
    bool onScreen(double x, double y, double m) const { return -m < x && x < viewW + m && -m < y && y < viewH + m; }
    std::string text(const std::string& key, const std::vector<UiArg>& args) const { return wv.text(key, args); }
    // Where the line from the view's centre through (sx, sy) leaves the box, and its angle.
    double project(double sx, double sy, double L, double R, double Tt, double B, double& px, double& py,
                   bool& horizontal) const {
        const double ddx = sx - cx, ddy = sy - cy;
        // How far along the line each pair of edges lies, as a share of the way to the target; the
        // nearer one counts. From a centre of (400, 300) to (1000, 500), with R = 760 and B = 560,
        // the shares are 0.6 and 1.3, so the line leaves at (760, 420). A zero difference gets
        // 1e9, so that axis never decides.
        const double kx = ddx != 0 ? ((ddx > 0 ? R : L) - cx) / ddx : 1e9;
        const double ky = ddy != 0 ? ((ddy > 0 ? B : Tt) - cy) / ddy : 1e9;
        const double k = std::min(std::abs(kx), std::abs(ky));
        px = cx + k * ddx;
        py = cy + k * ddy;
        // True when the line leaves through the top or bottom edge, so a pin there may slide
        // sideways; otherwise it slides up and down. In the example above it is false.
        horizontal = std::abs(kx) >= std::abs(ky);
        return std::atan2(ddy, ddx);
    }
};

}  // namespace

// The order of calls matters. All labels must be added before PaintLabels lays them out, and
// PlaceGuide must run before PlaceEdgePins, because it fills the HUD boxes and claims its place on
// the edge first. PaintGuide comes last, so marker and arrow lie over the labels.
void PaintWorldUi(Vorn::Canvas2D::Context& c, const WorldUiView& wv, WorldUiMarks& marks) {
    WorldUiPainter p(c, wv, marks);
    c.SetTextAlign(1);
    c.SetTextBaseline(1);
    p.PaintFireGauge();
    p.PaintLogCounts();
    p.PaintLightGauges();
    p.PaintOutlineLabels();
    p.PaintSurvivorLabels();
    p.PaintThanksNotes();
    p.PaintPlayerLabels();
    p.PaintFloatTexts();
    p.PlaceGuide();
    p.PlaceEdgePins();
    p.PaintLabels();
    p.PaintGuide();
}

}  // namespace Nivo
