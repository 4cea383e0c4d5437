#pragma once
// The rescue games: a plan says which game and level a rescue plays, how hard and what a win
// gives; a round is the one game in play (pins, run, bath or nails), stepped at a fixed rate
// and ended exactly once. Rounds reach the session only through their two callbacks.
//
//   Round round = Round::Reset(MakePlan(rescue, chapter, false, seed));
//   round.on_cue = ...; round.random = ...;
//   round.StepPins(1.0 / 60);   // or StepRun, StepBath, StepNails by round.kind
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Games/Nivo/Data/Rescues.h"

namespace Nivo {
struct Sim;
}

namespace Nivo::BonusRounds {

enum Kind : int32_t { kPins = 0, kRun = 1, kBath = 2, kNails = 3 };

enum class Cue : int32_t {
    PinPull, Sizzle, EmberHeat, GateGood, GateBad, BallHit, WallHit, WallSmash, Fail, Freed,
    Dig, Splash, Kindle, Melt, Pick, Bend, Tap, Crack, Shatter,
};

struct Plan {
    int32_t kind = 0;
    int32_t level = 0;
    int32_t gift = 0;
    int32_t logs = 0;
    int32_t rescue = 0;
    int32_t survivor = -1;
    int32_t cap = 40;
    double hardness = 0;
    int32_t twist = 0;

    Plan() = default;
    Plan(int32_t kind, int32_t level, int32_t rescue, int32_t chapter);
};

Plan MakePlan(int32_t rescue, int32_t chapter, bool varied, uint32_t seed);
Plan DailyPlan(int32_t code);
int32_t ApplyGate(int32_t count, const std::string& gate);
std::string GateLabel(const std::string& gate);
std::string SwapSides(const std::string& text);
// The 140 places of the run game's crowd.
const std::array<Point, 140>& CrowdLayout();

struct Ball {
    uint8_t kind = 0;  // 1 ember, 0 snowball
    double x = 0, y = 0, vx = 0, vy = 0;
    uint8_t gone = 0;
};

struct PinState {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    char ring = 'a';
    uint8_t pulled = 0;
    double slide = 0;
};

struct Effect {
    double x = 0, y = 0, age = 0;
    char kind = 's';
};

struct RunEffect {
    double x = 0, y = 0, age = 0;
    int32_t kind = 0;  // 0 knocked down, 1 thrown at the wall
};

struct GateLog {
    int32_t row = 0;
    char side = ' ';
    double age = 0;
    std::string label;
};

struct Drop {
    double x = 0, y = 0, vx = 0, vy = 0, px = 0, py = 0;
    uint8_t gone = 0;
};

inline constexpr int kBathCols = 50, kBathRows = 91, kBathCells = kBathCols * kBathRows;

struct BathState {
    std::vector<uint8_t> cells;  // 0 air, 1 snow, 2 rock, 3 ice, 4 tub wall
    std::vector<float> ice;
    std::vector<Drop> drops;
    std::vector<uint8_t> lit;  // one per level ember
    double last_dig = -100;
    bool dug = false;
    bool flowing = false;
    int32_t in_tub = 0;
    double view_a = 180, view_b = 60, view_c = 0;
    std::vector<int32_t> dug_cells;
    double cursor_x = 180, cursor_y = 300;  // the key and pad cursor, board units
    bool cursor_shown = false;
};

void PaintShape(std::vector<uint8_t>& cells, const Shape& shape);
// The water's relaxation takes a four-wide path on processors with AVX2, with the same results;
// tests turn it off to check the plain path too.
void UseWideWater(bool wide);
// Where column (across) or row c of the water's neighbour grid begins, for c from 0 to 40 or 64
// (cells are ten wide; the first and last reach out to the infinities).
double WaterCellEdge(bool across, int32_t c);
// The neighbour grid's cell of each drop (column + 40 * row), as the water step sorts them, by
// the path UseWideWater chose.
std::vector<int32_t> WaterCells(const std::vector<Drop>& drops);

struct Round {
    int32_t kind = 0, level = 0;
    Plan plan;
    double t = 0;
    bool ended = false;
    double ended_for = 0;  // the session's: seconds since the end
    bool has_result = false;
    bool won = false;
    std::string result_text;
    int32_t reward_logs = 0, reward_gift = 0;
    std::string outcome;

    // pins
    const PinLevel* pin_level = nullptr;
    std::vector<Ball> balls;
    std::vector<PinState> pin_states;
    int32_t delivered = 0, quenched = 0;
    double still_time = 0;
    bool pulled_any = false;
    double after_end = 0;

    std::vector<Effect> fx;
    int32_t need = 0, wall = 0;
    double clock = 0, end_t = 0;

    // run
    const RunLevel* run_level = nullptr;
    double crowd_y = 0, crowd_x = 0;
    int32_t crowd = 0;
    std::vector<uint8_t> rows_taken;
    std::vector<uint8_t> balls_hit;
    bool at_wall = false;
    int32_t wall_left = 0, crowd_at_wall = 0;
    double wall_timer = 0, wall_tick = 0.035;
    std::vector<RunEffect> run_fx;
    std::vector<GateLog> gate_log;
    bool steered = false;
    int32_t auto_mode = 0;

    // bath
    const CarveLevel* bath_level = nullptr;
    BathState bath;
    int32_t embers_lit = 0;
    double splash_cooldown = 0;

    // nails
    const NailLevel* nail_level = nullptr;
    NailState nails;

    std::shared_ptr<PinLevel> pin_copy;
    std::shared_ptr<RunLevel> run_copy;
    std::shared_ptr<CarveLevel> bath_copy;
    std::shared_ptr<NailLevel> nail_copy;
    std::shared_ptr<std::deque<std::string>> texts;  // a deque keeps its texts in place
    bool mirrored = false;

    std::function<void(Cue)> on_cue;
    std::function<double()> random;

    static Round Reset(const Plan& plan);
    void Finish(bool won, const std::string& text, const std::string& outcome);
    void Play(Cue cue) const {
        if (on_cue) on_cue(cue);
    }

    // One fixed step of whichever game the round is; steer moves only the run game's crowd.
    void Step(double dt, int32_t steer);
    // The ends the pins and bath games share after their sub-steps: a win once enough are
    // delivered, a loss when the clock runs out or when the inPlay left can no longer make up the
    // need (the script's result text shortResult, the outcome shortOutcome). True when it ended.
    bool EndedByCount(int32_t inPlay, int shortResult, const char* shortOutcome);

    bool PullPin(int32_t index);
    void StepPins(double dt);
    void MovePins(double h);

    void StepRun(double dt, int32_t steer);
    double AimRun() const;

    int32_t Dig(double x, double y);
    int32_t DigAt(double x, double y);
    int32_t DigStroke(double x0, double y0, double x1, double y1);
    void StepBath(double dt);
    void FlowWater(double h);

    int32_t Strike(int32_t plate, double x, double y);
    void StepNails(double dt);
    int32_t PlateAt(double x, double y) const;
};

RunLevel VaryRun(const RunLevel& level, int32_t twist, std::deque<std::string>& texts);
int32_t TryRun(const RunLevel& level, int32_t mode);

// Frees the survivor a won rescue of the run was for (through the camp's freeing).
void FreeRescued(Sim& sim, const Plan& plan);

}  // namespace Nivo::BonusRounds
