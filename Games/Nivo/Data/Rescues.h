#pragma once
// rescues.lua as the rescue games read it: the four kinds of level, the gifts and rewards, and
// the nails board that the reader also uses to prove each nails level's solution. Texts point
// into the script set's text store and live as long as the set.
#include <array>
#include <cstdint>
#include <vector>

namespace Nivo {

namespace Lua {
class Field;
struct Tables;
}  // namespace Lua

namespace BonusRounds {

struct Pin {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    char ring = 'a';  // the end that bears the ring
};

struct Fill {
    uint8_t kind = 0;  // 1 ember, 0 snow
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t count = 0;
};

struct Rect {
    double a = 0, b = 0, c = 0, d = 0;  // corners x0, y0, x1, y1, or x, y, w, h by use
};

struct PinLevel {
    const char* title = "";
    const char* eyebrow = "";
    const char* text = "";
    int32_t need = 0;
    std::vector<Rect> walls;  // segments x1, y1, x2, y2
    std::vector<Pin> pins;
    std::vector<Fill> fills;
    Rect target;  // by size
    std::vector<Rect> pits;  // by corners
    std::vector<int32_t> solution;
};

struct RunRow {
    double at = 0;
    const char* left = "";
    const char* right = "";
};

struct RunBall {
    double at = 0, speed = 0;
};

struct RunLevel {
    const char* title = "";
    const char* eyebrow = "";
    const char* text = "";
    int32_t start = 0;
    int32_t wall = 0;
    double length = 0;
    std::vector<RunRow> rows;
    std::vector<RunBall> balls;
};

struct Shape {
    char material = 's';  // 'a' air, 's' snow, 'r' rock, 'i' ice
    char shape = 'R';     // 'R' rect by corners, 'C' circle, 'L' line
    double p[5] = {0, 0, 0, 0, 0};
};

struct Water {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t amount = 0;
};

struct Point {
    double x = 0, y = 0;
};

struct CarveLevel {
    const char* title = "";
    const char* text = "";
    int32_t need = 0;
    std::vector<Shape> shapes;
    std::vector<Water> water;
    Rect tub;  // by size
    std::vector<Point> embers;
    std::vector<Rect> pits;
    std::vector<std::vector<Point>> solution;
};

struct NailLevel {
    const char* title = "";
    const char* text = "";
    int32_t cols = 0, rows = 0;
    int32_t body[4] = {0, 0, 0, 0};  // c0, r0, c1, r1, inclusive
    int32_t nails = 0;
    int32_t need = 0;   // percent of the plates round the body
    int32_t index = 0;  // place in rescues.lua's nails list, from 1
    std::vector<std::vector<int32_t>> faults;  // corners col + row * (cols + 1)
    std::vector<int32_t> blue;                 // plates col + row * cols
    std::vector<int32_t> solution;
    uint8_t mirrored = 0;
};

struct LogsRule {
    int32_t base = 0, per_chapter = 0, chapters = 0, cap = 0;
};

struct Clock {
    double base = 0, per_hard = 0;
};

// The nails board: plates, their corners, the cracked edges and what has fallen.
struct NailStrike {
    int32_t plate = 0;
    double x = 0, y = 0;
    int32_t hits = 0;
    uint8_t bent = 0;
    double last = 0;
};

struct NailFall {
    int32_t plate = 0;
    double time = 0;
    uint8_t fell = 0;  // 0 the nailed plate, 1 cut off
    double x = 0, y = 0;
};

struct NailState {
    int32_t cols = 0, rows = 0;
    std::vector<uint8_t> plates;  // 0 gone, 1 ice, 2 blue ice, 3 body
    std::vector<Point> corners;
    std::vector<uint8_t> vcrack, hcrack;
    std::vector<uint8_t> fault_cracked;
    std::vector<double> fault_time;
    std::vector<int32_t> fault_start;
    std::vector<NailStrike> strikes;
    std::vector<NailFall> falls;
    int32_t selected = -1;
    int32_t nails_left = 0;
    int32_t round_body = 0;
    int32_t removed = 0;
    int32_t need = 0;
    double end_at = 0;
    double body_tap = -100;
    int32_t cursor_col = 0, cursor_row = 0;
    int32_t spare = 0;
    bool cursor_shown = false;
};

void SetupNails(NailState& state, const NailLevel& level);
Point CornerPoint(const NailLevel& level, int32_t col, int32_t row);
// Nails a plate: it breaks away, the faults through its corners crack and every plate cut off
// from the body falls. Gives the plates that fell.
int32_t CrackPlate(NailState& state, const NailLevel& level, int32_t plate, double time, Point point);

}  // namespace BonusRounds

// The rescue rules of a script set.
struct RescueRules {
    std::array<std::array<const char*, 2>, 5> perks{};  // name, desc; 0 none, coat, axe, coals, shoes
    std::array<int32_t, 12> gifts{};
    BonusRounds::LogsRule rescue, capture;
    int32_t easy_chapters = 0;
    double hard_first = 0, hard_step = 0, hard_most = 0;
    BonusRounds::Clock pin_clock, bath_clock, nail_clock;
    int32_t nail_hits = 1;
    std::vector<BonusRounds::PinLevel> pins;
    std::vector<BonusRounds::RunLevel> runs;
    std::vector<BonusRounds::CarveLevel> baths;
    std::vector<BonusRounds::NailLevel> nails;
    std::vector<int32_t> pin_order, run_order, bath_order, nail_order;
    // nivoed, frozen, embers_out, pins_short, crowd_lost, wall_smashed, wall_held, bath_short,
    // water_stopped, ice_held
    std::array<const char*, 10> results{};
    double bath_tough = 0, run_tough = 0;
};

namespace Lua {

void ReadRescues(const Field& view, Tables& set);
// The published set's bath_tough and run_tough, which the round set-up reads.
extern double BathTough, RunTough;

}  // namespace Lua
}  // namespace Nivo
