/*
 * Turns plain counters and timing settings into what the receipt shows and when.
 * MakeResultsTimeline chains its stages, so one more star or line pushes back everything after it.
 * StarGoalRows judges the goals independently of those times, and GoalRowAppearance works on time
 * counted from the start of the goals. No state is kept between calls.
 */
#include <algorithm>

#include "Games/Tamsek/Story/Results.h"

namespace Tamsek {

ResultsTimeline MakeResultsTimeline(const Feel& feel, bool tutorial, bool passed, int32_t starsEarned, bool client) {
    ResultsTimeline t;
    t.stars = tutorial || !passed ? 0 : std::clamp(starsEarned, 0, 3);
    t.lines = tutorial ? 2 : (!client && passed ? 5 : 4);
    for (int i = 0; i < 3; ++i) t.starAt[size_t(i)] = feel.firstStar + float(i) * feel.starGap;
    float begin = feel.drop;
    if (t.stars >= 1) begin = feel.firstStar + float(t.stars - 1) * feel.starGap + feel.starLand;
    else if (tutorial) begin = feel.firstStar + feel.starLand;
    t.linesStart = begin + feel.firstLine;
    // The goals begin half a count after the last line's gap, not a whole one.
    t.goalsStart = float(t.lines) * feel.lineGap + t.linesStart + 0.5f * feel.count;
    t.done = 3 * feel.goalGap + t.goalsStart + 0.3f;
    return t;
}

std::array<std::vector<GoalTag>, 3> StarGoalRows(const GoalCounts& c, std::string (*money)(int32_t)) {
    const bool heart = c.hearts > 0;
    const bool oneWalkout = c.walkouts < 2, noWalkout = c.walkouts == 0, oneMistake = c.mistakes < 2;
    std::array<std::vector<GoalTag>, 3> rows;
    if (c.happyGoal > 0) {
        rows[0] = {{std::to_string(c.happyGoal) + " guests", c.served >= c.happyGoal}, {"Keep a heart", heart}};
        rows[1] = {{"1 walkout max", oneWalkout}};
        rows[2] = {{"No walkouts", noWalkout}, {"1 mistake max", oneMistake}};
        return rows;
    }
    // An empty day fails instead of passing as 0 >= 0. The 64-bit products cannot overflow, and
    // whole numbers keep the limit exact: 7 of 9 gives 700 against 720 and fails.
    const bool served = c.total >= 1 && int64_t(c.served) * 100 >= int64_t(c.total) * 80;
    rows[0] = {{money(c.thresholds[0]), c.takings >= c.thresholds[0]}, {"Keep a heart", heart}};
    rows[1] = {{money(c.thresholds[1]), c.takings >= c.thresholds[1]}, {"80% served", served}, {"1 walkout max", oneWalkout}};
    rows[2] = {{money(c.thresholds[2]), c.takings >= c.thresholds[2]}, {"No walkouts", noWalkout}, {"1 mistake max", oneMistake}};
    return rows;
}

float GoalRowAppearance(int32_t row, float t, float delay) {
    return std::clamp((t - float(row) * delay) / 0.16f, 0.0f, 1.0f);
}

}  // namespace Tamsek
