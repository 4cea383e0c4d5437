// Loading, reloading and the values and level files the script tables are built with.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Engine/Assets/PackageTestSupport.h"
#include "Engine/Assets/Sha256.h"
#include "Engine/Platform/Util.h"
#include "Games/Ferrant/Session/FerrantTestSupport.h"

using namespace Ferrant;
using Ferrant::Testing::FerrantTest;
namespace fs = std::filesystem;

namespace {

// The smallest source that loads: a table with the three hooks the loader asks for. The global
// mark shows whether the Lua state that ran this text is still the one in use.
const char* kGood = "mark = 'old'\nreturn { frame = function() end, draw = function() end, ui = function() end }\n";

}  // namespace

// Each case breaks main.lua under a running session, checks that the old Lua state goes on, then
// repairs the file and reloads. Only loads that succeed are counted: after three cases
// ReloadScripts has run six times, but loadCount is 1 + 3 = 4.
TEST_F(FerrantTest, EveryLoadErrorKeepsTheRunningScripts) {
    struct Case {
        const char* what;
        std::string main;
        std::string error;
    };
    const Case cases[] = {
        {"no table", "return 5", "main.lua: expected the file to return the game's table"},
        {"no ui", "return { frame = function() end, draw = function() end }",
         "main.lua: the table it returns needs frame, draw and ui"},
        {"syntax", "return {", "main.lua:1: unexpected symbol near '<eof>'"},
        {"budget", "while true do end", "Lua instruction budget exceeded"},
        {"bytecode", "\x1bLJ\x02 not really", "main.lua: cannot load bytecode; ship the sources"},
        {"raises", "error('nope')", "main.lua:1: nope"},
    };
    Script("main.lua", kGood);
    Session& s = Start();
    // Set after Start, so the first load still ran with the session's own budget. Of the cases,
    // the endless loop is the one that needs a limit to come back at all.
    s.loadBudget = 2000000;  // a runaway load fails fast in a test
    ASSERT_EQ(Eval("return tostring(host.loads)"), "1");
    int reloads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script("main.lua", c.main);
        s.ReloadScripts();
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the prefix that names the scripts folder.
        EXPECT_EQ(s.scriptError.rfind("Ferrant's scripts (" + Vorn::Package::AssetPath(dir / "Scripts").generic_string() +
                                          "): ",
                                      0),
                  0u)
            << s.scriptError;
        EXPECT_NE(s.scriptError.find(c.error), std::string::npos) << s.scriptError;
        EXPECT_EQ(s.scriptError.find("stack traceback"), std::string::npos);
        ASSERT_TRUE(s.crashReport.has_value());
        // No broken source sets mark, so a state swapped in by a failed load would give nil here
        // instead of 'old'.
        EXPECT_EQ(Eval("return mark"), "old") << "the old scripts keep running";
        EXPECT_EQ(s.loadCount, 1 + reloads);
        // The repair has to clear both scriptError and crashReport before the next round.
        // Otherwise the next case could pass on an error left over from this one.
        Script("main.lua", kGood);
        s.ReloadScripts();
        ++reloads;
        EXPECT_TRUE(s.scriptError.empty());
        EXPECT_FALSE(s.crashReport.has_value());
        EXPECT_EQ(Eval("return tostring(host.loads)"), std::to_string(1 + reloads));
    }

    // With no earlier scripts to fall back on, the same error that a reload only records must
    // leave Start as an exception.
    Script("main.lua", "return 5");
    try {
        Start();
        // FAIL records the failure and returns from the test, so the handler below deals only with
        // what Start throws.
        FAIL() << "a first load that fails must fail the start";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Ferrant's scripts ("), std::string::npos);
    }
}

