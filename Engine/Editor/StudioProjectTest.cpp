/*
 * Checks the undo history of an edit buffer and the Studio functions that load, name, create and
 * compile a project's scripts, all without drawing a frame. The buffer tests hand Type whole texts
 * with made-up times, so runs and pauses do not depend on a real clock. The project tests write
 * real files below a temporary folder that stands in as the asset root. Failures are checked by
 * the message of the exception, since that is how these functions report them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Editor::EditBuffer;
using Editor::Studio;
namespace fs = std::filesystem;

namespace {

// Runs fn and returns the message it threw ("" when it threw nothing).
template <class F>
std::string ErrorOf(F&& fn) {
    // Only standard exceptions become a message, file system errors among them; anything else
    // escapes and fails the test.
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(EditBufferTest, UndoHistoryKeepsAHundredStepsAndIgnoresRepeats) {
    EditBuffer b;
    b.saved = b.text = "v0";
    b.SetText("v0");
    EXPECT_TRUE(b.undo.empty()) << "the same text again records nothing";
    // Each edit stores the text it replaces, so 101 edits store v0 to v100. That is one over the
    // limit of 100, and v0 is dropped from the front.
    for (int i = 1; i <= 101; ++i) b.SetText("v" + std::to_string(i));
    ASSERT_EQ(b.undo.size(), 100u);
    EXPECT_EQ(b.undo.front(), "v1") << "the 101st edit dropped the oldest";
    // A hundred steps back from v101 end at v1; v0 can no longer be reached.
    for (int i = 0; i < 100; ++i) b.Undo();
    EXPECT_EQ(b.text, "v1");
    b.Undo();
    EXPECT_EQ(b.text, "v1") << "nothing left to undo";
    EXPECT_EQ(b.redo.size(), 100u);
    b.Redo();
    EXPECT_EQ(b.text, "v2");
    b.SetText("fresh");
    EXPECT_TRUE(b.redo.empty()) << "an edit empties redo";
}

TEST(EditBufferTest, UndoToTheSavedTextIsCleanUnlessNew) {
    EditBuffer b;
    b.saved = b.text = "return 1";
    b.SetText("return 2");
    EXPECT_TRUE(b.HasUnsavedChanges());
    b.Undo();
    EXPECT_FALSE(b.HasUnsavedChanges());
    // The text equals the saved one here, so the flag alone makes the buffer count as unsaved.
    b.isNew = true;
    EXPECT_TRUE(b.HasUnsavedChanges());
}

// Typing as the source box reports it: each entry is one frame's change at a time. The undo
// steps are what Undo takes back, newest first.
TEST(EditBufferTest, TypingUndoesByRunsAsTextEditorsDo) {
    struct Edit {
        size_t at;          // where the change goes
        size_t erase;       // bytes taken out there
        std::string put;    // then put in
        double time;
        // A paste is reported with 0 typed bytes, so Type cannot take it for keystrokes, however
        // short it is.
        bool pasted = false;  // from the clipboard, not the keyboard
    };
    struct Case {
        const char* what;
        std::string start;
        std::vector<Edit> edits;
        std::vector<std::string> steps;  // the text after each Undo
    };
    // Splits a word into frames of perFrame bytes, 0.05 seconds apart, which is close enough for a
    // run to go on. It counts bytes, not letters, so a two-byte letter needs perFrame 2 to arrive
    // whole.
    auto letters = [](size_t at, const std::string& word, double t, int perFrame = 1) {
        std::vector<Edit> edits;
        for (size_t i = 0; i < word.size(); i += perFrame) {
            edits.push_back({at + i, 0, word.substr(i, perFrame), t});
            t += 0.05;
        }
        return edits;
    };
    auto join = [](std::vector<std::vector<Edit>> parts) {
        std::vector<Edit> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The first five cases type the same text with different numbers of bytes a frame and must
    // give the same steps. With twelve in one frame, "hello world\n" is cut where a space meets
    // the w: "hello " is one change, "world\n" the next. The w follows white space and so opens a
    // new step, and the newline closes the run, which leaves x a step of its own. Undo then shows
    // "hello world\n", "hello " and the empty start.
    const std::vector<Case> cases = {
        {"thirteen letters, two a frame: a word, a word and its newline, a letter", "",
         letters(0, "hello world\nx", 0, 2), {"hello world\n", "hello ", ""}},
        {"the same one a frame", "", letters(0, "hello world\nx", 0), {"hello world\n", "hello ", ""}},
        {"four a frame, across the words", "", letters(0, "hello world\nx", 0, 4), {"hello world\n", "hello ", ""}},
        {"five a frame, across the newline", "", letters(0, "hello world\nx", 0, 5), {"hello world\n", "hello ", ""}},
        {"a slow frame's dozen letters", "", letters(0, "hello world\nx", 0, 12), {"hello world\n", "hello ", ""}},
        {"a pause ends the run", "-", join({letters(0, "abc", 0), letters(3, "def", 5)}), {"abc-", "-"}},
        {"repeated letters in the middle", "a|a", letters(1, "aaaa", 0), {"a|a"}},
        {"typing elsewhere starts a step", "0123",
         join({letters(2, "xy", 0), letters(0, "z", 0.2)}), {"01xy23", "0123"}},
        {"a paste is its own step", "",
         join({letters(0, "ab", 0), {{2, 0, "pasted text", 0.1, true}}, letters(13, "c", 0.2)}), {"abpasted text", "ab", ""}},
        {"backspaces join, typing after them does not", "word",
         join({{{3, 1, "", 0}, {2, 1, "", 0.05}, {1, 1, "", 0.1}}, letters(1, "ish", 0.15)}), {"w", "word"}},
        {"Delete at one place joins", "abcdef", {{2, 1, "", 0}, {2, 1, "", 0.05}, {2, 1, "", 0.1}}, {"abcdef"}},
        {"a replaced selection is its own step", "one two", join({letters(7, "!", 0), {{0, 3, "1", 0.05}}}),
         {"one two!", "one two"}},
        {"two-byte letters", "", letters(0, "\xC3\xA9t\xC3\xA9", 0, 2), {""}},
    };
    // In the backspace case the first erase leaves the caret at 3, and the next two take the bytes
    // at 2 and 1, each just before the caret, so all three join. The letter after them finds an
    // erasing run and starts a new step, hence "w" and then "word". With Delete the caret stays at
    // 2 and the erased place equals it each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditBuffer b;
        b.saved = b.text = c.start;
        for (const Edit& e : c.edits) {
            std::string next = b.text;
            ASSERT_LE(e.at + e.erase, next.size());
            // Erase and put together replace a selection. "one two!" turning into "1 two!" shares
            // no prefix and a suffix of 5 bytes, so the place would have to lie between 1 and 0.
            // No single span fits, and the change becomes a step of its own.
            next.replace(e.at, e.erase, e.put);
            b.Type(next, e.time, e.pasted ? 0 : e.put.size());
        }
        const std::string typed = b.text;
        std::vector<std::string> steps;
        // Undoing until the history is empty lists the steps, newest first; a missing or an extra
        // one changes the length.
        while (!b.undo.empty()) {
            b.Undo();
            steps.push_back(b.text);
        }
        EXPECT_EQ(steps, c.steps) << "typed: " << typed;
        // One Redo for each Undo must give back the full text, including the runs that joined
        // several frames.
        for (size_t i = 0; i < steps.size(); ++i) b.Redo();
        EXPECT_EQ(b.text, typed) << "redo brings every run back";
    }
    // An edit that is not typing (an inspector patch, say) ends the run.
    EditBuffer b;
    b.Type("ab", 0);
    b.SetText("ab--");
    // SetText has closed the run, so this letter is stored as a separate step although it comes
    // only 0.05 seconds later.
    b.Type("ab--c", 0.05);
    b.Undo();
    EXPECT_EQ(b.text, "ab--");
    b.Undo();
    EXPECT_EQ(b.text, "ab");
}

// The asset root and the list of mounted packages are global, so each test saves or clears them
// and puts them back; otherwise one test's folder would leak into the next.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot = Package::AssetRoot;
        Package::AssetRoot = dir.Path();
        // Cleared on the way in as well, so a mount left by other tests cannot add scripts to
        // these projects.
        Package::Mounted().clear();
    }
    void TearDown() override {
        Package::Mounted().clear();
        Package::AssetRoot = savedRoot;
    }
    void Write(const std::string& rel, const std::string& text) { Testing::WriteBytes(dir / rel, text); }

    Testing::TempDir dir{"vorn-studio"};
    fs::path savedRoot;
    Editor::Project project;
};

TEST_F(ProjectTest, LoadsEveryScriptInKeyOrderAndSelectsTheFirst) {
    Write("Proj/scene.lua", "return {}");
    Write("Proj/events/a.lua", "return 1");
    Write("Proj/notes.txt", "not a script");
    // The first byte is 27, by which LoadProject recognises a compiled chunk and skips it.
    Write("Proj/compiled.lua", std::string("\x1bLJ\x02", 4) + "bytes");
    Studio::LoadProject(project, "Proj");  // relative: below the asset root
    // Both sides are resolved, because the temporary folder itself may be reached through a link.
    EXPECT_EQ(project.root, fs::weakly_canonical(dir / "Proj"));
    std::vector<std::string> keys;
    for (const auto& [key, buffer] : project.buffers) {
        keys.push_back(key);
        EXPECT_EQ(buffer.path, key);
        EXPECT_EQ(buffer.text, buffer.saved);
        EXPECT_FALSE(buffer.isNew);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"events/a.lua", "scene.lua"})) << "bytecode gives no buffer";
    // Selection follows key order, not the order of writing: "events/a.lua" sorts before
    // "scene.lua".
    EXPECT_EQ(project.selected, "events/a.lua");
    ASSERT_NE(Studio::CurrentBuffer(project), nullptr);
    EXPECT_FALSE(Studio::HasUnsavedChanges(project));

    // Planted so that the empty error below proves the second load cleared it.
    project.error = "old";
    Studio::LoadProject(project, dir / "Proj/events");  // absolute: as given; replaces everything
    EXPECT_EQ(project.buffers.size(), 1u);
    EXPECT_EQ(project.error, "");
}

TEST_F(ProjectTest, BytecodeOnlyFolderLoadsEmpty) {
    Write("Only/a.lua", std::string("\x1bLJ", 3));
    Studio::LoadProject(project, dir / "Only");
    // A load that finds nothing editable is no error: the selection stays empty and CurrentBuffer
    // gives null.
    EXPECT_TRUE(project.buffers.empty());
    EXPECT_EQ(project.selected, "");
    EXPECT_EQ(Studio::CurrentBuffer(project), nullptr);
}

TEST_F(ProjectTest, ScriptOnDiskAndInAMountedPackageGivesOneBuffer) {
    Write("Games/G/Scripts/rules.lua", "return 'disk'");
    Testing::FakePackage pkg;
    // rules.lua exists on disk and in the package, shifts/day.lua only in the package.
    pkg.entries = {{"rules.lua", "return 'package'"}, {"shifts/day.lua", "return 'day'"}};
    Write("Games/G/Scripts.vorn", Testing::BuildPackage(pkg));
    // Must come before the load, which lists the scripts of mounted packages together with those
    // on disk.
    Package::MountFolder(dir / "Games/G", {});
    ASSERT_FALSE(Package::Mounted().empty());
    Studio::LoadProject(project, "Games/G/Scripts");
    // Two keys for three sources, as a key met twice is taken once. Which text of rules.lua is
    // kept is not checked here.
    ASSERT_EQ(project.buffers.size(), 2u);
    EXPECT_EQ(project.buffers.count("rules.lua"), 1u);
    EXPECT_EQ(project.buffers.at("shifts/day.lua").text, "return 'day'");
}

TEST_F(ProjectTest, NewScriptNormalisesTheKeyAndKeepsPathsInside) {
    Write("x/Proj/scene.lua", "return {}");
    Write("x/proj/a.lua", "return 'sibling'");  // differs from the project folder only in case
    Studio::LoadProject(project, dir / "x/Proj");

    // Backslashes become slashes and ASCII capitals small letters before the path is checked, so
    // ".LUA" passes a test that accepts only ".lua".
    Studio::NewScript(project, "Events\\My.LUA", "return {}");
    EXPECT_EQ(project.selected, "events/my.lua");
    const EditBuffer& b = project.buffers.at("events/my.lua");
    EXPECT_TRUE(b.isNew);
    EXPECT_EQ(b.saved, "");
    EXPECT_TRUE(b.undo.empty()) << "the initial text is no undo step";
    EXPECT_TRUE(Studio::HasUnsavedChanges(project));

    struct Case {
        const char* path;
        const char* message;
    };
    // The first three resolve to places outside x/Proj; "sub/../../proj/b.lua", for one, ends in
    // x/proj, which is another folder here. The next four carry a root or drive in some form, and
    // "notes.txt" has the wrong extension. The last two reach scene.lua, one by lowering its case
    // and one by resolving the "..".
    const Case cases[] = {
        {"../outside.lua", "Script path leaves the project"},
        {"../proj/a.lua", "Script path leaves the project"},
        {"sub/../../proj/b.lua", "Script path leaves the project"},
        {"/tmp/abs.lua", "Use a relative .lua path inside this project"},
        {"C:/x.lua", "Use a relative .lua path inside this project"},
        {"c:x.lua", "Use a relative .lua path inside this project"},
        {"\\\\share\\x.lua", "Use a relative .lua path inside this project"},
        {"notes.txt", "Use a relative .lua path inside this project"},
        {"SCENE.lua", "That script already exists"},
        {"events/../scene.lua", "That script already exists"},
    };
    const size_t before = project.buffers.size();
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { Studio::NewScript(project, c.path, ""); }), c.message) << c.path;
    EXPECT_EQ(project.buffers.size(), before) << "no failure adds a buffer";

    // This resolves to a.lua in the project, where no buffer has that name. Duplicates are found
    // by the resolved path, but the key keeps the text as typed.
    Studio::NewScript(project, "events/../a.lua", "return 1");
    EXPECT_EQ(project.buffers.count("events/../a.lua"), 1u) << "the typed form stays the key";
}

TEST_F(ProjectTest, ScriptPathFollowsLinksOutOfTheProject) {
    Write("P/scene.lua", "return {}");
    Write("Elsewhere/x.lua", "return {}");
    // The path reads as inside the project, but resolving the link leads to the folder next to it,
    // so comparing the unresolved text would miss it.
    fs::create_directory_symlink(dir / "Elsewhere", dir / "P/link");
    EXPECT_EQ(ErrorOf([&] { Studio::ScriptPath(dir / "P", "link/x.lua"); }), "Script path leaves the project");
    // The file need not exist: the existing part of the path is resolved and the rest is appended.
    EXPECT_EQ(Studio::ScriptPath(dir / "P", "events/new.lua"), fs::weakly_canonical(dir / "P/events/new.lua"));
}

TEST_F(ProjectTest, DraftOverridesMapTheComparisonFormToEveryDraft) {
    Write("P/Scene.lua", "return 1");
    Write("P/other.lua", "return 2");
    Studio::LoadProject(project, dir / "P");
    // Loading keeps the case of names on disk, unlike NewScript, so the key has its capital.
    project.buffers.at("Scene.lua").SetText("return 3");
    const Scripts::ScriptOverrides overrides = Studio::DraftOverrides(project);
    // The unchanged script is included too, so the map holds the whole draft rather than just the
    // edits.
    ASSERT_EQ(overrides.size(), 2u);
    EXPECT_EQ(overrides.at(Scripts::CanonicalText(dir / "P/Scene.lua")), "return 3");
    // Hands over a pointer to a local map, so it has to be reset before the test ends. An ASSERT
    // that failed in between would return with the pointer still set.
    Scripts::SetScriptOverrides(&overrides);
    EXPECT_EQ(Scripts::ReadScript(dir / "P/Scene.lua"), "return 3");
    EXPECT_EQ(Scripts::ReadScript(dir / "P/other.lua"), "return 2");
    Scripts::SetScriptOverrides(nullptr);
}

TEST_F(ProjectTest, CheckSyntaxNamesTheFirstBrokenScript) {
    Write("P/bad.lua", "return { broken");
    Write("P/good.lua", "return {}");
    Studio::LoadProject(project, dir / "P");
    const std::string message = ErrorOf([&] { Studio::CheckSyntax(project); });
    // rfind with position 0 tests for a prefix. The chunk is named "@" plus the key, which makes
    // Lua begin its message with the file and line. bad.lua sorts first, and the check stops at
    // the first failure.
    EXPECT_EQ(message.rfind("bad.lua:1:", 0), 0u) << message;
    EXPECT_EQ(project.buffers.at("good.lua").text, "return {}");
    project.buffers.at("bad.lua").SetText("return {}");
    EXPECT_EQ(ErrorOf([&] { Studio::CheckSyntax(project); }), "");
    // Compiling runs nothing, and a draft of bytecode is refused as text.
    project.buffers.at("good.lua").SetText("error('ran')");
    EXPECT_EQ(ErrorOf([&] { Studio::CheckSyntax(project); }), "");
    // The chunk is loaded in text-only mode, so compiled bytes are refused even though SetText
    // accepts them.
    project.buffers.at("good.lua").SetText(std::string("\x1bLJ\x02", 4));
    EXPECT_NE(ErrorOf([&] { Studio::CheckSyntax(project); }), "");
}

}  // namespace
