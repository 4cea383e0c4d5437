// The cheats panel's rows on a view built alone: a shipped day's kitchen, no session, no window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Games/Tamsek/Menus/Cheats.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace {

struct Panel : ::testing::Test {
    // The first shipped day with a choice of dishes.
    Tamsek::DataSet data = [] {
        for (const std::string& id : Tamsek::Testing::ShippedShiftIds()) {
            const Tamsek::DataSet& day = Tamsek::Testing::Shipped(id);
            if (day.shift.recipes.size() >= 2 && !day.shift.customerTypes.empty()) return day;
        }
        return Tamsek::DataSet{};
    }();
    std::unique_ptr<Tamsek::Sim> sim = [this] {
        auto s = Tamsek::MakeSim();
        s->StartShift(data, 1, {}, 7, nullptr);
        return s;
    }();
    float timeScale = 1;
    std::vector<std::string> toasts;
    std::vector<int32_t> sounds;
    std::vector<int> palettes;
    Tamsek::CheatsPanel panel;

    Tamsek::CheatsView View() {
        Tamsek::CheatsView v;
        v.sim = sim.get();
        v.data = &data;
        v.timeScale = &timeScale;
        v.toast = [this](const std::string& text, float) { toasts.push_back(text); };
        v.playSound = [this](int32_t sound) { sounds.push_back(sound); };
        v.setPalette = [this](int index) { palettes.push_back(index); };
        return v;
    }
};

TEST_F(Panel, RowsCallBackThroughTheView) {
    panel.Act(View(), "spd3");
    EXPECT_EQ(timeScale, 8.0f);
    panel.Act(View(), "spd9");  // no such speed
    EXPECT_EQ(timeScale, 8.0f);

    // The pickers wrap both ways, and the sound row plays the picked sound.
    panel.Act(View(), "sprev");
    const int32_t last = panel.soundPick;
    EXPECT_GT(last, 0);
    panel.Act(View(), "snext");
    EXPECT_EQ(panel.soundPick, 0);
    panel.soundPick = last + 1;  // a stale pick past the end wraps before it is used
    panel.Act(View(), "splay");
    EXPECT_EQ(sounds, std::vector<int32_t>{0});

    panel.Act(View(), "walkout");
    EXPECT_EQ(toasts, std::vector<std::string>{"No open orders"});
    panel.Act(View(), "style1");
    EXPECT_EQ(palettes, std::vector<int>{1});
}

TEST_F(Panel, AdmitGivesTheChosenDishAndNoKitchenDoesNothing) {
    ASSERT_GE(data.shift.recipes.size(), 2u);
    panel.Act(View(), "rnext");
    panel.Act(View(), "admit");
    ASSERT_FALSE(sim->customers.empty());
    ASSERT_FALSE(sim->customers.back().lines.empty());
    EXPECT_EQ(sim->customers.back().lines.front().recipe, data.shift.recipes[1]);

    Tamsek::CheatsView none = View();
    none.sim = nullptr;
    const int32_t hearts = sim->hearts;
    panel.Act(none, "heartm");
    panel.Act(none, "spd1");
    EXPECT_EQ(sim->hearts, hearts);
    EXPECT_EQ(timeScale, 1.0f);
}

}  // namespace