// A new session is started for each VERSION.txt. White space at the end is cut and inner spaces
// stay, so "2.0-beta 3\n" reads "2.0-beta 3"; a file that is missing, empty or only white space
// gives 0.1.0.
TEST_F(FerrantTest, HostValuesAreFixedAtBindTime) {
    struct Case {
        std::optional<std::string> version;
        std::string expected;
    };
    const Case cases[] = {{"1.2.3\r\n ", "1.2.3"}, {"", "0.1.0"}, {"\n\r \t", "0.1.0"}, {std::nullopt, "0.1.0"},
                          {"2.0-beta 3\n", "2.0-beta 3"}};
    Script("main.lua", kGood);
    for (const Case& c : cases) {
        // The case without a version writes no file, so the one from the case before must go first
        // or its text would be read again. Removing a file that isn't there is no error.
        fs::remove(dir / "VERSION.txt");
        if (c.version) Vorn::Testing::WriteBytes(dir / "VERSION.txt", *c.version);
        Start();
        EXPECT_EQ(Eval("return host.game_version"), c.expected);
    }
    // From here on the checks use the session of the last case; nothing in them depends on the
    // version file.
    EXPECT_EQ(Eval("return host.version"), "0.5.0");
    EXPECT_EQ(Eval("return host.platform .. ' ' .. host.os"), "linux linux");
    EXPECT_EQ(Eval("return tostring(host.live) .. tostring(host.demo)"), "truefalse");
    EXPECT_EQ(Eval("return tostring(host.can_fullscreen()) .. tostring(host.can_quit())"), "truetrue");
    // Checked before the call as well, so it is host.quit that sets the flag. The call only asks
    // to quit: the session is still there to be looked at afterwards.
    EXPECT_FALSE(session->quitRequested);
    Eval("host.quit()");
    EXPECT_TRUE(session->quitRequested);
    EXPECT_EQ(Eval("return type(host.read_level) .. type(host.write_level) .. type(host.fetch)"),
              "functionfunctionfunction");
    EXPECT_EQ(Eval("return type(pix) .. type(g3) .. type(snd) .. type(net) .. tostring(g3.target_tex)"),
              "tabletabletabletabletrue");
    EXPECT_EQ(Eval("return tostring(pcall) .. tostring(xpcall) .. tostring(os)"), "nilnilnil")
        << "a protected call in a script would swallow the budget error";
}

// A verified script package makes a release: no editor entries, no live flag, options erased.
TEST_F(FerrantTest, ContentPackageTurnsTheEditorOff) {
    // The built-in print serves as all three hooks, since the test needs only a table that loads.
    // The mere presence of demo.lua in the package is what the demo check below looks for.
    const std::string bytes = Vorn::Testing::BuildPackage(
        {{{"demo.lua", "return {}"}, {"main.lua", "return { frame = print, draw = print, ui = print }"}}});
    Vorn::Testing::WriteBytes(dir / "Scripts.vorn", bytes);
    // The mount is keyed by the scripts folder as an absolute, normalised path with forward
    // slashes and a closing slash. It goes in with the SHA-256 of exactly the bytes written above,
    // so a change to the package contents needs no change here.
    const std::string prefix = (fs::absolute(dir.Path()).lexically_normal() / "Scripts").generic_string() + "/";
    Vorn::Package::MountFolder(dir.Path(), {prefix, Vorn::Util::Sha256::Hex(bytes)});
    // Stops the test when nothing is mounted, because every check below would then be about a
    // session without its package.
    ASSERT_EQ(Vorn::Package::Mounted().size(), 1u);
    // The options are picked to pull against the package: demo says 0 while demo.lua is present,
    // and who and edit must be erased. The start option is an ordinary one and has to come
    // through.
    Session& s = Start({{"ferrant.demo", "0"}, {"ferrant.who", "x"}, {"ferrant.edit", "1"}, {"ferrant.start", "route"}});
    EXPECT_FALSE(s.editor);
    EXPECT_TRUE(s.demo) << "the package's demo.lua decides, not the option";
    // The type of an absent entry is "nil", so this shows that the two level functions are left
    // out of the table, not merely made to fail.
    EXPECT_EQ(Eval("return tostring(host.live) .. type(host.read_level) .. type(host.write_level)"), "falsenilnil");
    EXPECT_EQ(Eval("return tostring(host.arg('ferrant.who')) .. tostring(host.arg('ferrant.edit'))"), "nilnil");
    EXPECT_EQ(Eval("return host.arg('ferrant.start')"), "route");
    EXPECT_EQ(s.ReadyText(), "Ferrant on Vorn 0.5.0, verified LuaJIT package");
}

