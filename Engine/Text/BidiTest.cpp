// Tabs keep their bidi class (segment separator) while they shape as spaces.
#include <gtest/gtest.h>

#include "Engine/Text/TextEngine.h"

using namespace Vorn::Text;

namespace {

float CaretX(const std::string& text, int index) {
    return TextEngine::Instance().Layout(text, 28, 0, false)->CaretPosition(index).x;
}

}  // namespace

TEST(Bidi, TabsSeparateSegments) {
    // U+200F and U+200E set the paragraph direction without drawing anything.
    const std::string rlm = "\xe2\x80\x8f", lrm = "\xe2\x80\x8e", alef = "\xd8\xa7";
    // Right to left: "abc" and "def" sit at either side of the tab, so "def" comes first
    // from the left (a space in its place would join them into one left-to-right run).
    const std::string rtl = rlm + "abc\tdef";
    EXPECT_LT(CaretX(rtl, 5) + 0.5f, CaretX(rtl, 1));  // d left of a
    EXPECT_LT(CaretX(rtl, 1) + 0.5f, CaretX(rtl, 2));  // each run still reads left to right
    // Left to right: the tab goes back to the paragraph's level, so the alef, the tab and
    // the number 12 stay in logical order (a space would carry the number before the alef).
    const std::string ltr = lrm + alef + "\t12";
    EXPECT_LT(CaretX(ltr, 1) + 0.5f, CaretX(ltr, 3));  // alef left of 1
    EXPECT_LT(CaretX(ltr, 3) + 0.5f, CaretX(ltr, 4));  // 1 left of 2
    // The tab itself still takes the width of a space.
    EXPECT_NEAR(TextEngine::Instance().Layout("a\tb", 20, 0, false)->width,
                TextEngine::Instance().Layout("a b", 20, 0, false)->width, 0.01);
}
