// The bath game: hot water as a small particle fluid over a grid of snow, rock and ice that the
// player digs through.
//
// Contents, in reading order:
//   CentreX/Y, Result, FloorSixth, FloorTenth     cell centres, result texts, exact floors
//   Predict                                       a drop's gravity, speed limit and move
//   Neighbours, CellsPlain                        the per-thread neighbour grid of 10-unit cells
//   TheCellEdges, TheCellRuns                     each grid cell's edges and the runs around it
//   Hits, RelaxOne, RelaxPlain                    the relaxation that pushes neighbours apart
//   with AVX2 (NIVO_WIDE_WATER):
//     PackTable, Pack, RelaxWide                  the same relaxation four candidates at a time
//     Inside4, QuietGroups, AllQuiet              drops that no pit, ember or tub can reach
//     CellsOfTwo/Four, PlacesOfTwo, CellsWide     grid cells four drops at a time
//     CopyEight, PlaceWide, CopyWide              places copied into cell order
//     PredictWide                                 Predict and the cells in one pass
//   UseWideWater, WaterCellEdge, WaterCells       the tests' view of the two paths
//   PaintShape, Round::Dig/DigAt/DigStroke        the grid painted from a level, digging
//   Round::StepBath                               a round's step: four water steps, win and loss
//   SquareClear, SquareOf, SquareWide             a drop's square over the cells, tested on row bits
//   OrderByCell, RelaxInCellOrder                 the water step's parts: predict, grid, order
//   SolidRowBits, TakePlacesBack                  by cell, relaxation, places and velocities back,
//   MeetWalls, MeetPitsEmbersAndTub               walls, pits, embers and tub
//   Flow<Wide>                                    the water step, those parts in order
//   FlowWide, FlowPlain, Round::FlowWater         the step made twice and chosen at run time
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "Engine/Platform/Cpu.h"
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

// floor(v / 6) as an int32 (for the drops' squares over the cells): from a product where the
// product's floor is plain, which is nearly always; else by the division itself.
int32_t FloorSixth(double v) {
    if (std::fabs(v) < 1e6) {
        // Shifted up so that truncation is the floor; the shift's rounding is far below the margin.
        constexpr double kShift = 1 << 20, kMargin = 1e-7;
        const double q = v * (1.0 / 6) + kShift;
        const int32_t lo = static_cast<int32_t>(q - kMargin), hi = static_cast<int32_t>(q + kMargin);
        if (lo == hi) return lo - (1 << 20);
    }
    return static_cast<int32_t>(std::floor(v / 6));
}

// floor(v / 10) as an int32, the same way (the neighbour grid's cells are ten wide).
int32_t FloorTenth(double v) {
    if (std::fabs(v) < 1e6) {
        constexpr double kShift = 1 << 20, kMargin = 1e-7;
        const double q = v * 0.1 + kShift;
        const int32_t lo = static_cast<int32_t>(q - kMargin), hi = static_cast<int32_t>(q + kMargin);
        if (lo == hi) return lo - (1 << 20);
    }
    return static_cast<int32_t>(std::floor(v / 10));
}

// A drop's step before the relaxation: gravity, the speed limit, and its place moved on.
inline void Predict(Drop& d, double h) {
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

// The neighbour grid, kept per thread and reused from step to step.
struct Neighbours {
    static constexpr int kCols = 40, kRows = 64;
    // Room past the last drop for four-wide loads and stores.
    static constexpr size_t kPad = 8;
    std::vector<int32_t> head, cell;
    // Drops counted per cell so far (0 between steps), and each drop's count before it.
    std::vector<int32_t> count, rank;
    // head is 0 below the cell lowest and filled past the cell highest.
    int lowest = 0, highest = -1;
    int32_t filled = 0;
    // The drops' positions in cell order (the drops' own during the relaxation), where each drop
    // is in that order, and one drop's neighbours within reach: where they are, their offsets,
    // distances and weights.
    std::vector<double> xs, ys;
    std::vector<int32_t> slot, hits;
    std::vector<int64_t> hitsWide;
    std::vector<double> hitData;
    // The cells the row bits were made from, and the bits.
    std::vector<uint8_t> seen;
    std::vector<uint64_t> rowBits;
    // The drops whose square touches a solid cell, by rising index, and their squares (the
    // first and last column and row of cells within 4.1).
    std::vector<int32_t> nearWall, nearSquare;
    // For each four drops, whether the pits, embers and tub have nothing to do with them.
    std::vector<uint8_t> quiet;
    // How many drops slot and xs were last put in cell order for by the wide path (none: SIZE_MAX).
    size_t sortedWide = SIZE_MAX;
    static int Cell(double x, double y) {
        const int cx = std::clamp(FloorTenth(x), 0, kCols - 1);
        const int cy = std::clamp(FloorTenth(y), 0, kRows - 1);
        return cx + cy * kCols;
    }
};
thread_local Neighbours grid;

// Neighbours::Cell of drops from to to, into cells at the same places.
inline void CellsPlain(const Drop* drops, size_t from, size_t to, int32_t* cells) {
    for (size_t i = from; i < to; ++i) cells[i] = Neighbours::Cell(drops[i].x, drops[i].y);
}

// Where the neighbour grid's cells begin: x[c] is the least value v with FloorTenth(v) >= c (and
// below the first and past the last cell, which take everything beyond them, the infinities), so
// that Cell's column is c exactly when x[c] <= v < x[c + 1], as the division is monotonic.
struct CellEdges {
    double x[Neighbours::kCols + 1], y[Neighbours::kRows + 1];
};
double CellEdge(int c) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double v = 10.0 * c;
    while (FloorTenth(std::nextafter(v, -kInf)) >= c) v = std::nextafter(v, -kInf);
    while (FloorTenth(v) < c) v = std::nextafter(v, kInf);
    return v;
}
const CellEdges& TheCellEdges() {
    static const CellEdges edges = [] {
        constexpr double kInf = std::numeric_limits<double>::infinity();
        CellEdges e{};
        e.x[0] = e.y[0] = -kInf;
        for (int c = 1; c < Neighbours::kCols; ++c) e.x[c] = CellEdge(c);
        for (int c = 1; c < Neighbours::kRows; ++c) e.y[c] = CellEdge(c);
        e.x[Neighbours::kCols] = e.y[Neighbours::kRows] = kInf;
        return e;
    }();
    return edges;
}

// Each cell of the neighbour grid: its edges (x then y; a drop at a finite place is in it when
// lo <= its place < hi)
// and the cells around it, as the grid slots where the first and last of its rows' runs start
// and the run's length.
struct CellRun {
    alignas(16) double lo[2];
    double hi[2];
    int32_t first, last, span;
};
const CellRun* TheCellRuns() {
    static const std::vector<CellRun> runs = [] {
        const CellEdges& e = TheCellEdges();
        std::vector<CellRun> t(Neighbours::kCols * Neighbours::kRows);
        for (int cy = 0; cy < Neighbours::kRows; ++cy)
            for (int cx = 0; cx < Neighbours::kCols; ++cx) {
                CellRun& c = t[static_cast<size_t>(cx + cy * Neighbours::kCols)];
                // Finite places only: a drop off at an infinity goes the plain way.
                c.lo[0] = std::max(e.x[cx], -std::numeric_limits<double>::max());
                c.lo[1] = std::max(e.y[cy], -std::numeric_limits<double>::max());
                c.hi[0] = e.x[cx + 1];
                c.hi[1] = e.y[cy + 1];
                const int gx0 = std::max(cx - 1, 0), gx1 = std::min(cx + 1, Neighbours::kCols - 1);
                c.first = gx0 + std::max(cy - 1, 0) * Neighbours::kCols;
                c.last = gx0 + std::min(cy + 1, Neighbours::kRows - 1) * Neighbours::kCols;
                c.span = gx1 + 1 - gx0;
            }
        return t;
    }();
    return runs.data();
}