// Each row is a set of options and the state it must give. The glyph budget is 2 by default and 0
// when ferrant.shots is given, but a budget given outright wins over both, as 3.5 does. Negative
// numbers end at 0, and "yes" does not turn the demo on where "1" does.
TEST_F(FerrantTest, OptionsAtConstruction) {
    Script("main.lua", kGood);
    struct Case {
        std::map<std::string, std::string> args;
        double glyphBudget, hitch;
        bool demo;
    };
    const Case cases[] = {
        {{}, 2.0, 0, false},
        {{{"ferrant.glyph_budget", "0"}}, 0, 0, false},
        {{{"ferrant.shots", "x"}}, 0, 0, false},
        {{{"ferrant.shots", "x"}, {"ferrant.glyph_budget", "3.5"}}, 3.5, 0, false},
        {{{"ferrant.glyph_budget", "-4"}, {"ferrant.hitch", "-5"}}, 0, 0, false},
        {{{"ferrant.hitch", "12.5"}, {"ferrant.demo", "1"}}, 2.0, 12.5, true},
        {{{"ferrant.demo", "yes"}}, 2.0, 0, false},
    };
    for (const Case& c : cases) {
        Session& s = Start(c.args);
        // Exact comparison is fine for these doubles: 2, 3.5 and 12.5 have exact binary forms.
        EXPECT_EQ(s.canvas.glyphBudgetMs, c.glyphBudget);
        EXPECT_EQ(s.hitchMs, c.hitch);
        EXPECT_EQ(s.demo, c.demo);
        // The size is capped at 4096 and by what the canvas allows: a maximum of 2048 would give
        // 2048, and one of 16384 gives 4096.
        EXPECT_EQ(s.canvas.atlasSize, std::min(s.canvas.atlasMaxSize, 4096)) << "the atlas starts at its largest";
        EXPECT_EQ(s.settings.volume, 0.8f);
    }
    // Loose scripts are reported by their number, where a mounted package is reported as verified.
    // The word stays "scripts" even for one.
    EXPECT_EQ(session->ReadyText(), "Ferrant on Vorn 0.5.0, 1 scripts");
    EXPECT_EQ(session->savePath, dir / "save.txt");
}

// An absolute data folder gets save.txt inside it. A bare name or an empty one falls back to the
// working folder, where the file name itself has to tell the game from the demo so that neither
// overwrites the other's save.
TEST(FerrantSavePath, DataFolderOrWorkingFolder) {
    EXPECT_EQ(SavePathFor("/home/u/.local/share/FERRANT", false), fs::path("/home/u/.local/share/FERRANT/save.txt"));
    EXPECT_EQ(SavePathFor("FERRANT", false), fs::current_path() / "ferrant-save.txt");
    EXPECT_EQ(SavePathFor("FERRANT_DEMO", true), fs::current_path() / "ferrant-demo-save.txt");
    EXPECT_EQ(SavePathFor("", false), fs::current_path() / "ferrant-save.txt");
}

// A level name is a dotted path that begins with "chapters." or "levels.". Each dot becomes a
// folder step, so levels.docks.night is Scripts/levels/docks/night.lua.
TEST_F(FerrantTest, LevelPathsStayUnderScripts) {
    Script("main.lua", kGood);
    Session& s = Start();
    const fs::path scripts = dir / "Scripts";
    struct Case {
        std::string name;
        std::optional<fs::path> path;
    };
    // The refused names cover an empty part at the end or in the middle, a slash, bytes outside
    // ASCII, another first word, a capital in the first word, and too great a length.
    const Case cases[] = {
        {"chapters.one", scripts / "chapters/one.lua"},
        {"levels.docks.night", scripts / "levels/docks/night.lua"},
        {"levels.a-b_c", scripts / "levels/a-b_c.lua"},
        {"levels.", std::nullopt},
        {"levels..x", std::nullopt},
        {"levels.x.", std::nullopt},
        {"levels./x", std::nullopt},
        {"levels.\xC3\xA9", std::nullopt},
        {"main", std::nullopt},
        {"Levels.a", std::nullopt},
        {"levels." + std::string(57, 'x'), std::nullopt},  // 64 bytes
        {"levels." + std::string(90, 'x'), std::nullopt},
    };
    // None of these level files exists, so an accepted name gives a path whether or not there is a
    // file to open; a new level could not be written otherwise.
    for (const Case& c : cases) EXPECT_EQ(s.LevelPath(c.name), c.path) << c.name;
    // The prefix "levels." takes 7 bytes, and 7 + 56 = 63 is the longest name that passes. One
    // more x makes the 64 bytes refused in the table.
    EXPECT_TRUE(s.LevelPath("levels." + std::string(56, 'x')).has_value()) << "63 bytes";
}

