#pragma once
// The end-of-shift receipt: it drops onto the darkened kitchen, pops its stars, counts its
// figures up, explains the stars and offers the next step. It reads the finished kitchen, its
// data, the results timeline and feel, and the receipt's lines and buttons; it calls back to
// start the results feel, to skip to the end and to press a button.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenFeedback.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Story/Results.h"
#include "Games/Tamsek/UI/Canvas.h"

namespace Tamsek {

struct ResultsButton {
    std::string id, label;
    float y = 0, h = 0;
    bool primary = false;
    int32_t day = -1;  // "next": the day it opens
};

struct ResultsLine {
    std::string label;
    int32_t value = 0;
    std::string prefix, suffix;
    uint32_t colour = 0;
};

// An amount with the currency ("EGP", localised in Arabic).
std::string MoneyText(int32_t amount);

struct ResultsView {
    const DataSet& data;
    const Sim& sim;
    const KitchenFeedback& feel;
    ResultsTimeline timeline;
    bool fixed = false;  // the time is fixed from outside
    bool quiet = false;  // no shake: reduced effects or a still fixture
    float screenShake = 1;
    bool padSkip = false;  // a pad's X went down this frame
    int32_t online = 0;    // 0 none, 1 host, 2 client
    int32_t spendableStars = 0;
    GoalCounts goalCounts;
    std::vector<ResultsLine> lines;  // the receipt's figures (the tutorial draws its own two)
    std::function<float()> time;     // the results clock, read again after a skip
    std::function<void(const ResultsTimeline&, float, bool, bool, bool)> startFeel;  // time, goals, failed, tutorial
    std::function<void()> skip;
    std::function<std::vector<ResultsButton>()> buttons;
    std::function<void(const ResultsButton&)> press;
};

struct ResultsScreen {
    ImVec2 shownShake{0, 0};  // the receipt's shake offset last frame
    UI::Rect receiptRect;     // the receipt's design rectangle last frame
    float fixedTime = -1;     // a results time fixed from outside (below 0: none)
    ResultsTimeline handed;   // the timeline last handed to the results feel

    // Opens its own "##tamsek_results" window.
    void Draw(const ResultsView& view);
};

}  // namespace Tamsek
