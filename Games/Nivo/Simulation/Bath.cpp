// The bath game: hot water as a small particle fluid over a grid of snow, rock and ice that the
// player digs through.
#include <algorithm>
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Rounds.h"

namespace Nivo::BonusRounds {

namespace {

double CentreX(int32_t col) { return 30 + 6 * (col + 0.5); }
double CentreY(int32_t row) { return 30 + 6 * (row + 0.5); }

const char* Result(int k) {
    const char* r = NewestScripts().rescues.results[static_cast<size_t>(k)];
    return r ? r : "";
}

// The neighbour grid, kept per thread and reused from step to step.
struct Neighbours {
    static constexpr int kCols = 40, kRows = 64;
    std::vector<int32_t> head, next, cell, cursor;
    // The drops' positions in cell order (kept equal to the drops' own as they move), where each
    // drop is in that order, and one row's candidates within reach.
    std::vector<double> xs, ys;
    std::vector<int32_t> slot, hits;
    std::vector<double> hitD2;
    static int Cell(double x, double y) {
        const int cx = std::clamp(static_cast<int>(std::floor(x / 10)), 0, kCols - 1);
        const int cy = std::clamp(static_cast<int>(std::floor(y / 10)), 0, kRows - 1);
        return cx + cy * kCols;
    }
};
thread_local Neighbours grid;

}  // namespace

void PaintShape(std::vector<uint8_t>& cells, const Shape& s) {
    const uint8_t m = s.material == 'a' ? 0 : s.material == 'r' ? 2 : s.material == 'i' ? 3 : 1;
    for (int32_t row = 0; row < kBathRows; ++row)
        for (int32_t col = 0; col < kBathCols; ++col) {
            const double cx = CentreX(col), cy = CentreY(row);
            bool in = false;
            if (s.shape == 'R') {
                in = s.p[0] <= cx && cx <= s.p[2] && s.p[1] <= cy && cy <= s.p[3];
            } else if (s.shape == 'C') {
                in = std::hypot(cx - s.p[0], cy - s.p[1]) <= s.p[4];
            } else {
                const double dx = s.p[2] - s.p[0], dy = s.p[3] - s.p[1];
                double len = dx * dx + dy * dy;
                if (len == 0) len = 1;
                const double u = std::clamp(((cx - s.p[0]) * dx + (cy - s.p[1]) * dy) / len, 0.0, 1.0);
                in = std::hypot(cx - (s.p[0] + u * dx), cy - (s.p[1] + u * dy)) <= s.p[4];
            }
            if (in) cells[static_cast<size_t>(col + kBathCols * row)] = m;
        }
}

int32_t Round::Dig(double x, double y) {
    if (kind != kBath || ended) return 0;
    const int32_t c0 = std::clamp(static_cast<int32_t>(std::floor((x - 43) / 6)), 0, kBathCols - 1);
    const int32_t c1 = std::clamp(static_cast<int32_t>(std::floor((x - 17) / 6)), 0, kBathCols - 1);
    const int32_t r0 = std::clamp(static_cast<int32_t>(std::floor((y - 43) / 6)), 0, kBathRows - 1);
    const int32_t r1 = std::clamp(static_cast<int32_t>(std::floor((y - 17) / 6)), 0, kBathRows - 1);
    int32_t n = 0;
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t col = c0; col <= c1; ++col) {
            const int32_t i = col + kBathCols * row;
            if (bath.cells[static_cast<size_t>(i)] != 1 || std::hypot(CentreX(col) - x, CentreY(row) - y) > 13) continue;
            bath.cells[static_cast<size_t>(i)] = 0;
            bath.dug_cells.push_back(i);
            ++n;
        }
    if (n > 0) {
        bath.dug = true;
        bath.last_dig = t;
    }
    return n;
}

int32_t Round::DigAt(double x, double y) {
    const int32_t n = Dig(x, y);
    if (n > 3) {
        fx.push_back({x, y, 0, 'd'});
        Play(Cue::Dig);
    }
    return n;
}

int32_t Round::DigStroke(double x0, double y0, double x1, double y1) {
    const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(std::hypot(x1 - x0, y1 - y0) / 3)));
    int32_t sum = 0;
    for (int32_t i = 1; i <= steps; ++i) sum += Dig(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    if (sum > 3) fx.push_back({x1, y1, 0, 'd'});
    if (sum >= 2) Play(Cue::Dig);
    return sum;
}

