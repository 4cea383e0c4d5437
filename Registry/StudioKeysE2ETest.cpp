// The Studio's source box in the real vorn, by its keys as a person uses them: words typed at the
// start, the middle and the end of lines and at the end of the script, Return, Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z held down over many frames, in chains of undos and redos both ways and with typing
// between them. The engine's scripted input ("test.input") plays the keys; after each step the
// probe line gives the draft's text, which must be the text a reference history of whole texts
// gives (one step a typed word, a Return, or a word after it), never a text nobody typed. And the
// "Unsaved draft" choice opens ringed on staying, which Return takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Testing;

namespace {

// What one action does to the draft: a word put in at a place, or one step back or forth.
struct Act {
    enum Kind { Type, Undo, Redo, Escape, Click } kind;
    int line = 0;  // for Type: the line (from 0), or -1 for the end of the script
    int col = 0;   // the column, or -1 for the end of the line
    std::string word;      // typed in one frame
    bool enter = false;    // Return first (its own step), then the word (one more)
    std::string keys;      // for Undo and Redo: "z", "y" or "shift+z" with Ctrl
};
Act Typed(int line, int col, std::string word, bool enter = false) {
    Act a{Act::Type};
    a.line = line;
    a.col = col;
    a.word = std::move(word);
    a.enter = enter;
    return a;
}
Act Back() { return Act{Act::Undo, 0, 0, "", false, "z"}; }
Act Forth(std::string keys = "y") { return Act{Act::Redo, 0, 0, "", false, std::move(keys)}; }
Act Esc() { return Act{Act::Escape}; }
Act IntoBox() { return Act{Act::Click}; }

struct Row {
    std::string name;
    std::vector<Act> acts;
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The script's steps for one action. The caret's keys are down for one frame each, so that a
// slow frame never makes them repeat; the undo and redo chords are held as a person holds them:
// Ctrl down over the whole chord, the letter down for 8 frames (a slow frame makes that longer
// still, past where the interface library repeats a held key).
std::string Steps(const Act& a) {
    std::string s;
    auto key = [&](const std::string& k) { s += "hold " + k + " 1;wait 1;"; };
    auto ctrl = [&](const std::string& k) { s += "hold Ctrl 5;wait 1;hold " + k + " 1;wait 3;"; };
    switch (a.kind) {
        case Act::Type:
            if (a.line < 0) {
                ctrl("End");
            } else {
                ctrl("Home");
                for (int i = 0; i < a.line; ++i) key("Down");
                if (a.col < 0) key("End");
                for (int i = 0; i < a.col; ++i) key("Right");
            }
            if (a.enter) key("Enter");
            s += "type " + a.word + ";wait 1;";
            break;
        case Act::Undo:
        case Act::Redo:
            // Every key is up again before the next action.
            s += "hold Ctrl 14;wait 1;";
            if (a.keys == "shift+z") s += "hold Shift 12;";
            s += std::string("hold ") + (a.keys == "y" ? "Y" : "Z") + " 8;wait 12;";
            break;
        case Act::Escape:
            s += "hold Escape 1;wait 2;";
            break;
        case Act::Click:
            // Back into the box, below its text: the caret at the end of the line clicked.
            s += "click 300 320;wait 2;";
            break;
    }
    return s + "probe";
}

// The reference: the draft's whole texts, one step per typed change.
struct History {
    std::string text;
    std::deque<std::string> undo, redo;
    void Set(std::string next) {
        undo.push_back(text);
        redo.clear();
        text = std::move(next);
    }
    void Undo() {
        if (undo.empty()) return;
        redo.push_back(text);
        text = undo.back();
        undo.pop_back();
    }
    void Redo() {
        if (redo.empty()) return;
        undo.push_back(text);
        text = redo.back();
        redo.pop_back();
    }
};

size_t Offset(const std::string& text, int line, int col) {
    size_t at = 0;
    for (int i = 0; i < line; ++i) at = text.find('\n', at) + 1;
    const size_t end = text.find('\n', at);
    return col < 0 ? (end == std::string::npos ? text.size() : end) : at + size_t(col);
}

void Apply(History& h, const Act& a) {
    switch (a.kind) {
        case Act::Type: {
            size_t at = a.line < 0 ? h.text.size() : Offset(h.text, a.line, a.col);
            if (a.enter) {
                std::string next = h.text;
                next.insert(at++, "\n");
                h.Set(std::move(next));
            }
            std::string next = h.text;
            next.insert(at, a.word);
            h.Set(std::move(next));
            break;
        }
        case Act::Undo:
            h.Undo();
            break;
        case Act::Redo:
            h.Redo();
            break;
        case Act::Escape:  // the box lets the keys go; the text stays as typed
        case Act::Click:
            break;
    }
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 's' ? ' ' : c;
    }
    return out;
}

// Where the texts differ, for the message.
std::string Around(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i > 20 ? i - 20 : 0;
    return "at byte " + std::to_string(i) + ": \"" + a.substr(from, 50) + "\" where \"" + b.substr(from, 50) +
           "\" was wanted";
}

// The Studio over the kitchen game, played by the script after the opening steps: F9 opens it
// over the title, "Lua source" shows the selected game.lua, a click below its text gives the box
// the keys. Nothing is saved: the edits stay in the draft. A small window, for frames a loaded
// machine draws quickly. Gives the probe lines.
struct StudioRun {
    std::vector<std::string> probes;
    std::string out;
    int code = -1;
};
StudioRun RunStudio(const std::string& steps) {
    StudioRun run;
    const std::string script = "wait 10;key F9;wait 6;click 169 38;wait 4;click 300 320;wait 3;probe;" + steps;
    const OwnDisplay display("1600x900x24");
    if (display.Name().empty()) {
        run.out = "Xvfb did not start";
        return run;
    }
    TempDir dir("studio-keys");
    ProcessOptions options;
    options.env["DISPLAY"] = display.Name();
    options.env["VORN_AUDIO"] = "null";
    options.env["LOCALAPPDATA"] = (dir / "data").string();
    options.workingDir = SourceDir();
    ChildProcess vorn({VORN_EXE, "--dev", "--studio", "--project", "Games/Tamsek", "--window-size", "640x360",
                       "--frames", "20000", "--no-crash-upload", "--game-arg", "test.input=" + script},
                      options);
    if (!WaitForLine(vorn, " ready: ", run.out)) return run;
    FocusWindowOf(display.Name(), vorn.Pid(), true);
    run.out += vorn.ReadToEnd(120000);
    run.code = vorn.Stop(9);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[probe] ", 0) == 0) run.probes.push_back(line.substr(8));
    return run;
}

std::string Tail(const std::string& out) { return out.substr(out.size() > 4000 ? out.size() - 4000 : 0); }

std::string TextOf(const std::string& probe) {
    const size_t at = probe.find(" text=");
    return at == std::string::npos ? "(no script shown: " + probe + ")" : Unescape(probe.substr(at + 6));
}

class StudioKeysE2E : public testing::TestWithParam<Row> {};

TEST_P(StudioKeysE2E, OneHistoryPerText) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const Row& row = GetParam();
    const std::string original = ReadBytes(SourceDir() / "Games/Tamsek/Scripts/game.lua");
    ASSERT_GT(original.size(), 200u);
    std::string steps;
    for (const Act& a : row.acts) steps += (steps.empty() ? "" : ";") + Steps(a);
    const StudioRun run = RunStudio(steps);
    ASSERT_EQ(run.probes.size(), row.acts.size() + 1)
        << "the run ended early (exit " << run.code << ")\n" << Tail(run.out);
    EXPECT_EQ(TextOf(run.probes[0]), original) << "the Studio did not open on game.lua as it is";
    History h{original, {}, {}};
    for (size_t i = 0; i < row.acts.size(); ++i) {
        Apply(h, row.acts[i]);
        const Act& a = row.acts[i];
        const std::string what = a.kind == Act::Type     ? "typing \"" + a.word + "\""
                                 : a.kind == Act::Escape ? std::string("Escape")
                                 : a.kind == Act::Click  ? std::string("a click into the box")
                                                         : "ctrl+" + a.keys;
        const std::string text = TextOf(run.probes[i + 1]);
        EXPECT_TRUE(text == h.text) << "step " << i + 1 << " (" << what << "): " << Around(text, h.text);
        const bool typing = run.probes[i + 1].find("+typing") != std::string::npos;
        EXPECT_EQ(typing, a.kind != Act::Escape) << "step " << i + 1 << " (" << what << "): the box "
                                                 << (typing ? "kept" : "lost") << " the keys";
    }
    EXPECT_EQ(ReadBytes(SourceDir() / "Games/Tamsek/Scripts/game.lua"), original) << "the draft was saved";
}

