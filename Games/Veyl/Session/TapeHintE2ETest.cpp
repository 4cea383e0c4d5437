// A tape's hints name keys that do what they say, in the real vorn: the run starts inside tape 1's
// playback, the key or pad button each hint of the shipped tuning.lua names is pressed through the
// engine's scripted input ("test.input"), and the probe lines say whether the tape still plays.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Testing;

namespace {

// The text of `key = "..."` in the shipped tuning script.
std::string TuningText(const std::string& key) {
    const std::string lua = ReadBytes(SourceDir() / "Games/Veyl/Scripts/tuning.lua");
    std::smatch m;
    if (!std::regex_search(lua, m, std::regex("\\b" + key + " = \"([^\"]*)\""))) return "";
    return m[1];
}

// The scripted step that presses what a hint names before its " - " ("X", "BACKSPACE",
// "DPAD DOWN", "A"); empty when the script has no such key or button.
std::string StepFor(const std::string& hint, bool pad) {
    const std::string name = hint.substr(0, hint.find(" - "));
    if (pad) {
        static const std::pair<const char*, const char*> kPad[] = {
            {"A", "a"},       {"B", "b"},         {"X", "x"},           {"Y", "y"},
            {"LB", "lb"},     {"RB", "rb"},       {"DPAD UP", "up"},    {"DPAD DOWN", "down"},
            {"DPAD LEFT", "left"}, {"DPAD RIGHT", "right"}, {"START", "start"}, {"BACK", "back"},
        };
        for (const auto& [shown, step] : kPad)
            if (name == shown) return std::string("pad ") + step;
        return "";
    }
    if (name == "ESC") return "key Escape";
    if (name == "ENTER") return "key Enter";
    if (name == "BACKSPACE") return "key Backspace";
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return "key " + name;
    return "";
}

struct Probes {
    std::vector<std::string> lines;
    std::string out;
    std::string settings;  // the settings file as the run left it
};

Probes Drive(const std::string& script, const std::vector<std::string>& args = {"scene=6"}) {
    Probes run;
    const OwnDisplay display("1280x720x24");
    if (display.Name().empty()) {
        run.out = "Xvfb did not start";
        return run;
    }
    TempDir dir("veyl-tape-hint");
    ProcessOptions options = ScriptedRunOptions(display, dir);
    // scene=6 starts inside the playback of tape 1 (and passes over the boot intro).
    std::vector<std::string> argv = {VORN_EXE, "--dev", "--game", "veyl", "--asset-root", SourceDir().string(),
                                     "--no-crash-upload", "--window-size", "640x360", "--frames", "20000",
                                     "--settings-file", (dir / "s.ini").string()};
    for (const std::string& arg : args) argv.insert(argv.end(), {"--game-arg", arg});
    argv.insert(argv.end(), {"--game-arg", "test.input=" + script});
    ChildProcess vorn(argv, options);
    if (!WaitForLine(vorn, " ready: ", run.out)) return run;
    FocusWindowOf(display.Name(), vorn.Pid(), true);
    run.out += vorn.ReadToEnd(240000);
    vorn.Stop(9);
    run.settings = ReadBytes(dir / "s.ini");
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[probe] ", 0) == 0) run.lines.push_back(line.substr(8));
    return run;
}

struct Hint {
    const char* key;  // in tuning.lua's tape_view
    bool pad;
    const char* does;  // the hint's own words after " - "
};
const Hint kHints[] = {
    {"playback_hint", false, "STOP PLAYBACK"},
    {"pad_playback_hint", true, "STOP PLAYBACK"},
    {"eject_hint", false, "EJECT"},
    {"pad_eject_hint", true, "EJECT"},
};

class TapeHintE2E : public ::testing::TestWithParam<size_t> {};

// Each hint's key, pressed once during the playback, ends it: the player is back where the tape
// was started, and no menu opened on the way.
TEST_P(TapeHintE2E, TheKeyTheHintNamesEndsThePlayback) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Hint& h = kHints[GetParam()];
    const std::string hint = TuningText(h.key);
    ASSERT_NE(hint.find(std::string(" - ") + h.does), std::string::npos) << h.key << " reads \"" << hint << "\"";
    const std::string step = StepFor(hint, h.pad);
    ASSERT_FALSE(step.empty()) << h.key << " names no key the script can press: \"" << hint << "\"";
    const Probes run = Drive("wait 30;probe;" + step + ";wait 30;probe");
    ASSERT_EQ(run.lines.size(), 2u) << run.out;
    EXPECT_EQ(run.lines[0], "screen=play focus= tape=1 hint=playback_hint") << "not in the tape's playback";
    EXPECT_EQ(run.lines[1], "screen=play focus=") << h.key << " \"" << hint << "\": " << step;
}