TEST_F(FerrantTest, EditorWritesDoNotReloadButOutsideEditsDo) {
    Script("levels/harbour.lua", "return { title = 'Harbour' }\n");
    // The require line is what brings the level file into the watched set, next to main.lua.
    Script("main.lua", std::string("local level = require('levels.harbour')\n") + kGood);
    Session& s = Start();
    ASSERT_EQ(s.watched.size(), 2u);
    EXPECT_EQ(Eval("return host.read_level('levels.harbour')"), "return { title = 'Harbour' }\n");
    // A level that doesn't exist and an argument that isn't a string both come back as nil, so a
    // script can test the result without a protected call, which it doesn't have.
    EXPECT_EQ(Eval("return tostring(host.read_level('levels.nowhere')) .. tostring(host.read_level(42))"), "nilnil");
    EXPECT_EQ(Eval("return tostring(host.write_level('levels.harbour', 'return { title = \"Pier\" }'))"), "true");
    EXPECT_EQ(Eval("return tostring(host.write_level('../main', 'x'))"), "false");
    EXPECT_EQ(Vorn::Testing::ReadBytes(dir / "Scripts/levels/harbour.lua"), "return { title = \"Pier\" }");
    // No temporary file may stay beside the level after a write that succeeded.
    EXPECT_FALSE(fs::exists(dir / "Scripts/levels/harbour.lua.tmp"));
    EXPECT_EQ(Eval("return tostring(host.write_level('levels.new.one', 'return 1'))"), "true");
    EXPECT_TRUE(fs::exists(dir / "Scripts/levels/new/one.lua")) << "its folders are made";

    const Vorn::Input::PlayerInput input;
    // Twenty steps of 0.05 s make one second, time enough for both watched files to be looked at
    // more than once, so a write mistaken for an outside change would have shown by now.
    for (int i = 0; i < 20; ++i) s.Update(0.05f, input, false);
    EXPECT_EQ(s.loadCount, 1) << "the editor's own write is no change";

    // This goes straight to the disk, past host.write_level, so the session has no record of it
    // and must find it by looking.
    Script("levels/harbour.lua", "return { title = 'Changed outside' }\n");
    testing::internal::CaptureStdout();
    double waited = 0;
    // Stops at the first reload, or after about half a second when none comes, so a missed change
    // fails the test instead of hanging it.
    while (s.loadCount == 1 && waited < 0.5) {
        s.Update(0.05f, input, false);
        waited += 0.05;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.loadCount, 2) << "an outside edit reloads within half a second";
    // The count is of watched files: levels/new/one.lua was written above, but no script requires
    // it, so it stays at 2.
    EXPECT_NE(out.find("FERRANT scripts reloaded (2 files)"), std::string::npos) << out;
}