INSTANTIATE_TEST_SUITE_P(
    Chains, StudioKeysE2E,
    testing::Values(
        // A word at the very end of the script taken back and brought again, by each redo key.
        Row{"EndOfScript", {Typed(-1, 0, "x=1"), Back(), Forth(), Back(), Forth("shift+z"), Back(), Back()}},
        // At the start, the middle and the end of lines (a Return and a line after the last),
        // all taken back, and one more undo that does nothing.
        Row{"StartMiddleEnd",
            {Typed(1, 0, "aa"), Typed(3, 3, "bb"), Typed(2, -1, "cc=1", true), Back(), Back(), Back(), Back(), Back()}},
        // Back and forth in chains both ways, one more redo doing nothing.
        Row{"ChainsBothWays",
            {Typed(1, 0, "aa"), Typed(3, 3, "bb"), Back(), Back(), Forth(), Forth("shift+z"), Forth(), Back(),
             Forth("shift+z")}},
        // Typing after an undo drops the redo: Ctrl+Y then does nothing, and the chain back
        // and forth goes through the new word.
        Row{"TypeAfterUndo",
            {Typed(2, 3, "dd"), Typed(3, 2, "ee"), Back(), Typed(1, -1, "ff"), Forth(), Back(), Back(), Forth(),
             Forth("shift+z"), Forth()}},
        // Escape lets the box go and keeps what was typed; back in the box its keys go on.
        Row{"EscapeKeepsTheText",
            {Typed(2, 2, "gg"), Esc(), IntoBox(), Back(), Forth(), Typed(-1, 0, "hh"), Esc(), IntoBox(), Back()}}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.name; });