void Round::StepBath(double dt) {
    t += dt;
    splash_cooldown -= dt;
    for (Effect& e : fx) e.age += dt;
    std::erase_if(fx, [](const Effect& e) { return e.age >= 0.7; });
    if (ended) {
        after_end += dt;
        return;
    }
    for (int i = 0; i < 4; ++i) FlowWater(dt / 4);
    if (delivered >= need) {
        Finish(true, Result(0), "nivoed");
        return;
    }
    if (clock > 0 && clock <= t) {
        Finish(false, Result(1), "frozen");
        return;
    }
    if (delivered + static_cast<int32_t>(bath.drops.size()) < need) {
        Finish(false, Result(7), "bath_short");
        return;
    }
    double m = 0;
    for (const Drop& d : bath.drops) m += std::fabs(d.vx) + std::fabs(d.vy);
    m /= std::max<double>(1, static_cast<double>(bath.drops.size()));
    if (bath.dug && m > 40) bath.flowing = true;
    if (bath.flowing && m < 12) still_time += dt;
    else still_time = 0;
    if (still_time > 2.5 && t - bath.last_dig > 15) Finish(false, Result(8), "water_stopped");
}

void Round::FlowWater(double h) {
    std::vector<Drop>& drops = bath.drops;
    const size_t n = drops.size();
    for (Drop& d : drops) {
        d.vy += 900 * h;
        const double sp2 = d.vx * d.vx + d.vy * d.vy;
        if (sp2 > 600 * 600) {
            const double sp = std::sqrt(sp2);
            d.vx *= 600 / sp;
            d.vy *= 600 / sp;
        }
        d.px = d.x;
        d.py = d.y;
        d.x += d.vx * h;
        d.y += d.vy * h;
    }
    // Each cell's drops, listed as a linked list with the newest first would list them: by
    // falling index. A counting sort gives the same order in one flat array.
    Neighbours& g = grid;
    constexpr int kCells = Neighbours::kCols * Neighbours::kRows;
    g.head.assign(kCells + 1, 0);
    g.next.resize(n);
    std::vector<int32_t>& cellOf = g.cell;
    cellOf.resize(n);
    int32_t* const start = g.head.data();
    int32_t* const order = g.next.data();
    for (size_t i = 0; i < n; ++i) {
        cellOf[i] = Neighbours::Cell(drops[i].x, drops[i].y);
        ++start[cellOf[i] + 1];
    }
    for (int c = 0; c < kCells; ++c) start[c + 1] += start[c];
    g.cursor.assign(start, start + kCells);
    for (size_t i = n; i-- > 0;) order[g.cursor[static_cast<size_t>(cellOf[i])]++] = static_cast<int32_t>(i);
    // Positions in cell order, so that a row of three cells is one run of memory.
    g.xs.resize(n);
    g.ys.resize(n);
    g.slot.resize(n);
    g.hits.resize(n);
    g.hitD2.resize(n);
    double* const xs = g.xs.data();
    double* const ys = g.ys.data();
    int32_t* const slot = g.slot.data();
    for (size_t k = 0; k < n; ++k) {
        const Drop& d = drops[static_cast<size_t>(order[k])];
        xs[k] = d.x;
        ys[k] = d.y;
        slot[order[k]] = static_cast<int32_t>(k);
    }
    struct Near {
        int32_t j;
        double q, ux, uy;
    };
    Near kept[64];
    for (size_t i = 0; i < n; ++i) {
        Drop& a = drops[i];
        const double ax = a.x, ay = a.y;
        const int cx = std::clamp(static_cast<int>(std::floor(ax / 10)), 0, Neighbours::kCols - 1);
        const int cy = std::clamp(static_cast<int>(std::floor(ay / 10)), 0, Neighbours::kRows - 1);
        const int gx0 = std::max(cx - 1, 0), gx1 = std::min(cx + 1, Neighbours::kCols - 1);
        const int32_t self = slot[i];
        int count = 0;
        double density = 0, nearDensity = 0;
        for (int gy = cy - 1; gy <= cy + 1; ++gy) {
            if (gy < 0 || gy >= Neighbours::kRows) continue;
            const int32_t from = start[gx0 + gy * Neighbours::kCols], to = start[gx1 + 1 + gy * Neighbours::kCols];
            // First the candidates within reach, in their order, without a branch per candidate.
            int32_t* const hits = g.hits.data();
            double* const hitD2 = g.hitD2.data();
            int m = 0;
            for (int32_t at = from; at < to; ++at) {
                const double dx = xs[at] - ax, dy = ys[at] - ay;
                const double d2 = dx * dx + dy * dy;
                hits[m] = at;
                hitD2[m] = d2;
                m += !(d2 >= 100) & (at != self);
            }
            for (int h = 0; h < m; ++h) {
                const int32_t at = hits[h];
                const int32_t j = order[at];
                double dx = xs[at] - ax, dy = ys[at] - ay;
                double d = std::sqrt(hitD2[h]);
                if (d < 0.000001) {
                    Drop& b = drops[static_cast<size_t>(j)];
                    b.x += i % 2 ? 0.01 : -0.01;
                    xs[at] = b.x;
                    dx = b.x - ax;
                    dy = b.y - ay;
                    d = std::sqrt(dx * dx + dy * dy);
                }
                const double q = 1 - d * 0.1;
                const double q2 = q * q;
                density += q2;
                nearDensity += q2 * q;
                if (count < 64) {
                    const double inv = 1 / d;
                    kept[count++] = {j, q, dx * inv, dy * inv};
                }
            }
        }
        const double P = (density - 2) * 0.5 * (density >= 2 ? 1 : 0.1);
        const double N = 0.3 * nearDensity;
        double sx = 0, sy = 0;
        for (int k = 0; k < count; ++k) {
            const double D = (kept[k].q * kept[k].q * N + kept[k].q * P) * 0.5;
            Drop& b = drops[static_cast<size_t>(kept[k].j)];
            b.x += kept[k].ux * D;
            b.y += kept[k].uy * D;
            xs[slot[kept[k].j]] = b.x;
            ys[slot[kept[k].j]] = b.y;
            sx += kept[k].ux * D;
            sy += kept[k].uy * D;
        }
        a.x -= sx;
        a.y -= sy;
        xs[self] = a.x;
        ys[self] = a.y;
    }
    for (Drop& d : drops) {
        // A first pass that met only air leaves the drop and the cells as they were, so a second
        // one would too.
        bool metSolid = false;
        for (int pass = 0; pass < 2 && (pass == 0 || metSolid); ++pass) {
            const int32_t c0 = static_cast<int32_t>(std::floor((d.x - 4.1 - 30) / 6));
            const int32_t c1 = static_cast<int32_t>(std::floor((d.x + 4.1 - 30) / 6));
            const int32_t r0 = static_cast<int32_t>(std::floor((d.y - 4.1 - 30) / 6));
            const int32_t r1 = static_cast<int32_t>(std::floor((d.y + 4.1 - 30) / 6));
            for (int32_t row = r0; row <= r1; ++row)
                for (int32_t col = c0; col <= c1; ++col) {
                    const bool inside = col >= 0 && col < kBathCols && row >= 0 && row < kBathRows;
                    const int32_t idx = col + kBathCols * row;
                    const uint8_t cell = inside ? bath.cells[static_cast<size_t>(idx)] : 2;
                    if (cell == 0) continue;
                    metSolid = true;
                    const double x0 = 30 + 6.0 * col, y0 = 30 + 6.0 * row;
                    const double nx = std::clamp(d.x, x0, x0 + 6), ny = std::clamp(d.y, y0, y0 + 6);
                    const double ex = d.x - nx, ey = d.y - ny, D2 = ex * ex + ey * ey;
                    if (D2 >= 4.1 * 4.1) continue;
                    const double D = std::sqrt(D2);
                    if (pass == 0 && cell == 3) {
                        float& timer = bath.ice[static_cast<size_t>(idx)];
                        timer += static_cast<float>(h);
                        if (timer >= 0.45f) {
                            bath.cells[static_cast<size_t>(idx)] = 0;
                            bath.dug_cells.push_back(idx);
                            fx.push_back({CentreX(col), CentreY(row), 0, 's'});
                            Play(Cue::Melt);
                            continue;
                        }
                    }
                    if (D < 2.6) {
                        if (D <= 0.000001) {
                            d.x = d.px;
                            d.y = d.py;
                        } else {
                            d.x = nx + ex / D * 2.6;
                            d.y = ny + ey / D * 2.6;
                        }
                    }
                }
        }
        d.vx = (d.x - d.px) / h;
        d.vy = (d.y - d.py) / h;
    }
    const CarveLevel& lv = *bath_level;
    for (Drop& d : drops) {
        for (const Rect& p : lv.pits)
            if (p.a < d.x && d.x < p.c && p.b < d.y && d.y < p.d) d.gone = 1;
        if (d.gone) continue;
        for (size_t e = 0; e < lv.embers.size(); ++e) {
            const double ex = lv.embers[e].x - d.x, ey = lv.embers[e].y - d.y;
            if (bath.lit[e] || ex * ex + ey * ey > 121) continue;
            bath.lit[e] = 1;
            ++embers_lit;
            fx.push_back({lv.embers[e].x, lv.embers[e].y, 0, 'e'});
            Play(Cue::Kindle);
        }
        const Rect& tub = lv.tub;
        if (tub.a + 6 < d.x && d.x < tub.a + tub.c - 6 && tub.b + 4 < d.y && d.y < tub.b + tub.d) {
            d.gone = 1;
            ++delivered;
            ++bath.in_tub;
            if (splash_cooldown <= 0) {
                fx.push_back({d.x, tub.b + 6, 0, 'p'});
                Play(Cue::Splash);
                splash_cooldown = 0.25;
            }
        }
    }
    std::erase_if(drops, [](const Drop& d) { return d.gone != 0; });
}

}  // namespace Nivo::BonusRounds
