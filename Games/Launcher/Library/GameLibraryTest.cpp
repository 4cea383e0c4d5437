/*
 * Runs GameLibrary against temporary games folders and, where requests are needed, a local test
 * server. It covers the sweep and scan of build folders, request headers and addresses, handing
 * out and cancelling jobs, destruction in the middle of a download, and plans. Jobs and plans
 * progress on the library's own threads, so the tests wait on their atomics with WaitUntil or
 * Finish before checking a result. The server and the root folder are declared before the library
 * that uses them, so the library joins its threads before either goes away.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Games/Launcher/Library/LibraryTestSupport.h"

using namespace Launcher;
using namespace LauncherTest;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

// An installed build written straight into a games folder.
void WriteInstalled(const fs::path& root, const std::string& folder, int build, bool withProgram = true) {
    const std::vector<FileSpec> files{{"bin/run", "#!/bin/sh\n"}, {"data.txt", "data"}};
    const fs::path dir = root / "games" / folder;
    // The folders Alpha and -x get a list naming alpha and x, so there the list and the folder
    // disagree; other folders are named by their own list.
    WriteBytes(dir / "installed.txt", ListText(folder == "Alpha" ? "alpha" : folder == "-x" ? "x" : folder, build,
                                               "bin/run", files));
    // Without the program the list still names bin/run, but only data.txt is written.
    for (const auto& f : files)
        if (withProgram || f.path != "bin/run") WriteBytes(dir / std::to_string(build) / f.path, f.content);
}

}  // namespace

TEST(GameLibrary, ScanAndSweep) {
    TempDir root("vorn-lib");
    {
        GameLibrary empty(root.Path());
        EXPECT_TRUE(empty.ScanInstalled().empty());  // no games folder at all
    }
    WriteInstalled(root.Path(), "zeta", 5);
    WriteInstalled(root.Path(), "alpha", 2);
    WriteInstalled(root.Path(), "Alpha", 1);
    WriteInstalled(root.Path(), "-x", 1);
    WriteInstalled(root.Path(), "broken", 4, /*withProgram=*/false);
    // Left-overs next to installed build 5: another build's folder and a staging folder with
    // content.
    fs::create_directories(root / "games/zeta/4");
    fs::create_directories(root / "games/zeta/5.new/sub");
    WriteBytes(root / "games/zeta/notes.txt", "kept");
    WriteBytes(root / "games/stray.txt", "kept");

    // The sweep runs in the constructor, so all folders have to be written before this line.
    GameLibrary lib(root.Path());
    // Five folders were written and two come back: broken lacks its program, and Alpha and -x are
    // not accepted as games.
    EXPECT_EQ(lib.ScanInstalled(), (std::vector<std::string>{"alpha", "zeta"}));

    // The sweep keeps only the installed build of an installed game and leaves files alone.
    EXPECT_TRUE(fs::exists(root / "games/zeta/5/bin/run"));
    EXPECT_FALSE(fs::exists(root / "games/zeta/4"));
    EXPECT_FALSE(fs::exists(root / "games/zeta/5.new"));
    EXPECT_TRUE(fs::exists(root / "games/zeta/notes.txt"));
    EXPECT_TRUE(fs::exists(root / "games/stray.txt"));
    // A game whose program is missing is not installed: its builds go, its record stays.
    BuildFileList list;
    EXPECT_FALSE(lib.ReadInstalled("broken", list));
    EXPECT_FALSE(fs::exists(root / "games/broken/4"));
    EXPECT_TRUE(fs::exists(root / "games/broken/installed.txt"));
    EXPECT_FALSE(fs::exists(root / "games/Alpha/1"));
    EXPECT_FALSE(fs::exists(root / "games/-x/1"));

    EXPECT_EQ(lib.InstalledBuildDir("zeta"), root / "games/zeta/5");
    EXPECT_TRUE(lib.InstalledBuildDir("broken").empty());
    EXPECT_TRUE(lib.ReadInstalled("zeta", list));
    EXPECT_EQ(list.build, 5);
}

TEST(GameLibrary, HeadersAndAddresses) {
    TempDir root("vorn-lib");
    GameLibrary lib(root.Path());
    EXPECT_EQ(lib.ServerBase(), kDefaultServerBase);
    using H = Vorn::Http::Headers;
    EXPECT_EQ(lib.RequestHeaders(), (H{{"User-Agent", "Vorn-Launcher"}}));
    lib.SetSessionToken("tok");
    // The token is set before the code, yet further down Authorization is expected ahead of it:
    // the order of the setters does not matter.
    EXPECT_EQ(lib.RequestHeaders(), (H{{"User-Agent", "Vorn-Launcher"}, {"X-Vorn-Session", "tok"}}));
    lib.SetInviteCode("CODE");
    EXPECT_EQ(lib.RequestHeaders(),
              (H{{"User-Agent", "Vorn-Launcher"}, {"Authorization", "Bearer CODE"}, {"X-Vorn-Session", "tok"}}));
    lib.SetServerBase("http://127.0.0.1:9");
    EXPECT_EQ(lib.ApiUrl("builds/a/1?x"), "http://127.0.0.1:9/api/launcher/builds/a/1?x");
    EXPECT_EQ(lib.GameDir("demo"), root / "games" / "demo");
}