// "Exit editor" over an unsaved draft: its choice opens with the ring on "Keep editing" (though a
// click opened it), Return takes that, and the draft stays open and unsaved; a second Return, on
// no choice, does nothing more.
TEST(StudioUnsavedDraftE2E, OpensRingedOnKeepEditingAndReturnKeeps) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const std::string original = ReadBytes(SourceDir() / "Games/Tamsek/Scripts/game.lua");
    const StudioRun run = RunStudio(
        "type zz;wait 2;probe;click 321 12;wait 4;probe;hold Enter 1;wait 4;probe;hold Enter 1;wait 4;probe");
    ASSERT_EQ(run.probes.size(), 5u) << "the run ended early (exit " << run.code << ")\n" << Tail(run.out);
    const std::string draft = TextOf(run.probes[1]);
    EXPECT_NE(draft, original) << "the keys never reached the box";
    EXPECT_NE(run.probes[2].find("+unsaved ring=\"Keep editing\""), std::string::npos) << run.probes[2].substr(0, 120);
    for (size_t i = 3; i < 5; ++i) {
        const std::string shown = run.probes[i].substr(0, 120);
        EXPECT_EQ(run.probes[i].find("+unsaved"), std::string::npos) << "Return left the choice open: " << shown;
        EXPECT_NE(run.probes[i].find(" studio="), std::string::npos) << "Return left the Studio: " << shown;
        EXPECT_EQ(TextOf(run.probes[i]), draft) << "Return changed the draft";
    }
    EXPECT_EQ(ReadBytes(SourceDir() / "Games/Tamsek/Scripts/game.lua"), original) << "Return saved the draft";
}


// The Studio's other boxes: the file filter, the new script's path, the mod's name and an
// inspector value. In each, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z either do nothing or step through
// what was typed since the box took the keys (the box's own history of its own text), also once
// the program has replaced its text (the filter emptied by a behaviour chosen, the value put back
// by the Studio's Undo); Escape puts back the text the box took the keys with and lets it go.
std::string Chord(const std::string& keys) {
    std::string s = "hold Ctrl 14;wait 1;";
    if (keys == "shift+z") s += "hold Shift 12;";
    return s + "hold " + std::string(keys == "y" ? "Y" : "Z") + " 8;wait 12;probe";
}

// One field of a probe line ("name=value", value escaped as the text is).
std::string Field(const std::string& probe, const std::string& name) {
    const size_t at = probe.find(" " + name + "=");
    if (at == std::string::npos) return "(no " + name + ")";
    const size_t from = at + name.size() + 2;
    return Unescape(probe.substr(from, probe.find(' ', from) - from));
}

struct BoxRow {
    std::string name;
    std::string field;  // the probe's field, or "text" for the draft
    std::string steps;  // ";"-joined, each probe one check
    // For each probe after the opening one: the texts the field may show (one: exactly that).
    std::vector<std::vector<std::string>> may;
};
void PrintTo(const BoxRow& row, std::ostream* os) { *os << row.name; }

std::vector<std::string> Prefixes(const std::string& before, const std::string& word) {
    std::vector<std::string> all;
    for (size_t k = 0; k <= word.size(); ++k) all.push_back(before + word.substr(0, k));
    return all;
}

class StudioBoxesE2E : public testing::TestWithParam<BoxRow> {};