// The arrays one drop's relaxation works in, each with room for every drop and the padding.
struct Hits {
    int32_t* at;
    int64_t* at64;
    double *dx, *dy, *d, *q, *q2, *q3;
    explicit Hits(Neighbours& g, size_t n) {
        const size_t len = n + Neighbours::kPad;
        g.hits.resize(len);
        g.hitsWide.resize(len);
        g.hitData.resize(6 * len);
        at = g.hits.data();
        at64 = g.hitsWide.data();
        dx = g.hitData.data();
        dy = dx + len;
        d = dy + len;
        q = d + len;
        q2 = q + len;
        q3 = q2 + len;
    }
};

// The relaxation of drop i, the cell grid's start of each cell given, on positions in cell
// order (drop k's at xs[Stride * k] and ys[Stride * k]). It moves the drop's neighbours at once,
// so the next drop sees them moved.
template <int Stride = 1>
inline void RelaxOne(size_t i, int cell, const int32_t* start, const int32_t* slot, double* xs, double* ys,
                     const Hits& w) {
    const int32_t self = slot[i];
    const double ax = xs[Stride * self], ay = ys[Stride * self];
    const int cx = cell % Neighbours::kCols, cy = cell / Neighbours::kCols;
    const int gx0 = std::max(cx - 1, 0), gx1 = std::min(cx + 1, Neighbours::kCols - 1);
    // The candidates within reach, in their order (row by row, each row one run of three
    // cells), without a branch per candidate. Moving a neighbour below changes no distance
    // measured here, so all rows can be gathered first.
    int m = 0;
    for (int gy = std::max(cy - 1, 0); gy <= std::min(cy + 1, Neighbours::kRows - 1); ++gy) {
        const int32_t from = start[gx0 + gy * Neighbours::kCols], to = start[gx1 + 1 + gy * Neighbours::kCols];
        for (int32_t at = from; at < to; ++at) {
            const double dx = xs[Stride * at] - ax, dy = ys[Stride * at] - ay;
            const double d2 = dx * dx + dy * dy;
            w.at[m] = at;
            w.dx[m] = dx;
            w.dy[m] = dy;
            w.d[m] = d2;
            m += !(d2 >= 100) & (at != self);
        }
    }
    bool tiny = false;
    for (int h = 0; h < m; ++h) {
        w.d[h] = std::sqrt(w.d[h]);
        tiny |= w.d[h] < 0.000001;
    }
    if (tiny)
        for (int h = 0; h < m; ++h) {
            if (!(w.d[h] < 0.000001)) continue;
            // Two drops on one spot: the neighbour is pushed aside along x first.
            const int32_t at = w.at[h];
            xs[Stride * at] += i % 2 ? 0.01 : -0.01;
            w.dx[h] = xs[Stride * at] - ax;
            w.dy[h] = ys[Stride * at] - ay;
            w.d[h] = std::sqrt(w.dx[h] * w.dx[h] + w.dy[h] * w.dy[h]);
        }
    double density = 0, nearDensity = 0;
    for (int h = 0; h < m; ++h) {
        const double q = 1 - w.d[h] * 0.1;
        const double q2 = q * q;
        w.q[h] = q;
        density += q2;
        nearDensity += q2 * q;
    }
    const int count = std::min(m, 64);
    const double P = (density - 2) * 0.5 * (density >= 2 ? 1 : 0.1);
    const double N = 0.3 * nearDensity;
    double sx = 0, sy = 0;
    for (int k = 0; k < count; ++k) {
        const double inv = 1 / w.d[k];
        const double ux = w.dx[k] * inv, uy = w.dy[k] * inv;
        const double q = w.q[k];
        const double D = (q * q * N + q * P) * 0.5;
        const int32_t at = w.at[k];
        xs[Stride * at] += ux * D;
        ys[Stride * at] += uy * D;
        sx += ux * D;
        sy += uy * D;
    }
    xs[Stride * self] -= sx;
    ys[Stride * self] -= sy;
}

void RelaxPlain(const int32_t* start, const int32_t* slot, double* xs, double* ys, const Hits& w, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int32_t self = slot[i];
        RelaxOne(i, Neighbours::Cell(xs[self], ys[self]), start, slot, xs, ys, w);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define NIVO_WIDE_WATER 1

// For each set of four lanes chosen (a four-bit mask), the lanes holding candidates 0, 2, 1 and 3
// (x and y taken apart from places kept side by side): the 32-bit lanes that bring the chosen
// doubles to the front in the candidates' order.
struct PackTable {
    alignas(32) int32_t lanes[16][8];
};
constexpr PackTable MakePackTable() {
    PackTable t{};
    constexpr int kLaneOf[4] = {0, 2, 1, 3};
    for (int mask = 0; mask < 16; ++mask) {
        int k = 0;
        for (int candidate = 0; candidate < 4; ++candidate) {
            const int lane = kLaneOf[candidate];
            if (mask & (1 << lane)) {
                t.lanes[mask][2 * k] = 2 * lane;
                t.lanes[mask][2 * k + 1] = 2 * lane + 1;
                ++k;
            }
        }
    }
    return t;
}
constexpr PackTable kPack = MakePackTable();

// Stores the chosen lanes of v at to, first to last.
__attribute__((target("avx2"), always_inline)) inline void Pack(double* to, __m256d v, __m256i perm) {
    _mm256_storeu_pd(to, _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(v), perm)));
}

