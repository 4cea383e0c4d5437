// What players read in the kitchen, drawn for real at 1600 x 900 and read back: a name tag over
// each seated chef only, standing clear of the hat, and the hanging signs' texts, the tutorial
// banner and text on the menus' wall at 4.5:1 or better against what they stand on, in both
// palettes.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "Games/Tamsek/UI/Labels.h"
#include "Games/Tamsek/Menus/MenusTestSupport.h"
#include "Games/Tamsek/Session/PlayHudDraw.h"

namespace {

using Tamsek::Screen;
namespace UI = Tamsek::UI;

float Luminance(uint32_t rgb) {
    float sum = 0;
    const float weights[3] = {0.2126f, 0.7152f, 0.0722f};
    for (int c = 0; c < 3; ++c) {
        const float v = float((rgb >> (16 - 8 * c)) & 0xFFu) / 255.0f;
        sum += weights[c] * (v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f));
    }
    return sum;
}

float Contrast(uint32_t a, uint32_t b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

class Readability : public TamsekTest::DrawnSessionAt<1600, 900> {
protected:
    std::unique_ptr<Tamsek::Session> MakeSession() override {
        auto s = Playing("shifts/tutorial.lua");
        s->flow.introTip = -1;
        s->transitionSeconds = 10;  // screen changes show no fade: the frames are read as they settle
        return s;
    }
    // The contrast of a text area's strongest ink against its backing (its most common colour).
    float TextContrast(int x, int y, int width, int height) const {
        std::map<uint32_t, int> counts;
        for (int py = y; py < y + height; ++py)
            for (int px = x; px < x + width; ++px) ++counts[At(px, py)];
        uint32_t backing = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) most = n, backing = colour;
        float best = 1;
        for (const auto& [colour, n] : counts) best = std::max(best, Contrast(colour, backing));
        return best;
    }
};

TEST_F(Readability, OneNameTagPerSeatedChefAboveTheHat) {
    ASSERT_EQ(s_->sim->chefCount, 1);
    s_->screen = Screen::Play;
    {
        // The camera the tags are placed with; the interface's frame records are put back after.
        const UI::Restore<bool> compact(UI::Compact, UI::Compact);
        const UI::Restore<UI::PixelRect> frame(UI::SafeFrame, UI::SafeFrame);
        const UI::Restore<UI::Rect> area(UI::SafeArea(), UI::SafeArea());
        s_->Render(kWidth, kHeight);
    }
    size_t tags = 0;
    UI::LabelRect tag{};
    CanvasFrame([&](UI::Canvas& c) {
        UI::PlacedLabels().clear();
        s_->playHud.DrawChefLabels(c, Tamsek::HudView(*s_), 0);
        tags = UI::PlacedLabels().size();
        if (tags > 0) tag = UI::PlacedLabels().back();
    });
    ASSERT_EQ(tags, 1u) << "the records past the crew have no tag";
    const Tamsek::Chef& chef = s_->sim->chefs[0];
    // Every hat ends below 1.8 m; the tag's lowest row stays above that point.
    const glm::vec2 hatTop = s_->renderer.WorldToScreen(glm::vec3(chef.position.x, chef.position.y, 1.8f));
    EXPECT_LE(tag.bottom, hatTop.y);
    EXPECT_LT(std::abs((tag.left + tag.right) / 2 - hatTop.x), 2.0f) << "over its chef";
    EXPECT_GE(TextContrast(int(tag.left), int(tag.top), int(tag.right - tag.left), int(tag.bottom - tag.top)), 4.5f)
        << "the name reads on its tag";
}

TEST_F(Readability, SignBannerAndWallTextsReadInBothPalettes) {
    struct Case {
        const char* what;
        std::function<void()> show;
        int x, y, width, height;  // the text's area, pixels
    };
    auto onScreen = [&](Screen screen) {
        return [this, screen] {
            s_->screen = screen;
            Frame([&] { s_->DrawScreen(); });
        };
    };
    const Case cases[] = {
        {"the opening's title card",
         [&] {
             ASSERT_TRUE(s_->StartStory("cinematics/opening.lua", Screen::Play, false));
             s_->story.time = 2;
             s_->story.frozen = true;
             Frame([&] { s_->DrawStory(false); });
         },
         640, 60, 320, 32},
        {"the chef creator's nameplate",
         onScreen(Screen::Chef),
         1000, 622, 130, 40},
        {"the chef creator's hint on the wall",
         onScreen(Screen::Chef),
         700, 696, 300, 24},
        {"the help screen's header",
         onScreen(Screen::Help),
         300, 36, 600, 34},
        {"the tutorial step banner",
         [&] {
             s_->screen = Screen::Play;
             Frame([&] { s_->DrawPlay(); });
         },
         425, 40, 260, 22},
    };
    for (int palette : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", palette " + std::to_string(palette));
            s_->SetPalette(palette);
            c.show();
            c.show();  // the second frame stands past any fade a screen change starts
            EXPECT_GE(TextContrast(c.x, c.y, c.width, c.height), 4.5f);
        }
    }
}

}  // namespace
