// Label placement: the per-frame list, the vertical dodge and the ticket search.
#include <gtest/gtest.h>

#include <imgui.h>

#include "Games/Tamsek/UI/Labels.h"

namespace {

namespace UI = Tamsek::UI;

TEST(LabelDodge, FreeBubblesStayAndCrowdedOnesPreferMovingUp) {
    std::vector<UI::LabelRect> list;
    EXPECT_FLOAT_EQ(UI::LabelDodge(list, {100, 100, 200, 120}, 2, 100), 0);
    ASSERT_EQ(list.size(), 1u);

    // One rectangle above, one below: 7.5 up beats 37.5 down (which would cost 93.75).
    list = {{100, 70, 200, 90}, {100, 115, 200, 135}};
    const float up = UI::LabelDodge(list, {100, 100, 200, 120}, 2, 100);
    EXPECT_FLOAT_EQ(up, 115 - 2 - 120 - 0.5f);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FLOAT_EQ(list.back().top, 100 + up);

    // Down wins when no short way up is free.
    list = {{100, 0, 200, 95}, {100, 110, 200, 115}};
    const float down = UI::LabelDodge(list, {100, 100, 200, 112}, 2, 200);
    EXPECT_GT(down, 0);
}

TEST(LabelDodge, BeyondItsReachTheBubbleStaysAndIsStillListed) {
    std::vector<UI::LabelRect> list = {{0, 0, 400, 400}};
    EXPECT_FLOAT_EQ(UI::LabelDodge(list, {100, 100, 200, 120}, 2, 10), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FLOAT_EQ(list[1].top, 100);
}

TEST(PlaceLabel, TicketsKeepOutOfTheHudAndInsideTheirBounds) {
    // Preferred position inside the top-left zone: moved out with nothing else near.
    const UI::DesignRect a = UI::PlaceLabel(100, 100, 120, 60, {});
    const bool inZone = a.x < 426 && a.x + a.width + 6 > 0 && a.y < 174 && a.y + a.height + 6 > 0;
    EXPECT_FALSE(inZone) << a.x << "," << a.y;

    for (float ax : {0.0f, 700.0f, 1590.0f})
        for (float ay : {0.0f, 450.0f, 899.0f}) {
            const UI::DesignRect r = UI::PlaceLabel(ax, ay, 150, 90, {});
            EXPECT_LE(r.x, 1264 - 150) << ax << "," << ay;
            EXPECT_LE(r.y, 772 - 90) << ax << "," << ay;
            EXPECT_GE(r.x, 24);
            EXPECT_GE(r.y, 24);
        }

    // An open spot is taken as preferred; a reserved ticket there pushes the next one away.
    const UI::DesignRect free = UI::PlaceLabel(800, 500, 100, 80, {});
    EXPECT_FLOAT_EQ(free.x, 750);
    EXPECT_FLOAT_EQ(free.y, 412);
    const UI::DesignRect moved = UI::PlaceLabel(800, 500, 100, 80, {free});
    EXPECT_FALSE(UI::RectsOverlap(moved, free));
}

TEST(PlaceLabel, OverlapCountsAGapBelowSixUnits) {
    EXPECT_TRUE(UI::RectsOverlap({0, 0, 10, 10}, {15, 0, 10, 10}));
    EXPECT_FALSE(UI::RectsOverlap({0, 0, 10, 10}, {16, 0, 10, 10}));
}

TEST(PlacedLabels, TheListEmptiesWithEachImGuiFrame) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in the folder the tests run from
    io.DisplaySize = ImVec2(100, 100);
    io.Fonts->Build();
    ImGui::NewFrame();
    UI::PlacedLabels().push_back({0, 0, 1, 1});
    EXPECT_EQ(UI::PlacedLabels().size(), 1u);
    ImGui::EndFrame();
    ImGui::NewFrame();
    EXPECT_TRUE(UI::PlacedLabels().empty());
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
}

}  // namespace