// RelaxOne four candidates at a time: the same operations on the same values in the same order
// (the sums stay one after the other), so the same bits. The drop's own cell is taken from the
// sort and checked against where the drop now is, so the look-up does not wait for its position;
// the drop itself is left out by its lane's place among the candidates, as the plain loop does; two
// drops on one spot go the plain way. Only the distances and places of the neighbours are
// kept: their offsets are taken again from the positions when they are pushed (no other drop
// moves them meanwhile), which saves two stores a block of candidates.
__attribute__((target("avx2"))) void RelaxWide(const int32_t* start, const int32_t* slot, const int32_t* sorted,
                                               double* xy, const Hits& w, size_t n) {
    const __m256d hundred = _mm256_set1_pd(100), tenth = _mm256_set1_pd(0.1), one = _mm256_set1_pd(1);
    const __m256d half = _mm256_set1_pd(0.5), tinyD = _mm256_set1_pd(0.000001);
    const CellRun* const runs = TheCellRuns();
    // The neighbours' places are kept as byte offsets into the places, x and y side by side; the
    // lanes of a block hold candidates 0, 2, 1 and 3.
    const __m256i lane = _mm256_setr_epi64x(0, 32, 16, 48), four = _mm256_set1_epi64x(64);
    constexpr int kTail[5] = {0, 1, 3, 7, 15};
    double* const inverse = w.dx;
    for (size_t i = 0; i < n; ++i) {
        const int32_t self = slot[i];
        const __m128d at2 = _mm_loadu_pd(xy + 2 * self);
        const double ax = _mm_cvtsd_f64(at2), ay = _mm_cvtsd_f64(_mm_unpackhi_pd(at2, at2));
        int cell = sorted[i];
        // Still in the cell the sort put it in, as the edges tell; else its cell is looked up.
        const CellRun* run = &runs[cell];
        const __m128d inside = _mm_and_pd(_mm_cmple_pd(_mm_load_pd(run->lo), at2), _mm_cmplt_pd(at2, _mm_load_pd(run->hi)));
        if (_mm_movemask_pd(inside) != 3) [[unlikely]] {
            asm volatile("");  // a branch, not a conditional move: the look-up below may run ahead
            cell = Neighbours::Cell(ax, ay);
            // The drop is told from its neighbours by its distance, which needs a finite place.
            if (!std::isfinite(ax) || !std::isfinite(ay)) {
                RelaxOne<2>(i, cell, start, slot, xy, xy + 1, w);
                continue;
            }
            run = &runs[cell];
        }
        const __m256d vax = _mm256_set1_pd(ax), vay = _mm256_set1_pd(ay);
        // The drop itself is left out by its place in the rows (a store of its own to leave it out
        // would be read back by the wider loads of its block before it could be forwarded).
        const __m256i own = _mm256_set1_epi64x(static_cast<int64_t>(self) * 16);
        int64_t kept = 0;
        const int span = run->span;
        for (int row = run->first; row <= run->last; row += Neighbours::kCols) {
            // In bytes, as the places are: the blocks step by 64.
            const int64_t from = int64_t{start[row]} * 16, to = int64_t{start[row + span]} * 16;
            const __m256i end = _mm256_set1_epi64x(to);
            __m256i index = _mm256_add_epi64(_mm256_set1_epi64x(from), lane);
            for (int64_t at = from; at < to; at += 64) {
                const char* const place = reinterpret_cast<const char*>(xy) + at;
                __m256d a = _mm256_loadu_pd(reinterpret_cast<const double*>(place));
                __m256d b = _mm256_loadu_pd(reinterpret_cast<const double*>(place + 32));
                // Held in registers: else both unpacks load b again, and a twice as well.
                asm("" : "+x"(a), "+x"(b));
                const __m256d dx = _mm256_sub_pd(_mm256_unpacklo_pd(a, b), vax);
                const __m256d dy = _mm256_sub_pd(_mm256_unpackhi_pd(a, b), vay);
                const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
                // !(d2 >= 100), as the plain loop asks, for the lanes within the row but the drop's own.
                const __m256d inRow =
                    _mm256_castsi256_pd(_mm256_andnot_si256(_mm256_cmpeq_epi64(index, own), _mm256_cmpgt_epi64(end, index)));
                const int keep = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(d2, hundred, _CMP_NGE_UQ), inRow));
                const __m256i perm = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPack.lanes[keep]));
                Pack(w.d + kept, d2, perm);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(w.at64 + kept), _mm256_permutevar8x32_epi32(index, perm));
                // The count by popcnt, not a table: one load less a block.
                int64_t more;
                asm("popcnt %1, %0" : "=r"(more) : "r"(static_cast<int64_t>(keep)));
                kept += more;
                index = _mm256_add_epi64(index, four);
            }
        }
        const int m = static_cast<int>(kept);
        // Square roots and divisions only for the neighbours within reach.
        int tiny = 0;
        for (int h = 0; h < m; h += 4) {
            const __m256d d = _mm256_sqrt_pd(_mm256_loadu_pd(w.d + h));
            tiny |= _mm256_movemask_pd(_mm256_cmp_pd(d, tinyD, _CMP_LT_OQ)) & kTail[std::min(m - h, 4)];
            const __m256d q = _mm256_sub_pd(one, _mm256_mul_pd(d, tenth));
            const __m256d q2 = _mm256_mul_pd(q, q);
            _mm256_storeu_pd(inverse + h, _mm256_div_pd(one, d));
            _mm256_storeu_pd(w.q + h, q);
            _mm256_storeu_pd(w.q2 + h, q2);
            _mm256_storeu_pd(w.q3 + h, _mm256_mul_pd(q2, q));
        }
        if (tiny) [[unlikely]] {
            RelaxOne<2>(i, cell, start, slot, xy, xy + 1, w);
            continue;
        }
        double density = 0, nearDensity = 0;
#pragma GCC unroll 4
        for (int h = 0; h < m; ++h) {
            density += w.q2[h];
            nearDensity += w.q3[h];
        }
        const double P = (density - 2) * 0.5 * (density >= 2 ? 1 : 0.1);
        const double N = 0.3 * nearDensity;
        const int count = std::min(m, 64);
        // Each push: ((x - ax) * inv) * D with D = (q * q * N + q * P) * 0.5, the neighbour moved
        // by it and the sum, in order. Four neighbours at a time with their x and y taken apart
        // (the places of different neighbours never overlap, so all four are read first), the
        // last few as x and y side by side.
        const __m256d vN = _mm256_set1_pd(N), vP = _mm256_set1_pd(P);
        char* const bytes = reinterpret_cast<char*>(xy);
        __m256d sum = _mm256_setzero_pd();
        int k = 0;
        for (; k + 4 <= count; k += 4) {
            double* const p0 = reinterpret_cast<double*>(bytes + w.at64[k]);
            double* const p1 = reinterpret_cast<double*>(bytes + w.at64[k + 1]);
            double* const p2 = reinterpret_cast<double*>(bytes + w.at64[k + 2]);
            double* const p3 = reinterpret_cast<double*>(bytes + w.at64[k + 3]);
            // Places 0 and 2, and 1 and 3, in one register each; then the x and the y of all four.
            const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p0)), _mm_loadu_pd(p2), 1);
            const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p1)), _mm_loadu_pd(p3), 1);
            const __m256d inv = _mm256_loadu_pd(inverse + k), q = _mm256_loadu_pd(w.q + k);
            const __m256d D = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(w.q2 + k), vN), _mm256_mul_pd(q, vP)), half);
            const __m256d mx = _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_unpacklo_pd(a, b), vax), inv), D);
            const __m256d my = _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_unpackhi_pd(a, b), vay), inv), D);
            // The moves as x and y side by side again: 0 and 2, 1 and 3.
            const __m256d m02 = _mm256_unpacklo_pd(mx, my), m13 = _mm256_unpackhi_pd(mx, my);
            const __m256d n02 = _mm256_add_pd(a, m02), n13 = _mm256_add_pd(b, m13);
            _mm_storeu_pd(p0, _mm256_castpd256_pd128(n02));
            _mm_storeu_pd(p1, _mm256_castpd256_pd128(n13));
            _mm_storeu_pd(p2, _mm256_extractf128_pd(n02, 1));
            _mm_storeu_pd(p3, _mm256_extractf128_pd(n13, 1));
            // The sum in the low lanes (the high ones take whatever comes and are not used).
            sum = _mm256_add_pd(sum, m02);
            sum = _mm256_add_pd(sum, m13);
            sum = _mm256_add_pd(sum, _mm256_permute2f128_pd(m02, m02, 1));
            sum = _mm256_add_pd(sum, _mm256_permute2f128_pd(m13, m13, 1));
        }
        __m128d low = _mm256_castpd256_pd128(sum);
        for (; k < count; ++k) {
            double* const at = reinterpret_cast<double*>(bytes + w.at64[k]);
            const double D = (w.q2[k] * N + w.q[k] * P) * 0.5;
            const __m128d place = _mm_loadu_pd(at);
            const __m128d move =
                _mm_mul_pd(_mm_mul_pd(_mm_sub_pd(place, at2), _mm_set1_pd(inverse[k])), _mm_set1_pd(D));
            _mm_storeu_pd(at, _mm_add_pd(place, move));
            low = _mm_add_pd(low, move);
        }
        _mm_storeu_pd(xy + 2 * self, _mm_sub_pd(at2, low));
    }
    _mm256_zeroupper();
}

// Which of four places lie strictly inside a box.
__attribute__((target("avx2"), always_inline)) inline __m256d Inside4(__m256d x, __m256d y, double left, double right, double top,
                                                                     double bottom) {
    return _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(_mm256_set1_pd(left), x, _CMP_LT_OQ), _mm256_cmp_pd(x, _mm256_set1_pd(right), _CMP_LT_OQ)),
                         _mm256_and_pd(_mm256_cmp_pd(_mm256_set1_pd(top), y, _CMP_LT_OQ), _mm256_cmp_pd(y, _mm256_set1_pd(bottom), _CMP_LT_OQ)));
}

