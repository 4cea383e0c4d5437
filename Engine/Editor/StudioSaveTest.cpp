/*
 * Runs the save and the mod export against real files in a temporary project and compares exact
 * bytes, error texts and leftover files. The fixture writes two scripts and loads them; a test
 * then edits drafts through Buffer, disturbs the disk where needed and calls Studio. Refusals are
 * checked by taking a Tree snapshot before the call and comparing it afterwards. An injected
 * rename drives the rollback, and planted links show that files outside the project keep their
 * contents.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Testing/PlantedLinks.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn;
using Editor::Studio;
using Testing::ReadBytes;
namespace fs = std::filesystem;

namespace {

// Returns the exception's text, or an empty string when fn finishes normally, so a comparison with
// "" tells whether the call threw.
template <class F>
std::string ErrorOf(F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Every file below a folder with its contents, to show that nothing was touched.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    // Keyed by relative path with forward slashes, so two snapshots compare with ==. Directories
    // themselves do not appear.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).generic_string()] = ReadBytes(entry.path());
    return files;
}

// googletest builds a fresh fixture for each test, so each starts from the same two scripts and an
// unedited project.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Package::Mounted().clear();
        // The CRLF ending is deliberate input: a load or save that normalised line ends would show
        // up in the byte comparisons.
        Testing::WriteBytes(root() / "scene.lua", "return {a=1}\r\n");
        Testing::WriteBytes(root() / "rules/z.lua", "return {z=1}");
        Studio::LoadProject(studio.project, root());
    }
    fs::path root() const { return dir / "proj"; }
    Editor::EditBuffer& Buffer(const std::string& key) { return studio.project.buffers.at(key); }

    // Declared before studio, so it is destroyed after it and the folder outlives the object
    // working in it.
    Testing::TempDir dir{"vorn-studio-save"};
    Studio studio;
};

TEST_F(SaveTest, SaveWritesTheDraftsExactBytesAndLeavesNothingBeside) {
    // Mixes CRLF, a bare LF and a two-byte UTF-8 character, so any conversion on the way to disk
    // changes the result.
    Buffer("scene.lua").SetText("return {a=2}\r\n-- \xc3\xa9\n");
    Studio::NewScript(studio.project, "events/new.lua", "return {}");
    // A leftover message, to show that a successful save clears it.
    studio.project.error = "stale";
    Studio::SaveSources(studio.project);
    EXPECT_EQ(ReadBytes(root() / "scene.lua"), "return {a=2}\r\n-- \xc3\xa9\n");
    EXPECT_EQ(ReadBytes(root() / "events/new.lua"), "return {}");
    EXPECT_EQ(ReadBytes(root() / "rules/z.lua"), "return {z=1}");
    EXPECT_FALSE(Studio::HasUnsavedChanges(studio.project));
    EXPECT_EQ(studio.project.status, "Saved Lua sources.");
    EXPECT_EQ(studio.project.error, "");
    // The three are scene.lua, rules/z.lua and events/new.lua.
    EXPECT_EQ(Tree(root()).size(), 3u) << "no .vorn-tmp or .vorn-backup stays";
    EXPECT_EQ(Buffer("scene.lua").undo.size(), 1u) << "undo history survives the save";

    // Nothing changed: still compiled and reported.
    Buffer("rules/z.lua").text = "return {";
    EXPECT_NE(ErrorOf([&] { Studio::SaveSources(studio.project); }), "");
    // With text equal to saved again there is nothing to write. Clearing the status next keeps the
    // final check from passing on the message of the first save.
    Buffer("rules/z.lua").text = Buffer("rules/z.lua").saved;
    studio.project.status.clear();
    Studio::SaveSources(studio.project);
    EXPECT_EQ(studio.project.status, "Saved Lua sources.");
}

TEST_F(SaveTest, RefusalsTouchNoFile) {
    // arrange prepares the disk and the drafts; message is compared as a prefix, so the tail of a
    // Lua compile error need not be spelled out.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"external edit",
         [&] {
             Buffer("scene.lua").SetText("return {mine=true}");
             // Written after the project was loaded, so the disk no longer matches buffer.saved.
             Testing::WriteBytes(root() / "scene.lua", "return {external=true}");
         },
         "External change in scene.lua; reload or copy your draft before saving"},
        {"deleted on disk",
         [&] {
             Buffer("rules/z.lua").SetText("return {}");
             fs::remove(root() / "rules/z.lua");
         },
         "External change in rules/z.lua; reload or copy your draft before saving"},
        {"new script created meanwhile",
         [&] {
             Studio::NewScript(studio.project, "late.lua", "return {}");
             // The buffer is still new while its name is now taken, the reverse of the deleted
             // file above.
             Testing::WriteBytes(root() / "late.lua", "return 'theirs'");
         },
         "External change in late.lua; reload or copy your draft before saving"},
        {"leftover backup",
         [&] {
             Buffer("scene.lua").SetText("return {b=1}");
             Testing::WriteBytes(root() / "scene.lua.vorn-backup", "old");
         },
         "Unfinished save beside scene.lua; preserve/recover its backup first"},
        {"leftover temporary",
         [&] {
             Buffer("rules/z.lua").SetText("return {c=1}");
             // A directory rather than a file: whatever occupies the temporary's name blocks the
             // save.
             fs::create_directory(root() / "rules/z.lua.vorn-tmp");
         },
         "Unfinished save beside rules/z.lua; preserve/recover its backup first"},
        {"compile error",
         [&] {
             // This draft is valid on its own, yet it must stay unwritten because another script
             // does not compile.
             Buffer("scene.lua").SetText("return {b=1}");
             Buffer("rules/z.lua").SetText("return { broken");
         },
         "rules/z.lua:1:"},
    };
    for (const Case& c : cases) {
        // Rebuilds the project for each case, so leftovers such as a planted backup do not decide
        // the next one.
        fs::remove_all(root());
        Testing::WriteBytes(root() / "scene.lua", "return {a=1}\r\n");
        Testing::WriteBytes(root() / "rules/z.lua", "return {z=1}");
        Studio::LoadProject(studio.project, root());
        c.arrange();
        // Taken after arrange, so the outside change belongs to the expected state and the save
        // alone is judged.
        const auto before = Tree(root());
        const std::string message = ErrorOf([&] { Studio::SaveSources(studio.project); });
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.name << ": " << message;
        EXPECT_EQ(Tree(root()), before) << c.name;
        EXPECT_TRUE(Studio::HasUnsavedChanges(studio.project)) << c.name;
    }
}

TEST_F(SaveTest, FailingSecondRenameRestoresTheFirstFile) {
    Buffer("rules/z.lua").SetText("return {z=2}");
    Buffer("scene.lua").SetText("return {a=2}");
    // Counts forward renames. The rollback bypasses this function, so the counter stays at 4 while
    // files are restored, and the retry below uses the plain rename.
    int renames = 0;
    auto failSecondCommit = [&](const fs::path& from, const fs::path& to) {
        // rules/z.lua commits first (key order: backup, then commit); then scene.lua is backed up
        // and its commit, the fourth rename, fails.
        if (++renames == 4) throw fs::filesystem_error("rename", from, to, std::make_error_code(std::errc::io_error));
        fs::rename(from, to);
    };
    const std::string message = ErrorOf([&] { Studio::SaveSources(studio.project, failSecondCommit); });
    EXPECT_NE(message.find("rename"), std::string::npos) << message;
    // At the failure this file was already committed, so its new version had to be removed and its
    // backup moved back. scene.lua had merely been backed up.
    EXPECT_EQ(ReadBytes(root() / "rules/z.lua"), "return {z=1}") << "the first file is back";
    EXPECT_EQ(ReadBytes(root() / "scene.lua"), "return {a=1}\r\n");
    EXPECT_EQ(Tree(root()).size(), 2u) << "no temporary or backup file remains";
    EXPECT_TRUE(Studio::HasUnsavedChanges(studio.project));

    // Works because the rollback left the disk equal to buffer.saved and no names beside the
    // sources.
    Studio::SaveSources(studio.project);  // and the same save then goes through
    EXPECT_EQ(ReadBytes(root() / "scene.lua"), "return {a=2}");
}

TEST_F(SaveTest, ExportWritesEveryDraftIntoANewModFolderOnly) {
    studio.modsFolder = dir / "Mods";
    studio.modName = "my_kitchen";
    Buffer("scene.lua").SetText("return {draft=true}");
    // Resolves inside the project, but joined as typed it would climb out of the mod's Scripts.
    Studio::NewScript(studio.project, "sub/../../proj/extra.lua", "return {extra=true}");
    int applies = 0;
    Editor::Bridge bridge;
    bridge.apply = [&] { ++applies; };
    studio.ExportModAction(bridge);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(studio.project.status, "Exported mod. Launch with --mod my_kitchen");
    const fs::path out = dir / "Mods/my_kitchen/Scripts";
    EXPECT_EQ(Tree(out), (std::map<std::string, std::string>{{"extra.lua", "return {extra=true}"},
                                                              {"rules/z.lua", "return {z=1}"},
                                                              {"scene.lua", "return {draft=true}"}}))
        << "each file at its resolved place";
    EXPECT_FALSE(fs::exists(dir / "Mods/my_kitchen/proj"));
    EXPECT_TRUE(Studio::HasUnsavedChanges(studio.project)) << "an export is no save";

    Buffer("scene.lua").SetText("return {later=true}");
    // The first export created the folder, so the second is refused even though the name is the
    // same and the draft is newer.
    EXPECT_EQ(ErrorOf([&] { studio.ExportModAction(bridge); }),
              "Choose a new mod folder; existing mods are never overwritten");
    EXPECT_EQ(ReadBytes(out / "scene.lua"), "return {draft=true}");
}

TEST_F(SaveTest, BadModNamesFailBeforeApply) {
    studio.modsFolder = dir / "Mods";
    int applies = 0;
    Editor::Bridge bridge;
    bridge.apply = [&] { ++applies; };
    // One character over the limit, empty, then a dot, a space and a slash, each outside the
    // accepted set.
    for (const std::string name : {std::string(65, 'a'), std::string(), std::string("my.mod"), std::string("my mod"),
                                   std::string("../up")}) {
        studio.modName = name;
        EXPECT_EQ(ErrorOf([&] { studio.ExportModAction(bridge); }), "Mod name: letters, numbers, _ and - only") << name;
    }
    EXPECT_EQ(applies, 0);
    EXPECT_FALSE(fs::exists(dir / "Mods"));

    // Exactly 64 characters pass the name check, which shows because the error now comes from
    // apply.
    studio.modName = std::string(64, 'a');
    bridge.apply = [&] { throw std::runtime_error("Patio route blocked."); };
    EXPECT_EQ(ErrorOf([&] { studio.ExportModAction(bridge); }), "Patio route blocked.");
    EXPECT_FALSE(fs::exists(dir / "Mods")) << "the host's refusal stops the export";
}

TEST_F(SaveTest, ModFolderLinkedOutOfTheModsFolderIsRefused) {
    fs::create_directories(dir / "Mods");
    fs::create_directories(dir / "Outside");
    // Mods/linked/Scripts looks as if it lies in Mods but resolves to Outside/Scripts. The refusal
    // comes before any folder is created, so Outside stays empty.
    fs::create_directory_symlink(dir / "Outside", dir / "Mods/linked");
    studio.modsFolder = dir / "Mods";
    studio.modName = "linked";
    Editor::Bridge bridge;
    bridge.apply = [] {};
    EXPECT_EQ(ErrorOf([&] { studio.ExportModAction(bridge); }), "Mod folder leaves project");
    EXPECT_TRUE(fs::is_empty(dir / "Outside"));
    // An empty path is not absolute, so a valid name gets the same refusal.
    studio.modsFolder.clear();  // the host never named one
    studio.modName = "fresh";
    EXPECT_EQ(ErrorOf([&] { studio.ExportModAction(bridge); }), "Mod folder leaves project");
}

}  // namespace

// Links planted at the old fixed temporary name and at a source itself: the save replaces the
// source's link with the new file and neither victim changes its bytes or mode.
TEST_F(SaveTest, PlantedLinksAreNeverWrittenThrough) {
    const fs::path target = root() / "rules" / "linked.lua";
    Testing::PlantedLinks links(target);
    // Loaded again after the links were planted, so that linked.lua becomes a buffer; SetUp ran
    // before it existed.
    Studio::LoadProject(studio.project, root());
    ASSERT_EQ(studio.project.buffers.count("rules/linked.lua"), 1u);
    Buffer("rules/linked.lua").SetText("return {linked=2}");
    Studio::SaveSources(studio.project);
    EXPECT_EQ(studio.project.error, "");
    EXPECT_EQ(links.Damage(), "");
    EXPECT_EQ(ReadBytes(target), "return {linked=2}");
}

// The Studio's own fixed names beside a source (its temporary and its backup) planted as links:
// the save is refused before any file is opened, and the victims keep their bytes and modes.
TEST_F(SaveTest, LinksAtTheStudiosOwnTemporaryNamesRefuseTheSave) {
    const fs::path target = root() / "scene.lua";
    // One suffix at a time, with the link removed at the end of the round, so each name is shown
    // to block the save by itself.
    for (const char* suffix : {".vorn-tmp", ".vorn-backup"}) {
        SCOPED_TRACE(suffix);
        const fs::path victim = dir / (std::string("victim") + suffix);
        Testing::WriteBytes(victim, "victim\n");
        ::chmod(victim.c_str(), 0640);
        fs::create_symlink(victim, target.string() + suffix);
        Buffer("scene.lua").SetText("return {a=3}\n");
        EXPECT_NE(ErrorOf([&] { Studio::SaveSources(studio.project); }).find("Unfinished save beside scene.lua"),
                  std::string::npos);
        EXPECT_EQ(ReadBytes(victim), "victim\n");
        struct stat st {};
        ASSERT_EQ(::stat(victim.c_str(), &st), 0);
        // The mask keeps the permission, set-id and sticky bits and drops the file type, so the
        // comparison is with the mode set by chmod.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadBytes(target), "return {a=1}\r\n");
        fs::remove(target.string() + suffix);
    }
}