INSTANTIATE_TEST_SUITE_P(Hints, TapeHintE2E, ::testing::Range<size_t>(0, std::size(kHints)),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(kHints[info.param].key); });

// Esc and the pad's Start pause the tape as they pause the game; Esc again resumes it, still playing.
TEST(TapeHintE2E, EscapePausesThePlaybackAndResumesIt) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Probes run = Drive("wait 30;key Escape;wait 10;probe;key Escape;wait 10;probe;pad start;wait 10;probe");
    ASSERT_EQ(run.lines.size(), 3u) << run.out;
    EXPECT_EQ(run.lines[0], "screen=pause focus=resume tape=1");
    EXPECT_EQ(run.lines[1], "screen=play focus= tape=1 hint=playback_hint");
    EXPECT_EQ(run.lines[2], "screen=pause focus=resume tape=1");
}

// Every key hint of the game, from the shipped tuning.lua: each is read into its parts ("T - LOAD",
// "Q/TAB - SWITCH", "ESC TO RESUME", "PRESS ENTER"), the run is brought to where the hint shows,
// and each key its part names is pressed in a run of its own; the probe (or the settings file)
// then says whether the part's action happened.

// The text of `key = "..."` inside the section `section = {` of the shipped tuning script.
std::string SectionText(const std::string& section, const std::string& key) {
    const std::string lua = ReadBytes(SourceDir() / "Games/Veyl/Scripts/tuning.lua");
    const size_t at = lua.find("  " + section + " = {");
    if (at == std::string::npos) return "";
    std::smatch m;
    const std::string rest = lua.substr(at);
    if (!std::regex_search(rest, m, std::regex("[ {,]" + key + " = \"([^\"]*)\""))) return "";
    return m[1];
}

// The keys a hint names for an action (its words, or their first words): its parts are split by
// two spaces, each "KEYS - ACTION", "KEYS TO ACTION" or "PRESS KEYS", the keys split by "/".
std::vector<std::string> KeysFor(const std::string& hint, const std::string& action) {
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t gap = hint.find("  ", at);
        parts.push_back(hint.substr(at, gap == std::string::npos ? std::string::npos : gap - at));
        if (gap == std::string::npos) break;
        at = gap + 2;
    }
    for (const std::string& part : parts) {
        std::string keys, does;
        if (part.rfind("PRESS ", 0) == 0) {
            keys = part.substr(6);
            does = "PRESS";
        } else if (const size_t dash = part.find(" - "); dash != std::string::npos) {
            keys = part.substr(0, dash);
            does = part.substr(dash + 3);
        } else if (const size_t to = part.find(" TO "); to != std::string::npos) {
            keys = part.substr(0, to);
            does = part.substr(to + 4);
        }
        if (does != action && does.rfind(action + " ", 0) != 0) continue;
        std::vector<std::string> named;
        for (size_t at = 0;;) {
            const size_t slash = keys.find('/', at);
            named.push_back(keys.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
            if (slash == std::string::npos) break;
            at = slash + 1;
        }
        return named;
    }
    return {};
}