// For each four drops from the first, whether none is gone, in a pit or the tub, or near an
// ember not yet lit (each test as the water step makes it, a NaN place counting as near), so
// that the step has nothing to do for them.
__attribute__((target("avx2"))) void QuietGroups(const Drop* drops, size_t n, const Rect* pits, size_t pitCount,
                                                 const Point* embers, const uint8_t* lit, size_t emberCount, const double* tub,
                                                 uint8_t* quiet) {
    for (size_t g = 0; 4 * g + 4 <= n; ++g) {
        const Drop* d = drops + 4 * g;
        const __m256d a = _mm256_set_m128d(_mm_loadu_pd(&d[1].x), _mm_loadu_pd(&d[0].x));
        const __m256d b = _mm256_set_m128d(_mm_loadu_pd(&d[3].x), _mm_loadu_pd(&d[2].x));
        // The four drops' x and y (in the lanes' order 0, 2, 1, 3).
        const __m256d x = _mm256_unpacklo_pd(a, b), y = _mm256_unpackhi_pd(a, b);
        __m256d any = Inside4(x, y, tub[0], tub[1], tub[2], tub[3]);
        for (size_t k = 0; k < pitCount; ++k) any = _mm256_or_pd(any, Inside4(x, y, pits[k].a, pits[k].c, pits[k].b, pits[k].d));
        for (size_t e = 0; e < emberCount; ++e) {
            if (lit[e]) continue;
            const __m256d ex = _mm256_sub_pd(_mm256_set1_pd(embers[e].x), x), ey = _mm256_sub_pd(_mm256_set1_pd(embers[e].y), y);
            const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(ex, ex), _mm256_mul_pd(ey, ey));
            any = _mm256_or_pd(any, _mm256_cmp_pd(d2, _mm256_set1_pd(121), _CMP_NGT_UQ));
        }
        quiet[g] = (_mm256_movemask_pd(any) == 0) & ((d[0].gone | d[1].gone | d[2].gone | d[3].gone) == 0);
    }
}

// Whether none of the drops is gone, and the box around them (its least and most x and y) is
// clear of the insides of the tub and the pits and more than 12 from every ember not yet lit on
// one axis or another: then no drop is inside any of them or within an ember's reach of 11
// (rounding keeps an offset past 12 past 11), and the step has nothing to do for any drop. A NaN
// place makes the answer no.
__attribute__((target("avx2"), noinline)) bool AllQuiet(const Drop* drops, size_t n, const Rect* pits, size_t pitCount,
                                                      const Point* embers, const uint8_t* lit, size_t emberCount, const double* tub) {
    const __m256d big = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    __m256d lo[2] = {big, big}, hi[2] = {-big, -big}, nan[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
    int gone = 0;
    size_t i = 0;
    // Two sets side by side, so that each waits only on every other pair.
    for (; i + 4 <= n; i += 4)
#pragma GCC unroll 2
        for (int k = 0; k < 2; ++k) {
            const Drop* d = drops + i + 2 * k;
            const __m256d v = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&d[0].x)), _mm_loadu_pd(&d[1].x), 1);
            lo[k] = _mm256_min_pd(lo[k], v);
            hi[k] = _mm256_max_pd(hi[k], v);
            nan[k] = _mm256_or_pd(nan[k], _mm256_cmp_pd(v, v, _CMP_UNORD_Q));
            gone |= d[0].gone | d[1].gone;
        }
    for (; i < n; ++i) {
        const __m256d v = _mm256_castpd128_pd256(_mm_loadu_pd(&drops[i].x));
        const __m256d v2 = _mm256_insertf128_pd(v, _mm_loadu_pd(&drops[i].x), 1);
        lo[0] = _mm256_min_pd(lo[0], v2);
        hi[0] = _mm256_max_pd(hi[0], v2);
        nan[0] = _mm256_or_pd(nan[0], _mm256_cmp_pd(v2, v2, _CMP_UNORD_Q));
        gone |= drops[i].gone;
    }
    if (gone || _mm256_movemask_pd(_mm256_or_pd(nan[0], nan[1])) != 0) return false;
    const __m256d lo4 = _mm256_min_pd(lo[0], lo[1]), hi4 = _mm256_max_pd(hi[0], hi[1]);
    const __m128d lo2 = _mm_min_pd(_mm256_castpd256_pd128(lo4), _mm256_extractf128_pd(lo4, 1));
    const __m128d hi2 = _mm_max_pd(_mm256_castpd256_pd128(hi4), _mm256_extractf128_pd(hi4, 1));
    const double x0 = _mm_cvtsd_f64(lo2), y0 = _mm_cvtsd_f64(_mm_unpackhi_pd(lo2, lo2));
    const double x1 = _mm_cvtsd_f64(hi2), y1 = _mm_cvtsd_f64(_mm_unpackhi_pd(hi2, hi2));
    auto clear = [&](double left, double right, double top, double bottom) {
        return x1 <= left || x0 >= right || y1 <= top || y0 >= bottom;
    };
    if (!clear(tub[0], tub[1], tub[2], tub[3])) return false;
    for (size_t k = 0; k < pitCount; ++k)
        if (!clear(pits[k].a, pits[k].c, pits[k].b, pits[k].d)) return false;
    for (size_t e = 0; e < emberCount; ++e) {
        const double ex = embers[e].x, ey = embers[e].y;
        if (!lit[e] && !(ex - x1 > 12 || x0 - ex > 12 || ey - y1 > 12 || y0 - ey > 12)) return false;
    }
    return true;
}

// Neighbours::Cell of four drops, x and y of two in each of a and b, from the floors of the
// tenths as FloorTenth takes them from the product; false (and nothing stored) where any floor
// is in doubt.
__attribute__((target("avx2"), always_inline)) inline __m128i CellsOfTwo(__m256d v, int& plain) {
    const __m256d tenth = _mm256_set1_pd(0.1), shift = _mm256_set1_pd(1 << 20), margin = _mm256_set1_pd(1e-7);
    const __m256d limit = _mm256_set1_pd(1e6), sign = _mm256_set1_pd(-0.0);
    constexpr int kCols = Neighbours::kCols, kRows = Neighbours::kRows;
    const __m128i most = _mm_setr_epi32(kCols - 1, kRows - 1, kCols - 1, kRows - 1);
    const __m128i across = _mm_setr_epi32(1, kCols, 1, kCols), shifted = _mm_set1_epi32(1 << 20);
    const __m256d small = _mm256_cmp_pd(_mm256_andnot_pd(sign, v), limit, _CMP_LT_OQ);
    const __m256d q = _mm256_add_pd(_mm256_mul_pd(v, tenth), shift);
    const __m128i lo = _mm256_cvttpd_epi32(_mm256_sub_pd(q, margin));
    const __m128i hi = _mm256_cvttpd_epi32(_mm256_add_pd(q, margin));
    plain &= (_mm256_movemask_pd(small) == 15) & (_mm_movemask_epi8(_mm_cmpeq_epi32(lo, hi)) == 0xffff);
    const __m128i c = _mm_min_epi32(_mm_max_epi32(_mm_sub_epi32(lo, shifted), _mm_setzero_si128()), most);
    return _mm_mullo_epi32(c, across);
}
__attribute__((target("avx2"), always_inline)) inline bool CellsOfFour(__m256d a, __m256d b, int32_t* cells) {
    int plain = 1;
    const __m128i ca = CellsOfTwo(a, plain), cb = CellsOfTwo(b, plain);
    if (!plain) [[unlikely]] return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_hadd_epi32(ca, cb));
    return true;
}

// x and y of two drops side by side.
__attribute__((target("avx2"), always_inline)) inline __m256d PlacesOfTwo(const Drop* d) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&d[0].x)), _mm_loadu_pd(&d[1].x), 1);
}

// Neighbours::Cell of each drop, four at a time where all of a group's floors are plain; else
// that group the plain way.
__attribute__((target("avx2"))) void CellsWide(const Drop* drops, size_t n, int32_t* cells) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        if (!CellsOfFour(PlacesOfTwo(drops + i), PlacesOfTwo(drops + i + 2), cells + i)) CellsPlain(drops, i, i + 4, cells);
    CellsPlain(drops, i, n, cells);
}

