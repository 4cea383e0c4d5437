#pragma once
// The results receipt's arithmetic, apart from its drawing so it can be checked alone:
//
//   MakeResultsTimeline   when the stars pop, the figure lines start, the goals start and all is done
//   StarGoalRows          the three star rows' tags and whether each was met
//   GoalRowAppearance     the fade of one goal row at a time after the goals start
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"

namespace Tamsek {

struct ResultsTimeline {
    int32_t stars = 0;  // earned stars shown
    int32_t lines = 0;  // figure lines
    std::array<float, 3> starAt{};
    float linesStart = 0, goalsStart = 0, done = 0;
};

ResultsTimeline MakeResultsTimeline(const Feel& feel, bool tutorial, bool passed, int32_t starsEarned, bool client);

struct GoalTag {
    std::string text;
    bool met = false;
};

struct GoalCounts {
    int32_t happyGoal = 0;  // above 0: a happy-guests day, else a takings day
    std::array<int32_t, 3> thresholds{};
    int32_t takings = 0, hearts = 0, served = 0, total = 0, walkouts = 0, mistakes = 0;
};

// Tag texts are in English; money tags are already formatted by money(amount).
std::array<std::vector<GoalTag>, 3> StarGoalRows(const GoalCounts& counts, std::string (*money)(int32_t));

float GoalRowAppearance(int32_t row, float t, float delay);

}  // namespace Tamsek