// A linked folder or file inside the scripts must not carry the level editor out of them.
TEST_F(FerrantTest, LevelCallsRefuseLinksThatLeadOut) {
    Script("main.lua", kGood);
    Session& s = Start();
    // The folder lies beside the test's own and takes its name from it, so runs with different
    // folders don't share it. Being outside dir, it is removed by hand at the end.
    const fs::path outside = dir.Path().parent_path() / (dir.Path().filename().string() + "-outside");
    Vorn::Testing::WriteBytes(outside / "secret.lua", "secret");
    Vorn::Testing::WriteBytes(outside / "victim.lua", "victim");
    fs::create_directories(dir / "Scripts/levels");
    // Both kinds of link are covered: here the level folder itself is one, and below a single file
    // within a real folder is. The names used are well formed, so only following the path can show
    // where they lead.
    fs::create_directory_symlink(outside, dir / "Scripts/chapters");
    fs::create_symlink(outside / "victim.lua", dir / "Scripts/levels/linked.lua");
    const std::string leaves = "Script path leaves the game folder: ";
    EXPECT_EQ(Eval("local t, why = host.read_level('chapters.secret') return tostring(t) .. '|' .. why"),
              "nil|" + leaves + "chapters/secret.lua");
    EXPECT_EQ(Eval("local ok, why = host.write_level('chapters.secret', 'x') return tostring(ok) .. '|' .. why"),
              "false|" + leaves + "chapters/secret.lua");
    // There is no fresh.lua yet, so the refusal has to come from the folder that the file would be
    // made in.
    EXPECT_EQ(Eval("local ok, why = host.write_level('chapters.fresh', 'x') return tostring(ok) .. '|' .. why"),
              "false|" + leaves + "chapters/fresh.lua");
    EXPECT_EQ(Eval("local t, why = host.read_level('levels.linked') return tostring(t) .. '|' .. why"),
              "nil|" + leaves + "levels/linked.lua");
    EXPECT_EQ(Eval("local ok, why = host.write_level('levels.linked', 'x') return tostring(ok) .. '|' .. why"),
              "false|" + leaves + "levels/linked.lua");
    // A malformed name is answered differently from one that leads out, because it is turned down
    // before it stands for any path.
    EXPECT_EQ(Eval("local ok, why = host.write_level('../main', 'x') return tostring(ok) .. '|' .. why"),
              "false|not a level name: ../main");
    EXPECT_EQ(Vorn::Testing::ReadBytes(outside / "victim.lua"), "victim");
    EXPECT_FALSE(fs::exists(outside / "fresh.lua"));
    // A write that moved a new file over the link would leave the victim whole but destroy the
    // link, so the link is checked as well.
    EXPECT_TRUE(fs::is_symlink(dir / "Scripts/levels/linked.lua"));
    // The name alone would pass here; it is the link on the disk that makes LevelPath give
    // nothing.
    EXPECT_FALSE(s.LevelPath("chapters.secret").has_value());
    fs::remove_all(outside);
}

// With ten scripts each is looked at once in every half second: one file every 0.05 s.
TEST_F(FerrantTest, HotReloadLooksAtOneFileAtATime) {
    std::string main;
    for (int i = 1; i <= 9; ++i) {
        Script("m" + std::to_string(i) + ".lua", "return " + std::to_string(i));
        main += "require('m" + std::to_string(i) + "')\n";
    }
    // Nine required files and main.lua make the ten watched scripts, and half a second shared
    // among ten gives the 0.05 s step.
    Script("main.lua", main + kGood);
    Session& s = Start();
    ASSERT_EQ(s.watched.size(), 10u);
    const Vorn::Input::PlayerInput input;
    s.Update(0.05f, input, false);
    EXPECT_EQ(s.reloadIndex, 1);
    // Only 0.03 s has passed since the last look, short of the 0.05 s that a step takes.
    s.Update(0.03f, input, false);
    EXPECT_EQ(s.reloadIndex, 1) << "not yet";
    // Now 0.03 + 0.025 = 0.055 s have gathered, which passes the step with some room for rounding.
    s.Update(0.025f, input, false);
    EXPECT_EQ(s.reloadIndex, 2);
}