TEST(GameLibrary, InstallHandsOutOneJobPerBuild) {
    Server server;
    server.Publish("demo", 1, "run", {{"run", "x"}});
    // Both lists are slowed so that build 1 can be caught while listing and build 2 is still
    // queued when it is cancelled.
    server.Steer(server.ListPath("demo", 1), ".slow", "");
    server.Steer(server.ListPath("demo", 2), ".slow", "");
    TempDir root("vorn-lib");
    GameLibrary lib(root.Path());
    lib.SetServerBase(server.Base());

    auto first = lib.Install("demo", 1);
    // Waiting for the listing state makes sure the later cancel hits a running job, not one still
    // in the queue.
    ASSERT_TRUE(WaitUntil([&] { return first->state.load() == kJobListing; }));
    EXPECT_EQ(lib.Install("demo", 1), first);
    EXPECT_EQ(lib.FindJob("demo"), first);

    auto second = lib.Install("demo", 2);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->cancel.load());
    EXPECT_EQ(lib.FindJob("demo"), second);
    // A job asked to stop is not handed out again for its build.
    lib.Cancel("demo");
    auto third = lib.Install("demo", 2);
    EXPECT_NE(third, second);
    EXPECT_FALSE(third->cancel.load());

    EXPECT_EQ(Finish(first), kJobStopped);
    // A cancelled job leaves RunInstall without calling Fail, so it ends stopped and its error
    // text stays empty.
    EXPECT_EQ(first->Error(), "");
    EXPECT_EQ(Finish(second), kJobStopped);  // cancelled while it waited in the queue
    EXPECT_EQ(lib.FindJob("demo"), third);
    EXPECT_EQ(lib.FindJob("other"), nullptr);
}

TEST(GameLibrary, DestructionStopsADownload) {
    Server server;
    const std::string big(1 << 20, 'b');
    server.Publish("demo", 1, "run", {{"run", "x"}, {"big.bin", big}});
    // Only the 1 MiB content is slowed; the list and the small program arrive at normal speed.
    server.Steer(server.FilePath(Sha(big)), ".slow", "");
    TempDir root("vorn-lib");
    // Held outside the inner block so that the job's state can be read after the library is
    // destroyed.
    std::shared_ptr<Job> job;
    auto start = std::chrono::steady_clock::now();
    {
        GameLibrary lib(root.Path());
        lib.SetServerBase(server.Base());
        job = lib.Install("demo", 1);
        // One finished file plus bytes beyond bytesDone means the program is complete and a worker
        // holds part of big.bin, so the destructor runs in mid-transfer.
        ASSERT_TRUE(WaitUntil([&] { return job->filesDone.load() == 1 && job->BytesSoFar() > job->bytesDone.load(); }));
    }
    // No waiting is needed: the destructor has joined the job thread, so the state is final.
    EXPECT_EQ(job->state.load(), kJobStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A cancelled worker returns without deleting its partial file.
    EXPECT_TRUE(fs::exists(root / "cache" / (Sha(big) + ".part")));
}

TEST(GameLibrary, Plans) {
    Server server;
    const std::vector<FileSpec> one{{"run", "program"}, {"a.bin", "alpha"}};
    std::string text1 = server.Publish("demo", 1, "run", one);
    // Build 2 shares every hash with build 1; build 3 adds two files of one new hash.
    server.Publish("demo", 2, "bin/run", {{"bin/run", "program"}, {"b.bin", "alpha"}});
    server.Publish("demo", 3, "run", {{"run", "program"}, {"c.bin", "new!"}, {"d.bin", "new!"}, {"e.bin", "alpha"}});
    TempDir root("vorn-lib");
    // Build 1 installed by hand.
    WriteBytes(root / "games/demo/installed.txt", text1);
    for (const auto& f : one) WriteBytes(root / "games/demo/1" / f.path, f.content);

    GameLibrary lib(root.Path());
    lib.SetServerBase(server.Base());
    auto plan2 = lib.MakePlan("demo", 2);
    EXPECT_EQ(lib.MakePlan("demo", 2), plan2);
    auto plan3 = lib.MakePlan("demo", 3);
    auto fresh = lib.MakePlan("other", 3);  // a build the server does not have
    ASSERT_TRUE(WaitUntil([&] { return plan2->done.load() && plan3->done.load() && fresh->done.load(); }));
    EXPECT_TRUE(plan2->ok.load());
    // Both contents of build 2 are in the installed build under other paths; contents are matched
    // by hash, so nothing is left to download.
    EXPECT_EQ(plan2->bytes.load(), 0u);
    EXPECT_EQ(plan2->files.load(), 0);
    EXPECT_TRUE(plan3->ok.load());
    // The content "new!" is 4 bytes and is listed as c.bin and d.bin, but counts once: 4 bytes, 1
    // file.
    EXPECT_EQ(plan3->bytes.load(), 4u);
    EXPECT_EQ(plan3->files.load(), 1);
    EXPECT_FALSE(fresh->ok.load());
    // Two MakePlan calls for build 2 led to a single list request, and planning fetched no file
    // contents.
    EXPECT_EQ(server.Requests("/builds/demo/2").size(), 1u);
    EXPECT_EQ(server.FileRequests(), 0u);

    // No server: done with ok clear, and it stays so.
    GameLibrary offline(root.Path());
    offline.SetServerBase("http://127.0.0.1:1");
    auto failed = offline.MakePlan("demo", 2);
    ASSERT_TRUE(WaitUntil([&] { return failed->done.load(); }));
    EXPECT_FALSE(failed->ok.load());
    // A failed plan is kept like a good one: asking again returns the same object and does not
    // retry.
    EXPECT_EQ(offline.MakePlan("demo", 2), failed);
}