// Eight drops' places copied to their slots in xy, every load before the stores (a load after a
// store whose address is still being worked out waits for it).
__attribute__((target("avx2"), always_inline)) inline void CopyEight(const Drop* drops, const int32_t* slot, double* xy) {
    size_t k[8];
    __m128d p[8];
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) k[q] = static_cast<size_t>(slot[q]);
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) p[q] = _mm_loadu_pd(&drops[q].x);
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q) _mm_storeu_pd(xy + 2 * k[q], p[q]);
}

// Each drop's place in cell order (its cell's end, less one, less its rank), eight at a time, and
// the drops' places copied there. Returns how many drops are done.
// Not inlined, so that the relaxation's loops keep their place in the water step.
__attribute__((target("avx2"), noinline)) size_t PlaceWide(const int32_t* cellOf, const int32_t* rank, const int32_t* start, const Drop* drops,
                                                 size_t n, int32_t* slot, double* xy) {
    const __m256i one8 = _mm256_set1_epi32(1);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cellOf + i));
        const __m256i e = _mm256_i32gather_epi32(start + 1, c, 4);
        const __m256i rk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rank + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(slot + i), _mm256_sub_epi32(_mm256_sub_epi32(e, one8), rk));
    }
    for (size_t j = 0; j < i; j += 8) CopyEight(drops + j, slot + j, xy);
    return i;
}

// Each drop's place copied to its slot in xy, eight at a time with every load before the stores.
__attribute__((target("avx2"), noinline)) void CopyWide(const Drop* drops, const int32_t* slot, size_t n, double* xy) {
    size_t j = 0;
    for (; j + 8 <= n; j += 8) CopyEight(drops + j, slot + j, xy);
    for (; j < n; ++j) _mm_storeu_pd(xy + 2 * static_cast<size_t>(slot[j]), _mm_loadu_pd(&drops[j].x));
}

// Predict of each drop and then its Neighbours::Cell, four drops at a time: the same operations
// lane by lane (x and y of two drops side by side), so the same bits. A group where a drop is
// past the speed limit goes the plain way. The lowest and highest cells are taken too, and the
// answer is whether any drop is in another cell than the one cells held for it before.
__attribute__((target("avx2"), noinline)) bool PredictWide(Drop* drops, size_t n, double h, int32_t* cells, int& lowest, int& highest) {
    static_assert(offsetof(Drop, y) == offsetof(Drop, x) + 8 && offsetof(Drop, vx) == offsetof(Drop, x) + 16 &&
                  offsetof(Drop, vy) == offsetof(Drop, x) + 24 && offsetof(Drop, px) == offsetof(Drop, x) + 32 &&
                  offsetof(Drop, py) == offsetof(Drop, x) + 40);
    const __m256d vh = _mm256_set1_pd(h), fall = _mm256_set1_pd(900 * h), limit = _mm256_set1_pd(600 * 600);
    __m128i low = _mm_set1_epi32(lowest), high = _mm_set1_epi32(highest), changed = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Drop* const d = drops + i;
        __m256d place[2], speed[2];
        int fast = 0;
        for (int k = 0; k < 2; ++k) {
            const __m256d v = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&d[2 * k].vx)), _mm_loadu_pd(&d[2 * k + 1].vx), 1);
            // vy += 900 * h; vx as it was.
            speed[k] = _mm256_blend_pd(v, _mm256_add_pd(v, fall), 0b1010);
            const __m256d sq = _mm256_mul_pd(speed[k], speed[k]);
            const __m256d sp2 = _mm256_add_pd(sq, _mm256_permute_pd(sq, 0b0101));
            fast |= _mm256_movemask_pd(_mm256_cmp_pd(sp2, limit, _CMP_GT_OQ));
            place[k] = PlacesOfTwo(d + 2 * k);
        }
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        if (fast) [[unlikely]] {
            for (int k = 0; k < 4; ++k) Predict(d[k], h);
            if (!CellsOfFour(PlacesOfTwo(d), PlacesOfTwo(d + 2), cells + i)) CellsPlain(drops, i, i + 4, cells);
        } else {
            __m256d moved[2];
            for (int k = 0; k < 2; ++k) {
                moved[k] = _mm256_add_pd(place[k], _mm256_mul_pd(speed[k], vh));
                _mm_storeu_pd(&d[2 * k].vx, _mm256_castpd256_pd128(speed[k]));
                _mm_storeu_pd(&d[2 * k + 1].vx, _mm256_extractf128_pd(speed[k], 1));
                _mm_storeu_pd(&d[2 * k].px, _mm256_castpd256_pd128(place[k]));
                _mm_storeu_pd(&d[2 * k + 1].px, _mm256_extractf128_pd(place[k], 1));
                _mm_storeu_pd(&d[2 * k].x, _mm256_castpd256_pd128(moved[k]));
                _mm_storeu_pd(&d[2 * k + 1].x, _mm256_extractf128_pd(moved[k], 1));
            }
            if (!CellsOfFour(moved[0], moved[1], cells + i)) CellsPlain(drops, i, i + 4, cells);
        }
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
        changed = _mm_or_si128(changed, _mm_xor_si128(c, before));
        low = _mm_min_epi32(low, c);
        high = _mm_max_epi32(high, c);
    }
    bool moved = !_mm_testz_si128(changed, changed);
    for (size_t k = i; k < n; ++k) Predict(drops[k], h);
    for (; i < n; ++i) {
        const int32_t before = cells[i];
        CellsPlain(drops, i, i + 1, cells);
        moved |= cells[i] != before;
        low = _mm_min_epi32(low, _mm_set1_epi32(cells[i]));
        high = _mm_max_epi32(high, _mm_set1_epi32(cells[i]));
    }
    low = _mm_min_epi32(low, _mm_shuffle_epi32(low, 0b01001110));
    low = _mm_min_epi32(low, _mm_shuffle_epi32(low, 0b10110001));
    high = _mm_max_epi32(high, _mm_shuffle_epi32(high, 0b01001110));
    high = _mm_max_epi32(high, _mm_shuffle_epi32(high, 0b10110001));
    lowest = _mm_cvtsi128_si32(low);
    highest = _mm_cvtsi128_si32(high);
    return moved;
}
#endif

bool wideWater = true;

}  // namespace

void UseWideWater(bool wide) { wideWater = wide; }

double WaterCellEdge(bool across, int32_t c) { return across ? TheCellEdges().x[c] : TheCellEdges().y[c]; }

std::vector<int32_t> WaterCells(const std::vector<Drop>& drops) {
    std::vector<int32_t> cells(drops.size());
#ifdef NIVO_WIDE_WATER
    if (wideWater && Vorn::Cpu::HasAvx2()) {
        CellsWide(drops.data(), drops.size(), cells.data());
        return cells;
    }
#endif
    CellsPlain(drops.data(), 0, drops.size(), cells.data());
    return cells;
}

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
    if (EndedByCount(static_cast<int32_t>(bath.drops.size()), 7, "bath_short")) return;
    double m = 0;
    for (const Drop& d : bath.drops) m += std::fabs(d.vx) + std::fabs(d.vy);
    m /= std::max<double>(1, static_cast<double>(bath.drops.size()));
    if (bath.dug && m > 40) bath.flowing = true;
    if (bath.flowing && m < 12) still_time += dt;
    else still_time = 0;
    if (still_time > 2.5 && t - bath.last_dig > 15) Finish(false, Result(8), "water_stopped");
}

