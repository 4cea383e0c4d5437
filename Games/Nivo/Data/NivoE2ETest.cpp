// `vorn --game nivo --audio-test` on the shipped scripts and on copies with one fault.
#include <gtest/gtest.h>

#include "Engine/Testing/TestSupport.h"

namespace fs = std::filesystem;
using Vorn::Testing::ProcessOptions;
using Vorn::Testing::ProcessResult;
using Vorn::Testing::RunVorn;
using Vorn::Testing::TempDir;

namespace {

// Runs the program as a child process and returns its exit code and both output streams. The audio
// setting goes into the options of that child, and root decides which scripts it reads, the source
// tree's or a copy's.
ProcessResult AudioTest(const fs::path& root) {
    ProcessOptions options;
    options.env["VORN_AUDIO"] = "null";
    return RunVorn({"--game", "nivo", "--hidden", "--asset-root", root.string(), "--audio-test"}, options);
}

// A copy of the asset root with the winter game's folder copied whole and the rest linked.
fs::path CopyRoot(const TempDir& dir) {
    const fs::path source = Vorn::Testing::SourceDir();
    const fs::path root = dir / "root";
    // Games has to be a real folder. If it were a link, the Nivo copy made below would be written
    // into the source tree.
    fs::create_directories(root / "Games");
    for (const auto& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        // Games is filled by the next loop. rfind with position 0 matches only at the start of the
        // name, so build and build-debug are both left out.
        if (name == "Games" || name.rfind("build", 0) == 0 || name == ".git") continue;
        fs::create_directory_symlink(entry.path(), root / name);
    }
    // The other games are linked one by one, so that Nivo alone can be a real folder beside them.
    for (const auto& entry : fs::directory_iterator(source / "Games"))
        if (entry.path().filename() != "Nivo") fs::create_directory_symlink(entry.path(), root / "Games" / entry.path().filename());
    // A true copy, because the tests rename and rewrite scripts in it. Through a link those edits
    // would change the shipped files.
    fs::copy(source / "Games/Nivo", root / "Games/Nivo", fs::copy_options::recursive);
    return root;
}

TEST(NivoE2E, AudioTestReadsTheShippedSet) {
    const ProcessResult r = AudioTest(Vorn::Testing::SourceDir());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Exit code 0 alone could also come from a run that ended early. This text shows that the
    // audio test got to its end.
    EXPECT_NE(r.out.find("Audio output continuity, restart, and shutdown passed."), std::string::npos) << r.out;
}

TEST(NivoE2E, AudioTestRefusesABrokenSet) {
    TempDir dir("nivo-e2e");
    const fs::path root = CopyRoot(dir);
    const fs::path scripts = root / "Games/Nivo/Scripts";
    // The same wrapping as in the reader tests: the original moves aside, and a small file in its
    // place loads it and changes one value.
    fs::rename(scripts / "tuning.lua", scripts / "tuning_shipped.lua");
    Vorn::Testing::WriteBytes(scripts / "tuning.lua",
                              "local t = require('tuning_shipped')\nt.world.radius = 50\nreturn t");
    const ProcessResult r = AudioTest(root);
    // A refused set must end the program with code 1 and put the reader's message on the error
    // stream, behind a prefix that names the scripts folder. The radius of 50 is below the least
    // allowed, 100.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Vorn: Hollowmere's scripts (Games/Nivo/Scripts): tuning.lua: world.radius: expected a "
                         "number from 100 to 100000, got 50"),
              std::string::npos)
        << r.err;

    // Mended, then the same for a card list one short.
    fs::rename(scripts / "tuning_shipped.lua", scripts / "tuning.lua");
    // The rename above also replaced the faulty wrapper, so tuning.lua is the shipped file again
    // and the second run can fail only on the cards.
    const fs::path cards = scripts / "ui/cards.lua";
    fs::rename(cards, scripts / "ui/cards_shipped.lua");
    Vorn::Testing::WriteBytes(cards, "local t = require('ui.cards_shipped')\nt.kept = nil\nreturn t");
    const ProcessResult noKept = AudioTest(root);
    EXPECT_EQ(noKept.exitCode, 1);
    EXPECT_NE(noKept.err.find("Vorn: Hollowmere's scripts (Games/Nivo/Scripts): ui/cards.lua: kept: expected a "
                              "function, got nil"),
              std::string::npos)
        << noKept.err;
}

}  // namespace
