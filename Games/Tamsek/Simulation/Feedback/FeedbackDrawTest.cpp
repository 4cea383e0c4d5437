#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <vector>

#include "Games/Tamsek/Data/Art/ArtTestSupport.h"
#include "Games/Tamsek/Simulation/Feedback/KitchenFeedback.h"

namespace Tamsek {
namespace {

// Draws into the foreground list of one frame and reads the 256 x 256 target back.
class FeedbackDraw : public Testing::ArtFixture {
protected:
    DataSet data;
    FeelSession session;
    KitchenFeedback feedback{session, data, nullptr};

    std::vector<uint8_t> Draw(const std::function<void(ImDrawList*)>& body) {
        StartFrame();
        body(ImGui::GetForegroundDrawList());
        ImGui::Render();
        glViewport(0, 0, 256, 256);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        std::vector<uint8_t> pixels(256 * 256 * 4);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The pixel at (x, y) from the top left.
    static std::array<int, 3> At(const std::vector<uint8_t>& p, int x, int y) {
        const size_t i = (size_t(255 - y) * 256 + size_t(x)) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }
    static int Lit(const std::vector<uint8_t>& p) {
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4) n += (p[i] | p[i + 1] | p[i + 2]) != 0;
        return n;
    }
};

TEST_F(FeedbackDraw, TicketExitRisesWithItsBadgeAndFades) {
    data.feel.ticketExit = 1.0f;
    data.feel.ticketRise = 40;
    data.feel.ticketDrop = 60;
    feedback.exits.push_back({1, ImVec2(60, 120), ImVec2(140, 200), 0.0, true});
    session.clock = 0.5;  // b = 0.5: risen by 30, alpha 0.75
    auto p = Draw([&](ImDrawList* d) {
        feedback.DrawTicketExits(d, IM_COL32(250, 240, 220, 255), IM_COL32(0, 0, 0, 120), IM_COL32(0, 200, 0, 255),
                                 IM_COL32(200, 0, 0, 255));
    });
    // The card now spans y 90 to 170: its lower part is empty again.
    const auto card = At(p, 100, 150);
    EXPECT_NEAR(card[0], 250 * 0.75, 3);
    EXPECT_EQ(At(p, 100, 185)[0], 0);
    // The badge sits on the card's top centre in the served colour, blended at 0.75 over the card.
    const auto badge = At(p, 100 - 15, 90 + 2);
    EXPECT_NEAR(badge[1], 200 * 0.75 + 0.25 * card[1], 4);
    EXPECT_NEAR(badge[0], 0.25 * card[0], 4);
    EXPECT_EQ(At(p, 70, 70)[1], 0);  // above the card, beside the badge

    // A walked-out ticket drops and drifts right, in the other colour.
    feedback.exits.clear();
    feedback.exits.push_back({2, ImVec2(60, 60), ImVec2(140, 140), 0.0, false});
    p = Draw([&](ImDrawList* d) {
        feedback.DrawTicketExits(d, IM_COL32(250, 240, 220, 255), IM_COL32(0, 0, 0, 120), IM_COL32(0, 200, 0, 255),
                                 IM_COL32(200, 0, 0, 255));
    });
    EXPECT_EQ(At(p, 70, 70)[0], 0);               // dropped by 15
    EXPECT_GT(At(p, 70, 80)[0], 100);
    EXPECT_GT(At(p, 143, 100)[0], 100);           // drifted right by 5
    const auto cross = At(p, 100 - 15, 75 + 2);   // red badge
    EXPECT_GT(cross[0], 2 * cross[1]);
    // Past its life the exit is gone and nothing is drawn.
    session.clock = 1.5;
    p = Draw([&](ImDrawList* d) { feedback.DrawTicketExits(d, IM_COL32_WHITE, IM_COL32_WHITE, IM_COL32_WHITE, IM_COL32_WHITE); });
    EXPECT_TRUE(feedback.exits.empty());
    EXPECT_EQ(Lit(p), 0);
}

TEST_F(FeedbackDraw, SparkBurstFlashesThenScatters) {
    data.feel.sparks = 6;
    auto flash = Draw([&](ImDrawList* d) {
        feedback.DrawSparkBurst(d, ImVec2(128, 128), 10, 0.0f, false, 0, IM_COL32(255, 0, 0, 255), IM_COL32(0, 0, 255, 255));
    });
    const auto centre = At(flash, 128, 128);
    EXPECT_NEAR(centre[0], 0xD0 * 0.75, 4);
    EXPECT_NEAR(centre[1], 0xF6 * 0.75, 4);
    // Later: no flash, the squares have flown out (square 0 at angle 0, radius 60 x 0.75 + 9).
    auto late = Draw([&](ImDrawList* d) {
        feedback.DrawSparkBurst(d, ImVec2(128, 128), 10, 0.24f, false, 0, IM_COL32(255, 0, 0, 255), IM_COL32(0, 0, 255, 255));
    });
    EXPECT_EQ(At(late, 128, 128)[0], 0);
    EXPECT_GT(At(late, 128 + 54, 128 + 3)[0], 100);
    auto over = Draw([&](ImDrawList* d) {
        feedback.DrawSparkBurst(d, ImVec2(128, 128), 10, 0.5f, false, 0, IM_COL32(255, 0, 0, 255), IM_COL32(0, 0, 255, 255));
    });
    EXPECT_EQ(Lit(over), 0);
}

TEST_F(FeedbackDraw, FloatingGainOnlyWhilePending) {
    data.feel.gainFloat = 1.0f;
    data.feel.kitchenCount = 1.0f;
    float bump = 0;
    feedback.CountUpTakings(1, 10, &bump);
    auto none = Draw([&](ImDrawList* d) { feedback.DrawFloatingGain(d, 20, 40, true, IM_COL32_WHITE, IM_COL32_WHITE); });
    EXPECT_EQ(Lit(none), 0);
    feedback.CountUpTakings(1, 25, &bump);
    session.clock = 0.2;
    auto shown = Draw([&](ImDrawList* d) { feedback.DrawFloatingGain(d, 20, 40, true, IM_COL32_WHITE, IM_COL32_WHITE); });
    EXPECT_GT(Lit(shown), 50);
    session.clock = 1.0;
    auto gone = Draw([&](ImDrawList* d) { feedback.DrawFloatingGain(d, 20, 40, true, IM_COL32_WHITE, IM_COL32_WHITE); });
    EXPECT_EQ(Lit(gone), 0);
}

}  // namespace
}  // namespace Tamsek