namespace {

// Whether the row bits show no solid cell in columns c0 to c1 of rows r0 to r1 (spans of two or
// three each way, from -1 past the grid's edge).
inline bool SquareClear(const uint64_t* rowBits, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
    const uint64_t cols = ((2ull << (c1 - c0)) - 1) << (c0 + 1);
    const uint64_t third = -static_cast<uint64_t>(r1 - r0 >= 2);
    const uint64_t* const at = rowBits + (r0 + 1);
    return ((at[0] | at[1] | (at[2] & third)) & cols) == 0;
}

// A drop's square over the cells: the first and last column and row within 4.1 of (x, y).
inline void SquareOf(double x, double y, int32_t* square) {
    square[0] = FloorSixth(x - 4.1 - 30);
    square[1] = FloorSixth(x + 4.1 - 30);
    square[2] = FloorSixth(y - 4.1 - 30);
    square[3] = FloorSixth(y + 4.1 - 30);
}

#ifdef NIVO_WIDE_WATER
// The same, the four floors at once where all four come out of the product plainly.
inline void SquareWide(double x, double y, int32_t* square) {
    const __m128d reach = _mm_set_pd(4.1, -4.1), corner = _mm_set1_pd(30), sixth = _mm_set1_pd(1.0 / 6);
    const __m128d shift = _mm_set1_pd(1 << 20), margin = _mm_set1_pd(1e-7), limit = _mm_set1_pd(1e6), sign = _mm_set1_pd(-0.0);
    const __m128d vx = _mm_sub_pd(_mm_add_pd(_mm_set1_pd(x), reach), corner);
    const __m128d vy = _mm_sub_pd(_mm_add_pd(_mm_set1_pd(y), reach), corner);
    const __m128d qx = _mm_add_pd(_mm_mul_pd(vx, sixth), shift), qy = _mm_add_pd(_mm_mul_pd(vy, sixth), shift);
    const __m128i lo = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_sub_pd(qx, margin)), _mm_cvttpd_epi32(_mm_sub_pd(qy, margin)));
    const __m128i hi = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(qx, margin)), _mm_cvttpd_epi32(_mm_add_pd(qy, margin)));
    const __m128d small = _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, vx), limit), _mm_cmplt_pd(_mm_andnot_pd(sign, vy), limit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(square), _mm_sub_epi32(lo, _mm_set1_epi32(1 << 20)));
    if ((_mm_movemask_pd(small) != 3) | (_mm_movemask_epi8(_mm_cmpeq_epi32(lo, hi)) != 0xffff)) [[unlikely]]
        SquareOf(x, y, square);
}
#endif

// FlowWater's steps, written once and made twice: for processors with AVX2 (whose rounding and
// three-operand forms the plain steps gain from too) and without. The same operations either way.
// Each part is inlined into the one step it belongs to, so the wide one keeps its instructions.

// Each drop's next place guessed, its cell found, and the places put in cell order.
template <bool Wide>
__attribute__((always_inline)) inline void OrderByCell(std::vector<Drop>& drops, double h) {
    const size_t n = drops.size();
#ifdef NIVO_WIDE_WATER
    if constexpr (!Wide)
#endif
        for (Drop& d : drops) Predict(d, h);
    // Each cell's drops, listed as a linked list with the newest first would list them: by
    // falling index. A counting sort gives the same order in one flat array: each drop's rank
    // among the drops of its cell before it is counted as the cells are found, so that its place
    // (its cell's end, less one, less its rank) is known without a running cursor per cell.
    Neighbours& g = grid;
    constexpr int kCells = Neighbours::kCols * Neighbours::kRows;
    if (g.head.size() != kCells + 1) {
        g.head.assign(kCells + 1, 0);
        g.count.assign(kCells, 0);
        g.lowest = 0;
        g.highest = -1;
        g.filled = 0;
    }
    std::vector<int32_t>& cellOf = g.cell;
    cellOf.resize(n);
    g.rank.resize(n);
    int32_t* const start = g.head.data();
    int32_t* const count = g.count.data();
    int32_t* const rank = g.rank.data();
    int lowest = kCells, highest = -1;
    // The order by cell depends on nothing but the drops' cells in their order: while none
    // changes its cell, the last step's order, the cells' starts and each drop's place stand.
    bool resort = true;
#ifdef NIVO_WIDE_WATER
    if constexpr (Wide) {
        // The last step's order holds as many drops on this path: if no cell changed, each drop
        // is only put in its place there again.
        const bool again = g.sortedWide == n;
        resort = PredictWide(drops.data(), n, h, cellOf.data(), lowest, highest) || !again;
        g.sortedWide = n;
        if (!resort) CopyWide(drops.data(), g.slot.data(), n, g.xs.data());
        if (resort)
            for (size_t i = 0; i < n; ++i) rank[i] = count[cellOf[i]]++;
    } else
#endif
    {
        g.sortedWide = SIZE_MAX;
        CellsPlain(drops.data(), 0, n, cellOf.data());
        for (size_t i = 0; i < n; ++i) {
            const int cell = cellOf[i];
            rank[i] = count[cell]++;
            lowest = std::min(lowest, cell);
            highest = std::max(highest, cell);
        }
    }
    // The grid kept from the last step is 0 below its lowest cell and its count of drops past
    // its highest; the cells between this step's lowest and highest take their starts (and the
    // counts go back to 0), and only those between either step's are set to 0 or n.
    if (resort) {
        const int clearFrom = std::min(lowest, g.lowest), clearTo = std::max(highest, g.highest);
        std::fill(start + clearFrom, start + std::max(lowest, clearFrom), 0);
        int32_t sum = 0;
        for (int c = lowest; c <= highest; ++c) {
            start[c] = sum;
            sum += count[c];
            count[c] = 0;
        }
        std::fill(start + highest + 1, start + clearTo + 1, static_cast<int32_t>(n));
        if (g.filled != static_cast<int32_t>(n)) std::fill(start + clearTo + 1, start + kCells + 1, static_cast<int32_t>(n));
        g.lowest = lowest;
        g.highest = highest;
        g.filled = static_cast<int32_t>(n);
    }
    // Positions in cell order, so that a row of three cells is one run of memory. During the
    // relaxation these are the drops' positions; they go back to the drops after it.
    // The wide relaxation keeps each drop's x and y side by side (xs holds both, ys is xs + 1).
    constexpr size_t kStride = Wide ? 2 : 1;
    g.xs.resize(kStride * (n + Neighbours::kPad));
    g.ys.resize(n + Neighbours::kPad);
    std::fill(g.xs.begin() + static_cast<ptrdiff_t>(kStride * n), g.xs.end(), 0.0);
    std::fill(g.ys.begin() + static_cast<ptrdiff_t>(n), g.ys.end(), 0.0);
    g.slot.resize(n);
    double* const xs = g.xs.data();
    double* const ys = Wide ? xs + 1 : g.ys.data();
    int32_t* const slot = g.slot.data();
    if (resort) {
        size_t i0 = 0;
#ifdef NIVO_WIDE_WATER
        if constexpr (Wide) i0 = PlaceWide(cellOf.data(), rank, start, drops.data(), n, slot, xs);
#endif
        for (size_t i = i0; i < n; ++i) {
            const int32_t k = start[cellOf[i] + 1] - 1 - rank[i];
            slot[i] = k;
            xs[kStride * static_cast<size_t>(k)] = drops[i].x;
            ys[kStride * static_cast<size_t>(k)] = drops[i].y;
        }
    }
}

// The relaxation over the places in cell order.
template <bool Wide>
__attribute__((always_inline)) inline void RelaxInCellOrder(size_t n) {
    Neighbours& g = grid;
    int32_t* const start = g.head.data();
    int32_t* const slot = g.slot.data();
    double* const xs = g.xs.data();
    const Hits work(g, n);
#ifdef NIVO_WIDE_WATER
    if constexpr (Wide) RelaxWide(start, slot, g.cell.data(), xs, work, n);
    else
#endif
        RelaxPlain(start, slot, xs, g.ys.data(), work, n);
}