TEST_P(StudioBoxesE2E, UndoKeysKeepOneHistory) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const BoxRow& row = GetParam();
    const std::string original = ReadBytes(SourceDir() / "Games/Tamsek/Scripts/game.lua");
    const StudioRun run = RunStudio(row.steps);
    ASSERT_EQ(run.probes.size(), row.may.size() + 1)
        << "the run ended early (exit " << run.code << ")\n" << Tail(run.out);
    for (size_t i = 0; i < row.may.size(); ++i) {
        const std::string& probe = run.probes[i + 1];
        std::vector<std::string> may = row.may[i];
        for (std::string& m : may)
            if (m == "%ORIGINAL%") m = original;
        const std::string shown = row.field == "text" ? TextOf(probe) : Field(probe, row.field);
        if (may.size() == 1 && may[0] == "%CHANGED%") {
            EXPECT_NE(shown, original) << "probe " << i + 1 << ": the value typed changed nothing";
            continue;
        }
        EXPECT_NE(std::find(may.begin(), may.end(), shown), may.end())
            << "probe " << i + 1 << ": the " << row.field << " box shows a text it never held: "
            << (row.field == "text" ? Around(shown, may[0]) : "\"" + shown + "\"");
    }
    EXPECT_EQ(ReadBytes(SourceDir() / "Games/Tamsek/Scripts/game.lua"), original) << "the draft was saved";
}

// The 640 x 360 window's places: the filter, the behaviour list and its Credits, the new path,
// the mod name, the first inspector value (accel), the Studio's Undo, the status line.
const std::string kFilter = "click 52 50;wait 2;", kBehaviours = "click 52 66;wait 4;";
const std::string kCredits = "click 21 140;wait 4;";
const std::string kNewPath = "click 52 159;wait 2;", kModName = "click 52 326;wait 2;";
const std::string kValue = "click 527 50;wait 2;", kUndoButton = "click 18 193;wait 4;";
const std::string kAway = "click 300 348;wait 2;";
const std::string kEnd = "hold End 1;wait 1;", kEscape = "hold Escape 1;wait 2;probe";

INSTANTIATE_TEST_SUITE_P(
    Boxes, StudioBoxesE2E,
    testing::Values(
        BoxRow{"Filter", "filter",
               kFilter + "type cre;wait 2;probe;" + Chord("z") + ";" + Chord("y") + ";" + Chord("shift+z") + ";" +
                   kBehaviours + kCredits + "probe;" + kFilter + Chord("z") + ";" + Chord("y") + ";" + Chord("z") +
                   ";type ab;wait 2;probe;" + kEscape,
               {{"cre"}, Prefixes("", "cre"), Prefixes("", "cre"), Prefixes("", "cre"), {""}, {""}, {""}, {""},
                {"ab"}, {""}}},
        BoxRow{"NewScriptPath", "new",
               kNewPath + kEnd + "type x;wait 2;probe;" + Chord("z") + ";" + Chord("y") + ";" + Chord("shift+z") + ";" +
                   Chord("z") + ";" + kEscape,
               {{"events/my_event.luax"}, Prefixes("events/my_event.lua", "x"), Prefixes("events/my_event.lua", "x"),
                Prefixes("events/my_event.lua", "x"), Prefixes("events/my_event.lua", "x"), {"events/my_event.lua"}}},
        BoxRow{"ModName", "mod",
               kModName + kEnd + "type _2;wait 2;probe;" + Chord("z") + ";" + Chord("y") + ";" + kAway + kModName +
                   Chord("z") + ";" + Chord("y") + ";" + kEscape,
               {{"my_kitchen_2"}, Prefixes("my_kitchen", "_2"), Prefixes("my_kitchen", "_2"),
                Prefixes("my_kitchen", "_2"), Prefixes("my_kitchen", "_2"), {"my_kitchen_2"}}},
        // The value typed patches the draft; the Studio's Undo puts the draft back, and with it
        // the value the box is given: its keys then have nothing of their own to take back.
        BoxRow{"InspectorValue", "text",
               kValue + "type 31;wait 4;" + kAway + "probe;" + kUndoButton + "probe;" + kValue + Chord("z") + ";" +
                   Chord("y") + ";" + Chord("z") + ";" + kAway + "probe",
               {{"%CHANGED%"}, {"%ORIGINAL%"}, {"%ORIGINAL%"}, {"%ORIGINAL%"}, {"%ORIGINAL%"}, {"%ORIGINAL%"}}}),
    [](const testing::TestParamInfo<BoxRow>& info) { return info.param.name; });

}  // namespace
