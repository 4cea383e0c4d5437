// The scripted input's steps: what each reads as, and the steps it refuses.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "Engine/App/ScriptedInput.h"

namespace {

using Vorn::App::ParseInputScript;
using Vorn::App::ScriptStep;

// Runs each kind of step through the parser. The pad and key values are compared with GLFW's own
// constants, which also pins the order of the parser's button table.
TEST(ScriptedInput, StepsReadAsWritten) {
    const struct {
        const char* text;
        ScriptStep::Kind kind;
        int value;
    } cases[] = {
        {"wait 12", ScriptStep::Wait, 12},        {"key Escape", ScriptStep::Key, GLFW_KEY_ESCAPE},
        {"key F12", ScriptStep::Key, GLFW_KEY_F12}, {"key Q", ScriptStep::Key, GLFW_KEY_Q},
        {"key 7", ScriptStep::Key, GLFW_KEY_7},   {"pad b", ScriptStep::Pad, GLFW_GAMEPAD_BUTTON_B},
        {"pad left", ScriptStep::Pad, GLFW_GAMEPAD_BUTTON_DPAD_LEFT}, {"probe", ScriptStep::Probe, 0},
        {"key Home", ScriptStep::Key, GLFW_KEY_HOME}, {"key Delete", ScriptStep::Key, GLFW_KEY_DELETE},
        {"hold Ctrl 20", ScriptStep::Hold, GLFW_KEY_LEFT_CONTROL}, {"hold Z 1", ScriptStep::Hold, GLFW_KEY_Z},
        {"type x=1;", ScriptStep::Type, 0},
    };
    for (const auto& c : cases) {
        // The added blanks and the trailing " ;" must not produce a step of their own. For "type
        // x=1;" the text ends at its own semicolon, and the blank part after it is skipped.
        const auto steps = ParseInputScript(std::string("  ") + c.text + " ;");
        ASSERT_TRUE(steps) << c.text;
        ASSERT_EQ(steps->size(), 1u) << c.text;
        EXPECT_EQ((*steps)[0].kind, c.kind) << c.text;
        EXPECT_EQ((*steps)[0].value, c.value) << c.text;
    }
    const auto held = ParseInputScript("hold Shift 7;type }x=-1");
    ASSERT_TRUE(held);
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ((*held)[0].frames, 7);
    EXPECT_EQ((*held)[1].text, "}x=-1");
    // The empty part between the two semicolons is dropped, leaving two steps, and the coordinates
    // keep their fractions.
    const auto click = ParseInputScript("click 12.5 300;;probe");
    ASSERT_TRUE(click);
    ASSERT_EQ(click->size(), 2u);
    EXPECT_EQ((*click)[0].kind, ScriptStep::Click);
    EXPECT_DOUBLE_EQ((*click)[0].x, 12.5);
    EXPECT_DOUBLE_EQ((*click)[0].y, 300);
}

// Covers wrong case, values out of range, and missing or extra words. "wait 1;nope" shows that one
// bad step refuses the whole script, even after a good one.
TEST(ScriptedInput, RefusesWhatItDoesNotKnow) {
    for (const char* text : {"wait", "wait -1", "wait 1x", "key", "key escape", "key F13", "key F0", "pad B",
                             "pad c", "click 1", "click 1 2 3", "click -1 2", "probe now", "jump", "wait 1;nope", "hold Z", "hold Z 0",
                             "hold ctrl 3", "hold Z 2 3", "type", "type a b", "type \x01"}) {
        std::string error;
        EXPECT_FALSE(ParseInputScript(text, &error)) << text;
        EXPECT_NE(error.find("test.input: cannot read the step"), std::string::npos) << text;
    }
}

}  // namespace