// The ui hook gives each quarter of a 64 by 64 target its own shape, so one pixel read from each
// quarter tells how that colour and alpha were taken.
TEST_F(FerrantTest, UiShapesFollowTheColourRuleAndOnlyDrawInTheUiHook) {
    Script("main.lua", R"(
      return {
        frame = function() end,
        draw = function() ui.rect(0, 0, 64, 64, 0x00ff00) end,  -- outside the ui hook: nothing
        ui = function()
          ui.rect(0, 0, 32, 32, -5)
          ui.rect(32, 0, 32, 32, 0x1000000, 3)
          ui.rrect(0, 32, 32, 32, 4, 0x3366cc)
          ui.circle(48, 48, 12, 0xff0000, 0.5)
        end,
      }
    )");
    Start();
    Ferrant::Testing::Target target(64, 64);
    // Mid grey reads back as about 128, which differs from every shape's colour and gives the
    // half-transparent circle something to blend with.
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    session->RenderWorld(64, 64);
    target.Read();
    EXPECT_TRUE(target.Near(10, 10, 0, 0, 0, 1)) << "-5 is black";
    EXPECT_TRUE(target.Near(50, 10, 255, 255, 255, 1)) << "0x1000000 is white and an alpha of 3 is 1";
    EXPECT_TRUE(target.Near(16, 48, 0x33, 0x66, 0xcc, 2));
    // Half of 255 plus half of 128 is about 191 for red, and half of 128 is 64 for the other two.
    EXPECT_TRUE(target.Near(48, 48, 191, 64, 64, 3)) << "half red over grey";
    // The pixel is 14 across and 14 down from the centre, about 19.8 away with a radius of 12. It
    // would be green if the rectangle from the draw hook had been drawn.
    EXPECT_TRUE(target.Near(62, 62, 128, 128, 128, 2)) << "outside the circle";

    const Vorn::Canvas2D::Rgba quarter = UiColour(0x123456, 0.25);
    EXPECT_FLOAT_EQ(quarter.r * 255, 0x12);
    EXPECT_FLOAT_EQ(quarter.g * 255, 0x34);
    EXPECT_FLOAT_EQ(quarter.b * 255, 0x56);
    // A quarter of 255 is 63.75, which becomes the whole step 64.
    EXPECT_FLOAT_EQ(quarter.a * 255, 64) << "a multiple of 1/255";
    const Vorn::Canvas2D::Rgba odd = UiColour(std::nan(""), std::nan(""));
    EXPECT_EQ(odd.r + odd.g + odd.b + odd.a, 0.0f) << "not-a-number colour and alpha read as none";
    // Rounding up would give 256, which is 0x000100: no blue at all and a trace of green. The
    // absent alpha plays no part in the blue checked here.
    EXPECT_FLOAT_EQ(UiColour(255.9, std::nullopt).b * 255, 255) << "truncated";
    // An alpha below 0 must not disturb the colour: green is still one step of 255.
    EXPECT_FLOAT_EQ(UiColour(0x000100, -2).g * 255, 1);
}

TEST_F(FerrantTest, FontNamesStayInsideFonts) {
    Script("main.lua", kGood);
    Start();
    // The two results are the indices 0 and 1 joined as text, so loading does not look for an
    // earlier entry.
    EXPECT_EQ(Eval("return tostring(ui.font('DejaVuSans.ttf')) .. tostring(ui.font('DejaVuSans.ttf'))"), "01")
        << "the same file twice is two entries";
    // A name needs one dot with something on both sides. Slashes, spaces, a second dot and an
    // empty part are each tried.
    for (const char* bad : {"a./../../x", "../DejaVuSans.ttf", "Deja Vu.ttf", "DejaVuSans", ".ttf", "x.", "a.b.ttf",
                            "a.t/f"}) {
        const std::string error = Eval(std::string("return ui.font('") + bad + "')");
        EXPECT_NE(error.find(std::string("'") + bad + "' is not a font file name"), std::string::npos) << error;
    }
    // This name is well formed, so it gets past the name check and fails only when the file is
    // opened.
    EXPECT_NE(Eval("return ui.font('Missing.ttf')").find("Cannot open font: "), std::string::npos);
    // Only the two good loads count: no refused or missing name may leave an entry behind, or
    // later indices would shift.
    EXPECT_EQ(session->fonts.size(), 2u);
}

TEST_F(FerrantTest, HitchReportNamesTheSlowFrame) {
    Script("main.lua", "return { frame = function() end, draw = function() error('x') end, ui = function() end }");
    // A threshold this small makes any real frame count as slow, so the report doesn't depend on
    // the speed of the machine.
    Start({{"ferrant.hitch", "0.0001"}, {"ferrant.glyph_budget", "0"}});
    session->LoadFont("DejaVuSans.ttf");
    Ferrant::Testing::Target target(320, 240);
    session->Update(0.016f, Vorn::Input::PlayerInput(), false);
    // Capturing starts after Update, so the line must be printed while the world is rendered.
    testing::internal::CaptureStdout();
    session->RenderWorld(320, 240);  // the draw fails and the card's text is made
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("FERRANT hitch frame 1: ", 0), 0u) << out;
    EXPECT_NE(out.find(" ms (update "), std::string::npos);
    EXPECT_NE(out.find("; glyphs made "), std::string::npos) << out;
    EXPECT_EQ(session->canvas.glyphsMade, 0) << "counted afresh every frame";
}