// Each row's solid cells as bits (bit col + 1; the border past the grid is rock), for a quick
// look whether a drop's square touches anything but air; most drops in a pool touch none.
// Kept while the cells stay as they were; a cell melted meanwhile only sends drops the exact
// way.
__attribute__((always_inline)) inline const uint64_t* SolidRowBits(const std::vector<uint8_t>& cells) {
    Neighbours& g = grid;
    if (g.seen != cells) {
        g.seen = cells;
        g.rowBits.assign(kBathRows + 3, ~0ull);
        for (int32_t row = 0; row < kBathRows; ++row) {
            uint64_t bits = 1 | 1ull << (kBathCols + 1);
            for (int32_t col = 0; col < kBathCols; ++col)
                bits |= static_cast<uint64_t>(cells[static_cast<size_t>(col + kBathCols * row)] != 0) << (col + 1);
            g.rowBits[static_cast<size_t>(row + 1)] = bits;
        }
    }
    return g.rowBits.data();
}

// Every drop takes its place back from the relaxation and its velocity; those whose square
// touches anything but air are listed (in the grid's nearWall) and met with the cells after;
// the others read no cell, so they may go first. Returns how many are listed.
template <bool Wide>
__attribute__((always_inline)) inline size_t TakePlacesBack(std::vector<Drop>& drops, double h, const uint64_t* const rowBits) {
    Neighbours& g = grid;
    const size_t n = drops.size();
    constexpr size_t kStride = Wide ? 2 : 1;
    const double* const xs = g.xs.data();
    const double* const ys = Wide ? xs + 1 : g.ys.data();
    const int32_t* const slot = g.slot.data();
    std::vector<int32_t>& nearWall = g.nearWall;
    nearWall.resize(n);
    size_t nearCount = 0;
    // The square's columns and rows, widened a little past what the exact divisions below give
    // (their error is far smaller); spans of two or three cells each way.
    constexpr double kSixth = 1.0 / 6, kWiden = 1e-7;
#ifdef NIVO_WIDE_WATER
    // The wide steps keep x and y side by side: the place, the velocity and the square's bounds
    // as pairs (the same operations lane by lane).
    if constexpr (Wide) {
        const __m128d step = _mm_set1_pd(h), sixth = _mm_set1_pd(kSixth), widen = _mm_set1_pd(kWiden);
        const __m128d below = _mm_set1_pd(34.1), above = _mm_set1_pd(25.9), least = _mm_set1_pd(-1), two = _mm_set1_pd(2);
        const __m128d most = _mm_set_pd(kBathRows + 1, kBathCols + 1);
        for (size_t i = 0; i < n; ++i) {
            Drop& d = drops[i];
            const __m128d at = _mm_loadu_pd(xs + kStride * static_cast<size_t>(slot[i]));
            _mm_storeu_pd(&d.x, at);
            _mm_storeu_pd(&d.vx, _mm_div_pd(_mm_sub_pd(at, _mm_loadu_pd(&d.px)), step));
            const __m128d lo = _mm_sub_pd(_mm_mul_pd(_mm_sub_pd(at, below), sixth), widen);
            const __m128d hi = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(at, above), sixth), widen);
            bool clear = false;
            if (_mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(lo, least), _mm_cmplt_pd(hi, most))) == 3) {
                const int64_t los = _mm_cvtsi128_si64(_mm_cvttpd_epi32(_mm_add_pd(lo, two)));
                const int64_t his = _mm_cvtsi128_si64(_mm_cvttpd_epi32(_mm_add_pd(hi, two)));
                clear = SquareClear(rowBits, static_cast<int32_t>(los) - 2, static_cast<int32_t>(his) - 2,
                                    static_cast<int32_t>(los >> 32) - 2, static_cast<int32_t>(his >> 32) - 2);
            }
            nearWall[nearCount] = static_cast<int32_t>(i);
            nearCount += !clear;
        }
    } else
#endif
    for (size_t i = 0; i < n; ++i) {
        Drop& d = drops[i];
        d.x = xs[kStride * slot[i]];
        d.y = ys[kStride * slot[i]];
        d.vx = (d.x - d.px) / h;
        d.vy = (d.y - d.py) / h;
        const double cLo = (d.x - 34.1) * kSixth - kWiden, cHi = (d.x - 25.9) * kSixth + kWiden;
        const double rLo = (d.y - 34.1) * kSixth - kWiden, rHi = (d.y - 25.9) * kSixth + kWiden;
        bool clear = false;
        if (cLo >= -1 && cHi < kBathCols + 1 && rLo >= -1 && rHi < kBathRows + 1) {
            clear = SquareClear(rowBits, static_cast<int32_t>(cLo + 2) - 2, static_cast<int32_t>(cHi + 2) - 2,
                                static_cast<int32_t>(rLo + 2) - 2, static_cast<int32_t>(rHi + 2) - 2);
        }
        nearWall[nearCount] = static_cast<int32_t>(i);
        nearCount += !clear;
    }
    return nearCount;
}

