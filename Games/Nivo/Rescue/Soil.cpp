// The bath rescue's soil: the noise hash, the cell tests and coverage, and the soil picture
// painted from the pit's cells.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Games/Nivo/Rescue/Rescue.h"
#include "Games/Nivo/Simulation/Rounds.h"

namespace Nivo {

namespace Rescue {

namespace {

// Turns the bath's grid of cell kinds into a 600 by 1092 picture whose edges are curved instead of
// stepped. PaintSoil copies the cells into 0/1 maps of solid and rock, samples them through Column
// and Row, sharpens the sums with Smooth and shades them into premultiplied bytes. Positions count
// six units to a cell and two pixels to a unit. CellCoverage gives the same sum for a single
// point, straight from the cells. The one thing kept between calls is the table of column
// samplers.
constexpr int kCols = BonusRounds::kBathCols, kRows = BonusRounds::kBathRows, kCells = BonusRounds::kBathCells;
constexpr int kImageW = 600, kImageH = 1092;

// Turns a coverage into an edge: 0 up to 0.42, 1 from 0.58, and a smooth step between. A coverage
// of 0.54 gives c = 0.75 and a result of about 0.84.
double Smooth(double v) {
    const double c = std::clamp((v - 0.5) / 0.16 + 0.5, 0.0, 1.0);
    return c * c * (3 - 2 * c);
}

// Blends the hashes of the four lattice points around (x, y), so the result lies in 0..1. The
// cell's col and row shift the lattice by whole steps, and unsigned arithmetic lets the products
// wrap.
double LatticeNoise(int32_t col, int32_t row, double x, double y) {
    const uint32_t base = static_cast<uint32_t>(row) * 668265263u + static_cast<uint32_t>(col) * 374761393u;
    const double fx = std::floor(x), fy = std::floor(y);
    const double u = x - fx, v = y - fy;
    const uint32_t lx = static_cast<uint32_t>(static_cast<int64_t>(fx)), ly = static_cast<uint32_t>(static_cast<int64_t>(fy));
    const uint32_t at = base + lx * 374761393u + ly * 668265263u;
    const double n00 = Noise(at) / 1023.0, n10 = Noise(at + 374761393u) / 1023.0;
    // 1043026656 is the sum of the two multipliers, one step right and one step down, so n11 is
    // the same point that a neighbouring square reaches by its own route.
    const double n01 = Noise(at + 668265263u) / 1023.0, n11 = Noise(at + 1043026656u) / 1023.0;
    const double top = n00 + (n10 - n00) * u, bottom = n01 + (n11 - n01) * u;
    return top + (bottom - top) * v;
}

// The coverage sampler of one pixel column: its three column indices and weights, shared by
// every sample of that column.
struct Column {
    int32_t col[3];
    double w[3];
    explicit Column(double x) {
        // The half shifts cell centres onto whole numbers: x = 9 is the centre of column 1 and
        // gives u = 1.
        const double u = x / 6 - 0.5;
        const long c = std::lround(u);
        const double a = u - static_cast<double>(c);
        // Quadratic spline weights that add up to 1 for every a in -0.5..0.5. At a cell's centre
        // they are 0.125, 0.75 and 0.125; halfway to the next cell they are 0, 0.5 and 0.5.
        w[0] = (0.5 - a) * (0.5 - a) / 2, w[1] = 0.75 - a * a, w[2] = (a + 0.5) * (a + 0.5) / 2;
        // Past the border the edge column is repeated, so the soil continues outside the grid
        // instead of fading out at the wall.
        for (int i = 0; i < 3; ++i) col[i] = static_cast<int32_t>(std::clamp<long>(c - 1 + i, 0, kCols - 1));
    }
    Column() = default;
    // The same sum as CellCoverage over a map of test values per cell, at the height a Row gives.
    double Cover(const float* map, const struct Row& at) const;
};

// The row indices and weights of one sample height, shared by every column sampled there.
struct Row {
    // Offsets of the rows' first cells, already multiplied by kCols, so Cover adds them to the map
    // pointer directly.
    long row[3];
    double wy[3];
    Row() = default;
    explicit Row(double y) {
        const double v = y / 6 - 0.5;
        const long r = std::lround(v);
        const double b = v - static_cast<double>(r);
        wy[0] = (0.5 - b) * (0.5 - b) / 2, wy[1] = 0.75 - b * b, wy[2] = (b + 0.5) * (b + 0.5) / 2;
        for (int j = 0; j < 3; ++j) row[j] = std::clamp<long>(r - 1 + j, 0, kRows - 1) * kCols;
    }
};

double Column::Cover(const float* map, const Row& at) const {
    double sum = 0;
    for (int j = 0; j < 3; ++j) {
        const float* row = map + at.row[j];
        for (int i = 0; i < 3; ++i) sum += w[i] * at.wy[j] * row[col[i]];
    }
    return sum;
}

// The samplers of the picture's pixel columns, made once.
const std::vector<Column>& PixelColumns() {
    // Built on the first call and only read afterwards. The half takes the middle of the pixel,
    // and the division by two turns pixels into units.
    static const std::vector<Column> columns = [] {
        std::vector<Column> made;
        for (int X = 0; X < kImageW; ++X) made.emplace_back((X + 0.5) / 2);
        return made;
    }();
    return columns;
}

}  // namespace

// Mixes the bits and keeps ten of them, which is why callers divide by 1023 to get 0..1. An input
// of 0 gives 0.
uint32_t Noise(uint32_t v) {
    v ^= v >> 13;
    v *= 1274126177u;
    return (v ^ (v >> 16)) & 1023u;
}

// Returns a double so that it can be weighted directly in a coverage sum. Rock, kind 2, counts as
// solid too, so snow is painted beneath the rock's soft edge.
double IsSolidCell(uint8_t kind) { return kind == 1 || kind == 2 || kind == 4 ? 1.0 : 0.0; }
double IsRockCell(uint8_t kind) { return kind == 2 ? 1.0 : 0.0; }

// The weights and the clamping must stay equal to those of Column and Row, or a point tested here
// would disagree with the painted edge. With a test of 0 or 1 the result stays in 0..1, and cells
// must hold the whole grid.
double CellCoverage(const std::vector<uint8_t>& cells, double (*test)(uint8_t), double x, double y) {
    const double u = x / 6 - 0.5, v = y / 6 - 0.5;
    const long c = std::lround(u), r = std::lround(v);
    const double a = u - static_cast<double>(c), b = v - static_cast<double>(r);
    const double wx[3] = {(0.5 - a) * (0.5 - a) / 2, 0.75 - a * a, (a + 0.5) * (a + 0.5) / 2};
    const double wy[3] = {(0.5 - b) * (0.5 - b) / 2, 0.75 - b * b, (b + 0.5) * (b + 0.5) / 2};
    double sum = 0;
    for (int j = 0; j < 3; ++j) {
        const long row = std::clamp<long>(r - 1 + j, 0, kRows - 1);
        for (int i = 0; i < 3; ++i) {
            const long col = std::clamp<long>(c - 1 + i, 0, kCols - 1);
            sum += wx[i] * wy[j] * test(cells[static_cast<size_t>(col + row * kCols)]);
        }
    }
    return sum;
}

// An empty marked paints the whole grid; otherwise it needs an entry for each cell, and nonzero
// ones are repainted. box receives the first and last column and row of the painted cells, both
// ends included.
bool PaintSoil(const std::vector<uint8_t>& cells, const std::vector<uint8_t>& marked, std::vector<uint8_t>& pixels,
               int32_t box[4]) {
    const bool all = marked.empty();
    // A buffer that already has this size keeps its bytes, so the cells left unmarked keep their
    // earlier picture.
    pixels.resize(static_cast<size_t>(kImageW) * kImageH * 4);
    // The box starts inside out, so the first marked cell sets all four sides and c1 stays -1 when
    // there is none.
    int32_t c0 = kCols, r0 = kRows, c1 = -1, r1 = -1;
    for (int32_t i = 0; i < kCells; ++i) {
        if (!all && !marked[static_cast<size_t>(i)]) continue;
        c0 = std::min(c0, i % kCols);
        c1 = std::max(c1, i % kCols);
        r0 = std::min(r0, i / kCols);
        r1 = std::max(r1, i / kCols);
    }
    // With nothing marked, box is left as the caller had it.
    if (c1 < 0) return false;
    box[0] = c0, box[1] = r0, box[2] = c1, box[3] = r1;
    // The coverage of a pixel reads cells at most three rows above and two below its own.
    std::vector<float> solidMap(kCells), rockMap(kCells);
    const int32_t from = std::max(0, r0 - 3) * kCols, to = (std::min(kRows - 1, r1 + 3) + 1) * kCols;
    for (int32_t i = from; i < to; ++i) {
        solidMap[static_cast<size_t>(i)] = static_cast<float>(IsSolidCell(cells[static_cast<size_t>(i)]));
        rockMap[static_cast<size_t>(i)] = static_cast<float>(IsRockCell(cells[static_cast<size_t>(i)]));
    }
    const float* solid = solidMap.data();
    const float* rockCells = rockMap.data();
    const Column* const columns = PixelColumns().data();
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t col = c0; col <= c1; ++col) {
            const int32_t cell = col + row * kCols;
            if (!all && !marked[static_cast<size_t>(cell)]) continue;
            const uint8_t kind = cells[static_cast<size_t>(cell)];
            // These neighbours hold every cell that the samples below can read. The last pixel row
            // of a cell, sampled 3 units lower, rounds to the next row, whose own lower neighbour
            // is row + 2. If they share one kind, the coverage is known without sampling.
            bool uniform = true, rockNear = false;
            for (int32_t rr = std::max(0, row - 2); rr <= std::min(kRows - 1, row + 2); ++rr)
                for (int32_t cc = std::max(0, col - 1); cc <= std::min(kCols - 1, col + 1); ++cc) {
                    const uint8_t k = cells[static_cast<size_t>(cc + rr * kCols)];
                    uniform = uniform && k == kind;
                    rockNear = rockNear || k == 2;
                }
            for (int Y = row * 12; Y < row * 12 + 12; ++Y) {
                // A cell of mixed kinds samples the coverage at these heights of the pixel row.
                Row at, above5, above2h, below3, above2, below2h;
                // The sampling rows stay unset for a uniform cell, and above2 and below2h also
                // without rock near. The branches that read them test the same flags.
                if (!uniform) {
                    const double rowY = (Y + 0.5) / 2;
                    at = Row(rowY), above5 = Row(rowY - 5), above2h = Row(rowY - 2.5), below3 = Row(rowY + 3);
                    if (rockNear) above2 = Row(rowY - 2), below2h = Row(rowY + 2.5);
                }
                uint8_t* out = &pixels[(static_cast<size_t>(Y) * kImageW + static_cast<size_t>(col) * 12) * 4];
                for (int X = col * 12; X < col * 12 + 12; ++X, out += 4) {
                    const double x = (X + 0.5) / 2, y = (Y + 0.5) / 2, o = y / 546;
                    // Grain of up to 2.5 either way, hashed from the pixel's position alone, so a
                    // cell repainted by itself still matches the picture around it.
                    const double g = (Noise(static_cast<uint32_t>(X) * 374761393u + static_cast<uint32_t>(Y) * 668265263u) / 1023.0 - 0.5) * 5;
                    const double snow[3] = {247 - 29 * o, 251 - 19 * o, 251 - 15 * o};
                    const double rock[3] = {140 - 32 * o, 135 - 32 * o, 124 - 31 * o};
                    const double D = rockNear ? (LatticeNoise(col, row, x / 3.5, y / 3.5) - 0.5) * 22 : 0;
                    double rgb[3] = {0, 0, 0}, alpha = 0;
                    if (uniform) {
                        // A uniform cell of another kind takes neither branch and stays fully
                        // transparent.
                        if (kind == 1 || kind == 4) {
                            for (int k = 0; k < 3; ++k) rgb[k] = snow[k] + g;
                            alpha = 255;
                        } else if (kind == 2) {
                            for (int k = 0; k < 3; ++k) rgb[k] = rock[k] + D + g;
                            alpha = 255;
                        }
                    } else {
                        const double S = Smooth(columns[X].Cover(solid, at));
                        // Deep in the snow the shadow under it cannot show.
                        const double shadow = S >= 1 ? 0.0 : std::clamp((columns[X].Cover(solid, above5) - 0.3) / 0.4, 0.0, 1.0) * 0.32 * (1 - S);
                        const double shadowRgb[3] = {12, 24, 28};
                        if (S > 0) {
                            // Little snow 2.5 units above means an upper edge, which is lightened
                            // toward white. A coverage of 0.25 there gives 0.3 * 2.2 * 0.75, about
                            // 0.5; from 0.55 up there is no light.
                            const double light = std::clamp((0.55 - columns[X].Cover(solid, above2h)) * 2.2, 0.0, 1.0) * 0.75;
                            const double shade = std::clamp((0.55 - columns[X].Cover(solid, below3)) * 2.2, 0.0, 1.0) * 0.8;
                            const double toward[3] = {164, 192, 203};
                            for (int k = 0; k < 3; ++k) {
                                double v = snow[k] + g;
                                v += (255 - v) * light;
                                v += (toward[k] - v) * shade;
                                rgb[k] = v * S + shadowRgb[k] * shadow * (1 - S);
                            }
                            alpha = 255 * S + 255 * shadow * (1 - S);
                        } else {
                            // Open pixels carry just the shadow of snow 5 units above. A coverage
                            // of 0.5 there gives 0.5 * 0.32 = 0.16, so alpha is 40.8 and red 1.92.
                            for (int k = 0; k < 3; ++k) rgb[k] = shadowRgb[k] * shadow;
                            alpha = 255 * shadow;
                        }
                        if (rockNear) {
                            const double R = Smooth(columns[X].Cover(rockCells, at));
                            if (R > 0) {
                                const double light = 0.7 * std::clamp((0.55 - columns[X].Cover(rockCells, above2)) * 2.2, 0.0, 1.0);
                                const double shade = 0.75 * std::clamp((0.55 - columns[X].Cover(rockCells, below2h)) * 2.2, 0.0, 1.0);
                                const double lit[3] = {176, 169, 155}, dark[3] = {70, 66, 60};
                                for (int k = 0; k < 3; ++k) {
                                    double v = rock[k] + D + g;
                                    v += (lit[k] - v) * light;
                                    v += (dark[k] - v) * shade;
                                    // Rock is laid over the finished snow and shadow; colour and
                                    // alpha are mixed by the same R, which keeps the result
                                    // premultiplied.
                                    rgb[k] = v * R + rgb[k] * (1 - R);
                                }
                                alpha = 255 * R + alpha * (1 - R);
                            }
                        }
                    }
                    // The colour is premultiplied already; it stays under the alpha.
                    const double a = std::clamp(alpha, 0.0, 255.0);
                    // A premultiplied channel may not exceed its alpha, so the clamp ends at a and
                    // comes before the cut to whole bytes.
                    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::clamp(rgb[k], 0.0, a));
                    out[3] = static_cast<uint8_t>(a);
                }
            }
        }
    return true;
}

}  // namespace Rescue

}  // namespace Nivo