// The scripted press of one named key or button; the bare d-pad takes the row's direction.
std::string PressFor(const std::string& name, bool pad, const std::string& dpad) {
    if (pad) {
        static const std::pair<const char*, const char*> kPad[] = {
            {"A", "a"},          {"B", "b"},           {"X", "x"},              {"Y", "y"},
            {"LB", "lb"},        {"RB", "rb"},         {"DPAD UP", "up"},       {"DPAD DOWN", "down"},
            {"DPAD LEFT", "left"}, {"DPAD RIGHT", "right"}, {"START", "start"}, {"BACK", "back"},
        };
        if (name == "DPAD") return "pad " + dpad;
        for (const auto& [shown, step] : kPad)
            if (name == shown) return std::string("pad ") + step;
        return "";
    }
    static const std::pair<const char*, const char*> kKeys[] = {
        {"ESC", "Escape"}, {"ENTER", "Enter"}, {"TAB", "Tab"},   {"BACKSPACE", "Backspace"}, {"SPACE", "Space"},
        {"UP", "Up"},      {"DOWN", "Down"},   {"LEFT", "Left"}, {"RIGHT", "Right"},
    };
    for (const auto& [shown, step] : kKeys)
        if (name == shown) return std::string("key ") + step;
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return "key " + name;
    return "";
}

struct Outcome {
    const char* key;     // one key the part names; empty for every key it names
    const char* expect;  // in the probe line after the press ("!tape=": no tape plays)
};

struct HintRow {
    const char* name;
    const char* section;
    const char* key;
    bool pad;
    std::vector<std::string> args;
    const char* setup;  // brings the run where the hint shows
    const char* shows;  // in the probe line before the press
    const char* action;
    std::vector<Outcome> outcomes;
    const char* dpad = "down";
    const char* after = "wait 20";  // between the press and the probe
    const char* settings = "";      // then in the settings file, when set
};

const std::string kOneTape1 = "test.items=camcorder,tape1", kOneTape2 = "test.items=camcorder,tape2",
                  kBothTapes = "test.items=camcorder,tape1,tape2";
// The camcorder held up (V) for the rest of the run; the pad's Y (which does nothing here) puts
// the pad in use, so that its hints show.
const char* kRaised = "wait 20;hold V 600;wait 30";
const char* kRaisedPad = "wait 20;hold V 600;wait 20;pad y;wait 10";
// The graphics page, on its frame limit row (two up from the first row, over BACK).
const char* kFrameRow = "key Escape;wait 10;key Down;wait 5;key Enter;wait 10;key Up;wait 5;key Up;wait 5";
const char* kFrameRowPad = "pad start;wait 10;pad down;wait 5;pad a;wait 10;pad up;wait 5;pad up;wait 5";
// A tape loads for 1.4 s before its playback starts.
const char* kLoaded = "wait 150";

