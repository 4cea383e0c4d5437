// The nails board of the rescue games: plates on a jittered grid, faults along their edges and
// the flood that finds the plates still joined to the survivor's body.
#include <cmath>
#include <cstdint>

#include "Games/Nivo/Data/Rescues.h"

namespace Nivo::BonusRounds {

namespace {

// Lays out a board of plates with irregular corners and works out what falls when a plate is
// struck. SetupNails must run first: it fills the plates, cracks and corner points in NailState
// that CrackPlate then changes with each strike. Corners are numbered row by row with cols + 1 to
// a row, and PlateCorners, the faults and the corners list all rely on that numbering. The
// irregularity comes from hashing the corner's position and the level's index, so a level gets the
// same shape each time it is set up.
double Jit(uint32_t u, uint32_t k) {
    uint32_t v = u + k;
    v ^= v >> 13;
    v *= 0x4BF19F61u;
    // The low ten bits, 0 to 1023, are scaled to -1 to 1 with both ends included.
    return static_cast<double>((v ^ (v >> 16)) & 0x3FFu) / 511.5 - 1;
}

// Top left, top right, bottom right, bottom left. With 4 columns, plate 5 is column 1, row 1, and
// its corners are 6, 7, 12 and 11.
std::array<int32_t, 4> PlateCorners(int32_t cols, int32_t plate) {
    const int32_t c = plate % cols, r = plate / cols, w = cols + 1;
    return {c + r * w, c + 1 + r * w, c + 1 + (r + 1) * w, c + (r + 1) * w};
}

}  // namespace

Point CornerPoint(const NailLevel& level, int32_t col, int32_t row) {
    const int32_t cols = level.cols, rows = level.rows;
    // Flipped before the hash is taken, so a mirrored level reuses the plain level's offsets. The
    // x is reflected at the end to match.
    if (level.mirrored) col = cols - col;
    const double cw = 284.0 / cols, rh = 428.0 / rows;
    double x = 38 + col * 284.0 / cols, y = 132 + row * 428.0 / rows;
    const uint32_t u = static_cast<uint32_t>(row) * 0x27D4EB2Fu + static_cast<uint32_t>(col) * 0x165667B1u -
                       static_cast<uint32_t>(level.index) * 0x7A143589u;
    const bool edgeCol = col == 0 || col == cols, edgeRow = row == 0 || row == rows;
    // At most a fifth of a cell either way, so two neighbouring corners cannot swap places.
    if (!edgeCol) x += Jit(u, 0) * cw * 0.2;
    if (!edgeRow) y += Jit(u, 0x47EBE5CBu) * rh * 0.2;
    // Side corners are pulled inwards, 13 in the top row and 0 to 7 below it. The bottom row keeps
    // its full width.
    if (edgeCol && row != rows) {
        const double in = row == 0 ? 13 : (Jit(u, static_cast<uint32_t>(-1650789293)) + 1) * 3.5;
        x += col == 0 ? in : -in;
    }
    if (row == 0) y += edgeCol ? 9 : (Jit(u, static_cast<uint32_t>(-1253433809)) + 1) * 3.5;
    // The grid runs from 38 to 322, which is symmetric about 180, so 360 - x stays within the same
    // span.
    if (level.mirrored) x = 360 - x;
    return {x, y};
}

void SetupNails(NailState& s, const NailLevel& level) {
    s = NailState{};
    s.cols = level.cols;
    s.rows = level.rows;
    const int32_t n = level.cols * level.rows;
    // Plate values: 0 gone, 1 plain, 2 blue, 3 the body.
    s.plates.assign(static_cast<size_t>(n), 1);
    // The body's rectangle is first column, first row, last column, last row, with both ends
    // included.
    for (int32_t r = level.body[1]; r <= level.body[3]; ++r)
        for (int32_t c = level.body[0]; c <= level.body[2]; ++c) s.plates[static_cast<size_t>(c + r * level.cols)] = 3;
    // Blue numbers that are off the board or on the body are ignored, and a repeated one changes
    // nothing.
    for (int32_t b : level.blue)
        if (b >= 0 && b < n && s.plates[static_cast<size_t>(b)] == 1) s.plates[static_cast<size_t>(b)] = 2;
    s.vcrack.assign(static_cast<size_t>(n), 0);
    s.hcrack.assign(static_cast<size_t>(n), 0);
    for (uint8_t p : s.plates) s.round_body += p != 3;
    // A percentage of the plates outside the body, rounded up: 21 plates at 70 give (1470 + 99) /
    // 100 = 15.
    s.need = (s.round_body * level.need + 99) / 100;
    s.fault_cracked.assign(level.faults.size(), 0);
    s.fault_time.assign(level.faults.size(), 0);
    s.fault_start.assign(level.faults.size(), -1);
    // Rows outside, columns inside: this order is what makes a corner number an index into the
    // list.
    for (int32_t r = 0; r <= level.rows; ++r)
        for (int32_t c = 0; c <= level.cols; ++c) s.corners.push_back(CornerPoint(level, c, r));
    s.cursor_col = level.body[0] > 0 ? level.body[0] - 1 : level.body[2] + 1;
    s.cursor_row = level.body[1] >= 2 ? level.body[1] - 1 : 0;
}

// Removes plate p, cracks the faults that touch it, then drops the plates cut off from the body.
// Returns how many fell besides p, or 0 when p is off the board.
int32_t CrackPlate(NailState& s, const NailLevel& level, int32_t p, double time, Point point) {
    const int32_t cols = s.cols, rows = s.rows, n = cols * rows;
    if (p < 0 || p >= n) return 0;
    s.plates[static_cast<size_t>(p)] = 0;
    ++s.removed;
    s.falls.push_back({p, time, 0, point.x, point.y});
    const auto mine = PlateCorners(cols, p);
    const int32_t w = cols + 1;
    for (size_t f = 0; f < level.faults.size(); ++f) {
        if (s.fault_cracked[f]) continue;
        int32_t start = -1;
        double best = 0;
        for (int32_t corner : level.faults[f]) {
            bool on = false;
            for (int32_t m : mine) on = on || m == corner;
            if (!on) continue;
            const Point& q = s.corners[static_cast<size_t>(corner)];
            const double d = std::hypot(q.x - point.x, q.y - point.y);
            // Of the fault's corners that belong to this plate, the one nearest the strike becomes
            // the start of the crack.
            if (start < 0 || d < best) {
                start = corner;
                best = d;
            }
        }
        if (start < 0) continue;
        s.fault_cracked[f] = 1;
        s.fault_time[f] = time;
        s.fault_start[f] = start;
        const auto& cs = level.faults[f];
        // Each pair of successive corners is one edge. With 4 columns, corners 7 and 12 are both
        // in column 2, rows 1 and 2, so vcrack[5] is set, between plates 5 and 6. Edges on the
        // board's rim part no plates and are skipped.
        for (size_t k = 1; k < cs.size(); ++k) {
            const int32_t ac = cs[k - 1] % w, ar = cs[k - 1] / w, bc = cs[k] % w, br = cs[k] / w;
            if (ac == bc) {
                const int32_t m = std::min(ar, br);
                if (ac > 0 && ac < cols && m < rows) s.vcrack[static_cast<size_t>(ac - 1 + cols * m)] = 1;
            } else if (ar == br) {
                const int32_t c = std::min(ac, bc);
                if (ar > 0 && ar < rows && c < cols) s.hcrack[static_cast<size_t>(c + cols * (ar - 1))] = 1;
            }
        }
    }
    // The flood starts from the body's plates and must come after the removal and the new cracks,
    // since both block its way.
    std::vector<uint8_t> reached(static_cast<size_t>(n), 0);
    std::vector<int32_t> todo;
    for (int32_t q = 0; q < n; ++q)
        if (s.plates[static_cast<size_t>(q)] == 3) {
            reached[static_cast<size_t>(q)] = 1;
            todo.push_back(q);
        }
    auto visit = [&](int32_t q) {
        if (s.plates[static_cast<size_t>(q)] == 0 || reached[static_cast<size_t>(q)]) return;
        reached[static_cast<size_t>(q)] = 1;
        todo.push_back(q);
    };
    while (!todo.empty()) {
        const int32_t q = todo.back();
        todo.pop_back();
        const int32_t c = q % cols, r = q / cols;
        // A crack is stored with the plate to its left or above it, so going left or up looks at
        // the neighbour's entry.
        if (c < cols - 1 && !s.vcrack[static_cast<size_t>(q)]) visit(q + 1);
        if (c > 0 && !s.vcrack[static_cast<size_t>(q - 1)]) visit(q - 1);
        if (r < rows - 1 && !s.hcrack[static_cast<size_t>(q)]) visit(q + cols);
        if (r > 0 && !s.hcrack[static_cast<size_t>(q - cols)]) visit(q - cols);
    }
    int32_t fell = 0;
    for (int32_t q = 0; q < n; ++q) {
        if (s.plates[static_cast<size_t>(q)] == 0 || reached[static_cast<size_t>(q)]) continue;
        s.plates[static_cast<size_t>(q)] = 0;
        ++s.removed;
        ++fell;
        double cx = 0, cy = 0;
        for (int32_t corner : PlateCorners(cols, q)) {
            cx += s.corners[static_cast<size_t>(corner)].x / 4;
            cy += s.corners[static_cast<size_t>(corner)].y / 4;
        }
        // Farther plates fall later: a centre 70 away from the strike goes 0.22 + 0.1 = 0.32 after
        // it. The 1 tells these from the struck plate, which has 0.
        s.falls.push_back({q, time + 0.22 + std::hypot(cx - point.x, cy - point.y) / 700, 1, point.x, point.y});
    }
    return fell;
}

}  // namespace Nivo::BonusRounds