// The listed drops met with the cells of their squares: pushed out of snow, rock and ice, and
// ice near them warmed until it melts.
template <bool Wide>
__attribute__((always_inline)) inline void MeetWalls(Round& r, double h, const uint64_t* const rowBits, size_t nearCount) {
    Neighbours& g = grid;
    std::vector<Drop>& drops = r.bath.drops;
    const int32_t* const nearWall = g.nearWall.data();
    // Their squares first, apart from the walls' chain of tests that waits on them (after a
    // melt's cue, whose listener may move any drop, each is worked out again where it is).
    g.nearSquare.resize(4 * nearCount);
    int32_t* const nearSquare = g.nearSquare.data();
    for (size_t k = 0; k < nearCount; ++k) {
        const Drop& d = drops[static_cast<size_t>(nearWall[k])];
#ifdef NIVO_WIDE_WATER
        if constexpr (Wide) SquareWide(d.x, d.y, nearSquare + 4 * k);
        else
#endif
            SquareOf(d.x, d.y, nearSquare + 4 * k);
    }
    bool melted = false;
    for (size_t k = 0; k < nearCount; ++k) {
        Drop& d = drops[static_cast<size_t>(nearWall[k])];
        // A first pass that moved the drop nowhere leaves it as it was and the cells it met
        // melted or as they were, so a second one would change nothing. Nor would it after one
        // push straight across a face and nothing else of note (no other push, no melt, the
        // square in the grid's reach): from where that push left the drop, the cells met after
        // it were already measured and left it; the face's own cell pushes it to the same place
        // again; the cells met before it stood on the side the push moved away from, or beside
        // it, so they are no nearer than when they left it; and the one row or column the square
        // may gain lies 3.4 past the drop.
        int32_t pushes = 0;
        bool lone = true;
        // The place in locals while the cells are met (the stores of a melt could reach it).
        double x = d.x, y = d.y;
        const double px = d.px, py = d.py;
        // The square's columns and rows, worked out again only for a coordinate the first pass
        // changed (a push across a face leaves the other as it was).
        int32_t* const square = nearSquare + 4 * k;
        if (melted) SquareOf(x, y, square);
        int32_t c0 = square[0], c1 = square[1], r0 = square[2], r1 = square[3];
        double squareX = x, squareY = y;
        for (int pass = 0; pass < 2 && (pass == 0 || pushes > static_cast<int32_t>(lone)); ++pass) {
            if (pass > 0 && !(x == squareX)) {
                c0 = FloorSixth(x - 4.1 - 30);
                c1 = FloorSixth(x + 4.1 - 30);
                squareX = x;
            }
            if (pass > 0 && !(y == squareY)) {
                r0 = FloorSixth(y - 4.1 - 30);
                r1 = FloorSixth(y + 4.1 - 30);
                squareY = y;
            }
            // One cell of the square, in row order.
            auto touch = [&](int32_t row, int32_t col) __attribute__((always_inline)) {
                const bool inside = col >= 0 && col < kBathCols && row >= 0 && row < kBathRows;
                const int32_t idx = col + kBathCols * row;
                const uint8_t cell = inside ? r.bath.cells[static_cast<size_t>(idx)] : 2;
                if (cell == 0) return;
                const double x0 = 30 + 6.0 * col, y0 = 30 + 6.0 * row;
                const double nx = std::clamp(x, x0, x0 + 6), ny = std::clamp(y, y0, y0 + 6);
                const double ex = x - nx, ey = y - ny, D2 = ex * ex + ey * ey;
                // Ice within 4.1 warms in the first pass; nothing at 2.6 or more moves the drop, so a
                // cell past 4.1 takes only the one test below.
                if (pass == 0 && cell == 3 && !(D2 >= 4.1 * 4.1)) {
                    float& timer = r.bath.ice[static_cast<size_t>(idx)];
                    timer += static_cast<float>(h);
                    if (timer >= 0.45f) {
                        r.bath.cells[static_cast<size_t>(idx)] = 0;
                        r.bath.dug_cells.push_back(idx);
                        r.fx.push_back({CentreX(col), CentreY(row), 0, 's'});
                        lone = false;
                        melted = true;
                        // The cue's listener sees the drop where it is.
                        d.x = x;
                        d.y = y;
                        r.Play(Cue::Melt);
                        return;
                    }
                }
                // The root only where it can come out under 2.6 (2.6 squared is 6.76).
                if (D2 >= 6.8) return;
                if (ex == 0 || ey == 0) {
                    // Straight across a face: the root of a rounded square is the value itself,
                    // so D is the one offset and the offset over D is +-1.
                    const double D = ex == 0 ? std::fabs(ey) : std::fabs(ex);
                    if (D < 2.6) {
                        ++pushes;
                        if (D <= 0.000001) {
                            lone = false;
                            x = px;
                            y = py;
                        } else if (ex == 0) {
                            x = nx + 0.0;
                            y = ny + (ey < 0 ? -2.6 : 2.6);
                        } else {
                            x = nx + (ex < 0 ? -2.6 : 2.6);
                            y = ny + 0.0;
                        }
                    }
                    return;
                }
                const double D = std::sqrt(D2);
                if (D < 2.6) {
                    ++pushes;
                    lone = false;
                    if (D <= 0.000001) {
                        x = px;
                        y = py;
                    } else {
                        x = nx + ex / D * 2.6;
                        y = ny + ey / D * 2.6;
                    }
                }
            };
            if (c0 >= -1 && c1 <= kBathCols && r0 >= -1 && r1 <= kBathRows) {
                // Only the cells the row bits call solid (cells melted since stay marked, and
                // are read as air).
                const uint64_t cols = ((2ull << (c1 - c0)) - 1) << (c0 + 1);
                for (int32_t row = r0; row <= r1; ++row)
                    for (uint64_t bits = rowBits[row + 1] & cols; bits != 0; bits &= bits - 1)
                        touch(row, __builtin_ctzll(bits) - 1);
            } else {
                lone = false;
                for (int32_t row = r0; row <= r1; ++row)
                    for (int32_t col = c0; col <= c1; ++col) touch(row, col);
            }
        }
        d.x = x;
        d.y = y;
        d.vx = (d.x - d.px) / h;
        d.vy = (d.y - d.py) / h;
    }
}

// Drops that fell into a pit or reached the tub taken out; embers they reached lit.
template <bool Wide>
__attribute__((always_inline)) inline void MeetPitsEmbersAndTub(Round& r) {
    std::vector<Drop>& drops = r.bath.drops;
    const size_t n = drops.size();
    const CarveLevel& lv = *r.bath_level;
    // The level's pits, embers and tub read once (the byte stores below could reach anything,
    // so the compiler would read them again for every drop), and again after each cue, whose
    // listener may do what it likes.
    const Rect* pits = nullptr;
    size_t pitCount = 0, emberCount = 0;
    const Point* embers = nullptr;
    const uint8_t* lit = nullptr;
    double tubLeft = 0, tubRight = 0, tubTop = 0, tubBottom = 0;
    auto read = [&] {
        pits = lv.pits.data();
        pitCount = lv.pits.size();
        embers = lv.embers.data();
        emberCount = lv.embers.size();
        lit = r.bath.lit.data();
        const Rect& tub = lv.tub;
        tubLeft = tub.a + 6;
        tubRight = tub.a + tub.c - 6;
        tubTop = tub.b + 4;
        tubBottom = tub.b + tub.d;
    };
    read();
    // Four drops at a time told apart first where nothing can happen to them, until a cue (whose
    // listener could change what they were told apart by).
    bool anyGone = false, cued = false;
    const uint8_t* quiet = nullptr;
    size_t todo = n;
#ifdef NIVO_WIDE_WATER
    if constexpr (Wide) {
        const double tub[4] = {tubLeft, tubRight, tubTop, tubBottom};
        if (AllQuiet(drops.data(), n, pits, pitCount, embers, lit, emberCount, tub)) {
            todo = 0;
        } else {
            Neighbours& g = grid;
            g.quiet.resize(n / 4 + 1);
            QuietGroups(drops.data(), n, pits, pitCount, embers, lit, emberCount, tub, g.quiet.data());
            quiet = g.quiet.data();
        }
    }
#endif
    for (size_t i = 0; i < todo; ++i) {
        if (quiet && !cued && i % 4 == 0 && i + 4 <= n && quiet[i / 4]) {
            i += 3;
            continue;
        }
        Drop& d = drops[i];
        const double x = d.x, y = d.y;
        for (size_t k = 0; k < pitCount; ++k) {
            const Rect& p = pits[k];
            if (p.a < x && x < p.c && p.b < y && y < p.d) d.gone = 1;
        }
        if (d.gone) {
            anyGone = true;
            continue;
        }
        for (size_t e = 0; e < emberCount; ++e) {
            const double ex = embers[e].x - x, ey = embers[e].y - y;
            if (lit[e] || ex * ex + ey * ey > 121) continue;
            r.bath.lit[e] = 1;
            ++r.embers_lit;
            r.fx.push_back({lv.embers[e].x, lv.embers[e].y, 0, 'e'});
            r.Play(Cue::Kindle);
            read();
            cued = true;
        }
        if (tubLeft < x && x < tubRight && tubTop < y && y < tubBottom) {
            d.gone = 1;
            anyGone = true;
            ++r.delivered;
            ++r.bath.in_tub;
            if (r.splash_cooldown <= 0) {
                r.fx.push_back({d.x, lv.tub.b + 6, 0, 'p'});
                r.Play(Cue::Splash);
                r.splash_cooldown = 0.25;
                read();
                cued = true;
            }
        }
    }
    if (anyGone) std::erase_if(drops, [](const Drop& d) { return d.gone != 0; });
}

// The water step: predict and order by cell, relax, then the walls, pits, embers and tub.
template <bool Wide>
__attribute__((always_inline)) inline void Flow(Round& r, double h) {
    std::vector<Drop>& drops = r.bath.drops;
    OrderByCell<Wide>(drops, h);
    RelaxInCellOrder<Wide>(drops.size());
    const uint64_t* const rowBits = SolidRowBits(r.bath.cells);
    const size_t nearCount = TakePlacesBack<Wide>(drops, h, rowBits);
    MeetWalls<Wide>(r, h, rowBits, nearCount);
    MeetPitsEmbersAndTub<Wide>(r);
}

#ifdef NIVO_WIDE_WATER
__attribute__((target("avx2"))) void FlowWide(Round& r, double h) { Flow<true>(r, h); }
#endif
void FlowPlain(Round& r, double h) { Flow<false>(r, h); }

}  // namespace

void Round::FlowWater(double h) {
#ifdef NIVO_WIDE_WATER
    if (wideWater && Vorn::Cpu::HasAvx2() && Vorn::Cpu::HasPopcnt()) return FlowWide(*this, h);
#endif
    FlowPlain(*this, h);
}

}  // namespace Nivo::BonusRounds