const std::vector<HintRow>& Rows() {
    static const std::vector<HintRow> rows = {
        {"load_hint_1", "tape_view", "load_hint_1", false, {"skip_boot=1", kOneTape1}, kRaised, "hint=load_hint_1",
         "LOAD", {{"", "tape=1"}}, "down", kLoaded},
        {"load_hint_2", "tape_view", "load_hint_2", false, {"skip_boot=1", kOneTape2}, kRaised, "hint=load_hint_2",
         "LOAD", {{"", "tape=2"}}, "down", kLoaded},
        {"pad_load_hint_1", "tape_view", "pad_load_hint_1", true, {"skip_boot=1", kOneTape1}, kRaisedPad,
         "hint=pad_load_hint_1", "LOAD", {{"", "tape=1"}}, "down", kLoaded},
        {"pad_load_hint_2", "tape_view", "pad_load_hint_2", true, {"skip_boot=1", kOneTape2}, kRaisedPad,
         "hint=pad_load_hint_2", "LOAD", {{"", "tape=2"}}, "down", kLoaded},
        // Both tapes held: the last picked up (tape 2) is selected; a load takes it, a switch
        // selects tape 1.
        {"switch_hint_load", "tape_view", "switch_hint", false, {"skip_boot=1", kBothTapes}, kRaised,
         "hint=switch_hint selected=2", "LOAD", {{"", "tape=2"}}, "down", kLoaded},
        {"switch_hint_switch", "tape_view", "switch_hint", false, {"skip_boot=1", kBothTapes}, kRaised,
         "hint=switch_hint selected=2", "SWITCH", {{"", "hint=switch_hint selected=1"}}},
        {"pad_switch_hint_load", "tape_view", "pad_switch_hint", true, {"skip_boot=1", kBothTapes}, kRaisedPad,
         "hint=pad_switch_hint selected=2", "LOAD", {{"", "tape=2"}}, "down", kLoaded},
        {"pad_switch_hint_switch", "tape_view", "pad_switch_hint", true, {"skip_boot=1", kBothTapes}, kRaisedPad,
         "hint=pad_switch_hint selected=2", "SWITCH", {{"", "hint=pad_switch_hint selected=1"}}},
        // Inside tape 1's playback, the camcorder up (the eject hint) or down (the playback hint).
        {"eject_hint", "tape_view", "eject_hint", false, {"scene=6"}, kRaised, "tape=1 hint=eject_hint", "EJECT",
         {{"", "!tape="}}},
        {"pad_eject_hint", "tape_view", "pad_eject_hint", true, {"scene=6"}, kRaisedPad,
         "tape=1 hint=pad_eject_hint", "EJECT", {{"", "!tape="}}},
        {"playback_hint", "tape_view", "playback_hint", false, {"scene=6"}, "wait 30", "tape=1 hint=playback_hint",
         "STOP PLAYBACK", {{"", "!tape="}}},
        {"pad_playback_hint", "tape_view", "pad_playback_hint", true, {"scene=6"}, "wait 20;pad y;wait 10",
         "tape=1 hint=pad_playback_hint", "STOP PLAYBACK", {{"", "!tape="}}},
        {"negative_hint", "negative", "hint", false, {"skip_boot=1", kOneTape1}, kRaised,
         "hint=load_hint_1 selected=1 negative=off", "NEGATIVE VIEW", {{"", "negative=on"}}},
        {"negative_pad_hint", "negative", "pad_hint", true, {"skip_boot=1", kOneTape1}, kRaisedPad,
         "hint=pad_load_hint_1 selected=1 negative=off", "NEGATIVE VIEW", {{"", "negative=on"}}},
        // The pause menu opens on RESUME, between QUIT (up, wrapping) and GRAPHICS (down).
        {"pause_hint_choose", "pause", "hint", false, {"skip_boot=1"}, "wait 20;key Escape;wait 10",
         "screen=pause focus=resume", "CHOOSE", {{"UP", "screen=pause focus=quit"}, {"DOWN", "screen=pause focus=graphics"}}},
        {"pause_hint_pick", "pause", "hint", false, {"skip_boot=1"}, "wait 20;key Escape;wait 10",
         "screen=pause focus=resume", "PICK", {{"", "screen=play focus="}}},
        {"pause_hint_resume", "pause", "hint", false, {"skip_boot=1"}, "wait 20;key Escape;wait 10",
         "screen=pause focus=resume", "RESUME", {{"", "screen=play focus="}}},
        {"pause_pad_hint_choose", "pause", "pad_hint", true, {"skip_boot=1"}, "wait 20;pad start;wait 10",
         "screen=pause focus=resume", "CHOOSE", {{"", "screen=pause focus=graphics"}}},
        {"pause_pad_hint_pick", "pause", "pad_hint", true, {"skip_boot=1"}, "wait 20;pad start;wait 10",
         "screen=pause focus=resume", "PICK", {{"", "screen=play focus="}}},
        {"pause_pad_hint_resume", "pause", "pad_hint", true, {"skip_boot=1"}, "wait 20;pad start;wait 10",
         "screen=pause focus=resume", "RESUME", {{"", "screen=play focus="}}},
        // The frame limit starts unlimited: left gives 120, right 30, kept in the settings once
        // the game resumes.
        {"gfx_hint_change", "pause", "gfx_hint", false, {"skip_boot=1"}, kFrameRow, "screen=graphics focus=fps",
         "CHANGE", {{"LEFT", "screen=graphics focus=fps"}, {"RIGHT", "screen=graphics focus=fps"}}, "down",
         "wait 10;probe;key Escape;wait 5;key Escape;wait 30", "frame_limit="},
        {"gfx_hint_back", "pause", "gfx_hint", false, {"skip_boot=1"}, kFrameRow, "screen=graphics focus=fps",
         "GO BACK", {{"", "screen=pause focus=graphics"}}},
        {"gfx_pad_hint_change", "pause", "gfx_pad_hint", true, {"skip_boot=1"}, kFrameRowPad,
         "screen=graphics focus=fps", "CHANGE", {{"", "screen=graphics focus=fps"}}, "right",
         "wait 10;probe;pad b;wait 5;pad b;wait 30", "frame_limit=30"},
        {"gfx_pad_hint_back", "pause", "gfx_pad_hint", true, {"skip_boot=1"}, kFrameRowPad,
         "screen=graphics focus=fps", "GO BACK", {{"", "screen=pause focus=graphics"}}},
        // The boot intro with its skip hint on show from the start; a press past 0.35 s skips.
        {"skip_hint", "boot_intro", "skip_hint", false, {"boot_skip_hint=1"}, "wait 40", "screen=boot", "SKIP",
         {{"", "screen=play focus="}}},
        {"pad_skip_hint", "boot_intro", "pad_skip_hint", true, {"boot_skip_hint=1"}, "wait 40", "screen=boot", "SKIP",
         {{"", "screen=play focus="}}},
        // The ending's showcase starts 4.6 s in; its prompt shows from 9 s, and a press starts a
        // new game.
        {"ending_prompt", "ending", "prompt", false, {"mode=ending"}, "wait 300", "screen=ending", "PRESS",
         {{"", "screen=play focus="}}},
        {"ending_pad_prompt", "ending", "pad_prompt", true, {"mode=ending"}, "wait 300", "screen=ending", "PRESS",
         {{"", "screen=play focus="}}},
        {"keypad_leave", "controller", "keypad", true, {"mode=keypad"}, "wait 20", "screen=keypad", "LEAVE",
         {{"", "screen=play focus="}}},
    };
    return rows;
}

struct Press {
    size_t row;
    std::string key;  // the named key this run presses
};

void PrintTo(const Press& press, std::ostream* os) { *os << Rows()[press.row].name << " " << press.key; }

std::vector<Press> Presses() {
    std::vector<Press> all;
    for (size_t i = 0; i < Rows().size(); ++i) {
        const HintRow& r = Rows()[i];
        for (const std::string& key : KeysFor(SectionText(r.section, r.key), r.action)) all.push_back({i, key});
        if (KeysFor(SectionText(r.section, r.key), r.action).empty()) all.push_back({i, ""});
    }
    return all;
}

std::string PressName(const ::testing::TestParamInfo<Press>& info) {
    std::string name = Rows()[info.param.row].name + std::string("_") + info.param.key;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class HintKeysE2E : public ::testing::TestWithParam<Press> {};

// The key pressed where its hint shows does what the hint says it does.
TEST_P(HintKeysE2E, TheKeyTheHintNamesDoesWhatItSays) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const HintRow& r = Rows()[GetParam().row];
    const std::string& named = GetParam().key;
    const std::string hint = SectionText(r.section, r.key);
    ASSERT_FALSE(named.empty()) << r.section << "." << r.key << " \"" << hint << "\" names no key to " << r.action;
    const std::string press = PressFor(named, r.pad, r.dpad);
    ASSERT_FALSE(press.empty()) << r.section << "." << r.key << " \"" << hint << "\" names \"" << named
                                << "\", which no " << (r.pad ? "pad button" : "key") << " is called";
    const char* expect = nullptr;
    for (const Outcome& o : r.outcomes)
        if (std::string(o.key).empty() || named == o.key) expect = o.expect;
    ASSERT_NE(expect, nullptr) << r.name << ": no outcome for " << named;
    const Probes run = Drive(std::string(r.setup) + ";probe;" + press + ";" + r.after + ";probe", r.args);
    ASSERT_GE(run.lines.size(), 2u) << run.out;
    EXPECT_NE(run.lines[0].find(r.shows), std::string::npos) << "the hint is not on show: " << run.lines[0];
    const std::string& after = run.lines[1];
    const std::string what = std::string(r.section) + "." + r.key + " \"" + hint + "\": " + press;
    if (expect[0] == '!')
        EXPECT_EQ(after.find(expect + 1), std::string::npos) << what << " -> " << after;
    else
        EXPECT_NE(after.find(expect), std::string::npos) << what << " -> " << after;
    if (*r.settings) {
        std::string want = r.settings;
        if (want == "frame_limit=") want += named == "LEFT" ? "120" : "30";
        EXPECT_NE(run.settings.find(want), std::string::npos) << what << " left the settings:\n" << run.settings;
    }
}

INSTANTIATE_TEST_SUITE_P(Hints, HintKeysE2E, ::testing::ValuesIn(Presses()), PressName);

// The inventory bar's badges: the key or button on a tape's slot starts that tape, the camcorder
// down, from where the game starts.
struct SlotRow {
    const char* item;
    bool pad;
    const char* expect;
};
const SlotRow kSlots[] = {
    {"tape1", false, "tape=1"}, {"tape2", false, "tape=2"}, {"tape1", true, "tape=1"}, {"tape2", true, "tape=2"}};

std::string SlotKey(const std::string& item, bool pad) {
    const std::string lua = ReadBytes(SourceDir() / "Games/Veyl/Scripts/tuning.lua");
    std::smatch m;
    if (!std::regex_search(lua, m, std::regex("id = \"" + item + "\", key = \"([^\"]*)\", pad_key = \"([^\"]*)\"")))
        return "";
    return m[pad ? 2 : 1];
}

class SlotKeysE2E : public ::testing::TestWithParam<size_t> {};

TEST_P(SlotKeysE2E, TheSlotsKeyStartsItsTape) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const SlotRow& r = kSlots[GetParam()];
    const std::string shown = SlotKey(r.item, r.pad);
    // The pad's badges name the d-pad's directions by themselves.
    const std::string press = PressFor(r.pad ? "DPAD " + shown : shown, r.pad, "");
    ASSERT_FALSE(press.empty()) << r.item << " shows \"" << shown << "\"";
    const Probes run = Drive("wait 30;probe;" + press + ";" + kLoaded + ";probe", {"skip_boot=1", kBothTapes});
    ASSERT_EQ(run.lines.size(), 2u) << run.out;
    EXPECT_EQ(run.lines[0], "screen=play focus=");
    EXPECT_NE(run.lines[1].find(r.expect), std::string::npos) << r.item << " \"" << shown << "\": " << press << " -> "
                                                              << run.lines[1];
}

INSTANTIATE_TEST_SUITE_P(Slots, SlotKeysE2E, ::testing::Range<size_t>(0, std::size(kSlots)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(kSlots[info.param].item) + (kSlots[info.param].pad ? "_pad" : "_key");
                         });

}  // namespace
