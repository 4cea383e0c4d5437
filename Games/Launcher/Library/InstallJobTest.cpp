#include <gtest/gtest.h>
#include <sys/mount.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Engine/Online/Http.h"
#include "Engine/Platform/Util.h"
#include "Games/Launcher/Library/FileOps.h"
#include "Games/Launcher/Library/LibraryTestSupport.h"

using namespace Launcher;
using namespace LauncherTest;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::TempDir;
using Vorn::Testing::WriteBytes;

namespace {

std::string Bytes(size_t n, uint32_t seed) {
    std::string out(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

class InstallJob : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void Open() {
        lib_.reset();
        lib_ = std::make_unique<GameLibrary>(root_.Path());
        lib_->SetServerBase(server_.Base());
    }
    std::shared_ptr<Job> Start(int build) { return lib_->Install("demo", build); }
    // Installs and expects it to succeed.
    void Installed(int build) {
        auto job = Start(build);
        ASSERT_EQ(Finish(job), kJobDone) << job->Error();
    }
    // Every listed file is in the build folder with its content.
    void ExpectBuild(int build, const std::vector<FileSpec>& files) {
        for (const auto& f : files) {
            const fs::path p = root_ / "games/demo" / std::to_string(build) / f.path;
            EXPECT_EQ(FileSha256(p), Sha(f.content)) << p;
        }
    }
    fs::path Cache(const std::string& content, const std::string& suffix = "") const {
        return root_ / "cache" / (Sha(content) + suffix);
    }

    Server server_;
    TempDir root_{"vorn-install"};
    std::unique_ptr<GameLibrary> lib_;
};

const std::vector<FileSpec> kBuild1{{"bin/run", RecorderScript(0)}, {"data/a.bin", "alpha alpha"}, {"b.txt", "bravo"}};

}  // namespace

TEST_F(InstallJob, FreshInstallThenSameBuild) {
    const std::string text = server_.Publish("demo", 1, "bin/run", kBuild1);
    // The server refuses requests without the right code and session.
    WriteBytes(server_.Root() / "invite", "CODE");
    WriteBytes(server_.Root() / "session", "tok");
    lib_->SetInviteCode("CODE");
    lib_->SetSessionToken("tok");

    auto job = Start(1);
    ASSERT_EQ(Finish(job), kJobDone) << job->Error();
    EXPECT_EQ(ReadBytes(root_ / "games/demo/installed.txt"), text);
    ExpectBuild(1, kBuild1);
    struct stat st {};
    ASSERT_EQ(stat((root_ / "games/demo/1/bin/run").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(job->filesTotal.load(), 3);
    EXPECT_EQ(job->filesDone.load(), 3);
    EXPECT_EQ(job->bytesDone.load(), job->bytesTotal.load());
    EXPECT_EQ(job->BytesSoFar(), job->bytesTotal.load());
    EXPECT_TRUE(fs::is_empty(root_ / "cache"));  // every content moved into the build
    EXPECT_FALSE(fs::exists(root_ / "games/demo/1.new"));
    EXPECT_EQ(lib_->ScanInstalled(), std::vector<std::string>{"demo"});

    const size_t files = server_.FileRequests();
    auto again = Start(1);
    EXPECT_NE(again, job);
    EXPECT_EQ(Finish(again), kJobDone);
    EXPECT_EQ(server_.FileRequests(), files);
    EXPECT_EQ(server_.Requests("/builds/demo/1").size(), 2u);

    lib_->SetInviteCode("");
    auto refused = Start(2);
    EXPECT_EQ(Finish(refused), kJobFailed);
    EXPECT_EQ(refused->Error(), "your invite code no longer works");
}

TEST_F(InstallJob, UpdateSharingEveryHashDownloadsNothing) {
    server_.Publish("demo", 1, "bin/run", kBuild1);
    Installed(1);
    const std::vector<FileSpec> two{{"bin/run", RecorderScript(0)}, {"moved/a.bin", "alpha alpha"}, {"b.txt", "bravo"},
                                    {"b-again.txt", "bravo"}};
    const std::string text = server_.Publish("demo", 2, "bin/run", two);
    const size_t files = server_.FileRequests();
    Installed(2);
    EXPECT_EQ(server_.FileRequests(), files);
    ExpectBuild(2, two);
    EXPECT_FALSE(fs::exists(root_ / "games/demo/1"));
    EXPECT_EQ(ReadBytes(root_ / "games/demo/installed.txt"), text);
}

TEST_F(InstallJob, ContentsComeOnceAndTheCacheIsChecked) {
    const std::string shared = Bytes(5000, 1), goodCache = Bytes(3000, 2), badCache = Bytes(4000, 3);
    const std::vector<FileSpec> files{{"run", "#!/bin/sh\n"}, {"x.bin", shared}, {"y/x.bin", shared},
                                      {"good.bin", goodCache}, {"bad.bin", badCache}};
    server_.Publish("demo", 1, "run", files);
    WriteBytes(Cache(goodCache), goodCache);
    WriteBytes(Cache(badCache), Bytes(4000, 99));  // the right size, other bytes
    Installed(1);
    ExpectBuild(1, files);
    EXPECT_EQ(server_.Requests(Sha(shared)).size(), 1u);
    EXPECT_EQ(server_.Requests(Sha(goodCache)).size(), 0u);
    EXPECT_EQ(server_.Requests(Sha(badCache)).size(), 1u);
    EXPECT_TRUE(fs::is_empty(root_ / "cache"));
}

TEST_F(InstallJob, PartFilesResume) {
    const std::string half = Bytes(200000, 4), whole = Bytes(70000, 5);
    server_.Publish("demo", 1, "run", {{"run", "#!/bin/sh\n"}, {"half.bin", half}, {"whole.bin", whole}});
    WriteBytes(Cache(half, ".part"), half.substr(0, 123456));
    WriteBytes(Cache(whole, ".part"), whole);
    Installed(1);
    ExpectBuild(1, {{"half.bin", half}, {"whole.bin", whole}});
    auto halfReqs = server_.Requests(Sha(half));
    ASSERT_EQ(halfReqs.size(), 1u);
    EXPECT_EQ(halfReqs[0].range, "bytes=123456-");
    EXPECT_EQ(halfReqs[0].status, 206);
    auto wholeReqs = server_.Requests(Sha(whole));
    ASSERT_EQ(wholeReqs.size(), 1u);
    EXPECT_EQ(wholeReqs[0].status, 416);
}

TEST_F(InstallJob, ListErrors) {
    const struct {
        std::string steer;
        std::string error;
    } cases[] = {
        {"401", "your invite code no longer works"},
        {"404", "that build needs an invite code, or is not there any more"},
        {"500 busy", "could not get the build's file list (the server said 500)"},
    };
    server_.Publish("demo", 1, "run", {{"run", "x"}});
    for (const auto& c : cases) {
        server_.Steer(server_.ListPath("demo", 1), ".status", c.steer);
        auto job = Start(1);
        EXPECT_EQ(Finish(job), kJobFailed);
        EXPECT_EQ(job->Error(), c.error);
    }
    server_.Unsteer(server_.ListPath("demo", 1), ".status");

    server_.PublishList("demo", 2, ListText("other", 2, "run", {{"run", "x"}}));
    server_.PublishList("demo", 3, ListText("demo", 4, "run", {{"run", "x"}}));
    // A hash of the right length that climbs out of the cache.
    std::string climb = "../../../../escape";
    climb += std::string(64 - climb.size(), 'a');
    server_.PublishList("demo", 5, "build\tdemo\t5\t\trun\t\t\nfile\t" + climb + "\t1\trun\n");
    for (int build : {2, 3}) {
        auto job = Start(build);
        EXPECT_EQ(Finish(job), kJobFailed);
        EXPECT_EQ(job->Error(), "the server sent another build's list");
    }
    auto climbing = Start(5);
    EXPECT_EQ(Finish(climbing), kJobFailed);
    EXPECT_EQ(climbing->Error(), "the build lists a file it may not: run");
    EXPECT_EQ(server_.FileRequests(), 0u);
    EXPECT_FALSE(fs::exists(root_ / "games/demo"));
    for (const char* suffix : {"", ".part"})
        EXPECT_FALSE(fs::exists((root_ / "cache" / (climb + suffix)).lexically_normal())) << suffix;
}

TEST_F(InstallJob, FileStatusesAndRetries) {
    const std::string unauthorised = "401 content", missing = "404 content", failing = Bytes(1000, 6);
    const std::vector<FileSpec> base{{"run", "#!/bin/sh\n"}};
    const struct {
        std::string content, steer, error;
    } once[] = {
        {unauthorised, "401", "could not download data.bin: it needs a working invite code"},
        {missing, "404 no such content", "could not download data.bin: no such content"},
    };
    int build = 1;
    for (const auto& c : once) {
        server_.Publish("demo", build, "run", {base[0], {"data.bin", c.content}});
        server_.Steer(server_.FilePath(Sha(c.content)), ".status", c.steer);
        auto job = Start(build++);
        EXPECT_EQ(Finish(job), kJobFailed);
        EXPECT_EQ(job->Error(), c.error);
        EXPECT_EQ(server_.Requests(Sha(c.content)).size(), 1u);
    }

    // A 500 is tried four times, 1, 2 and 3 s apart, each time from an empty part file.
    server_.Publish("demo", build, "run", {base[0], {"data.bin", failing}});
    server_.Steer(server_.FilePath(Sha(failing)), ".status", "500");
    WriteBytes(Cache(failing, ".part"), failing.substr(0, 10));
    auto job = Start(build++);
    EXPECT_EQ(Finish(job), kJobFailed);
    EXPECT_EQ(job->Error(), "could not download data.bin: error");
    auto reqs = server_.Requests(Sha(failing));
    ASSERT_EQ(reqs.size(), 4u);
    EXPECT_EQ(reqs[0].range, "bytes=10-");
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(reqs[i].range, "-");
        const double gap = reqs[i].time - reqs[i - 1].time;
        EXPECT_GT(gap, i - 0.1) << i;
        EXPECT_LT(gap, i + 0.9) << i;
    }
    EXPECT_FALSE(fs::exists(Cache(failing, ".part")));
    EXPECT_FALSE(fs::exists(root_ / "games/demo/installed.txt"));  // nothing placed, nothing recorded
    EXPECT_FALSE(fs::exists(root_ / "games/demo/3.new"));

    // Damaged arrivals are tried again; four of them fail the job.
    const std::string damaged = Bytes(2000, 7), healing = Bytes(2000, 8);
    server_.Publish("demo", build, "run", {base[0], {"d.bin", damaged}});
    server_.Steer(server_.FilePath(Sha(damaged)), ".damage", "4");
    job = Start(build++);
    EXPECT_EQ(Finish(job), kJobFailed);
    EXPECT_EQ(job->Error(), "could not download d.bin: d.bin arrived damaged");
    EXPECT_EQ(server_.Requests(Sha(damaged)).size(), 4u);

    server_.Publish("demo", build, "run", {base[0], {"h.bin", healing}});
    server_.Steer(server_.FilePath(Sha(healing)), ".damage", "1");
    job = Start(build++);
    EXPECT_EQ(Finish(job), kJobDone) << job->Error();
    EXPECT_EQ(server_.Requests(Sha(healing)).size(), 2u);
}

TEST_F(InstallJob, CancelKeepsTheOldBuild) {
    server_.Publish("demo", 1, "bin/run", kBuild1);
    Installed(1);
    auto stillOne = [&] {
        BuildFileList list;
        EXPECT_TRUE(lib_->ReadInstalled("demo", list));
        EXPECT_EQ(list.build, 1);
        ExpectBuild(1, kBuild1);
        EXPECT_FALSE(fs::exists(root_ / "games/demo/2"));
        EXPECT_FALSE(fs::exists(root_ / "games/demo/2.new"));
    };

    // While listing.
    server_.Publish("demo", 2, "bin/run", kBuild1);
    server_.Steer(server_.ListPath("demo", 2), ".slow", "");
    auto job = Start(2);
    ASSERT_TRUE(WaitUntil([&] { return job->state.load() == kJobListing; }));
    lib_->Cancel("demo");
    EXPECT_EQ(Finish(job), kJobStopped);
    EXPECT_EQ(job->Error(), "");
    stillOne();
    server_.Unsteer(server_.ListPath("demo", 2), ".slow");

    // While downloading: the small file is kept in the cache, the big one as a part file that
    // the next try resumes.
    const std::string big = Bytes(1 << 20, 9), small = "small";
    server_.Publish("demo", 3, "bin/run", {kBuild1[0], {"big.bin", big}, {"small.bin", small}});
    server_.Steer(server_.FilePath(Sha(big)), ".slow", "");
    job = Start(3);
    ASSERT_TRUE(WaitUntil([&] { return job->filesDone.load() == 1 && job->BytesSoFar() > job->bytesDone.load(); }));
    lib_->Cancel("demo");
    EXPECT_EQ(Finish(job), kJobStopped);
    stillOne();
    EXPECT_TRUE(fs::exists(Cache(small)));
    ASSERT_TRUE(fs::exists(Cache(big, ".part")));
    const auto partSize = fs::file_size(Cache(big, ".part"));
    EXPECT_GT(partSize, 0u);
    server_.Unsteer(server_.FilePath(Sha(big)), ".slow");
    Installed(3);
    auto reqs = server_.Requests(Sha(big));
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].range, "bytes=" + std::to_string(partSize) + "-");
    EXPECT_EQ(server_.Requests(Sha(small)).size(), 1u);
    ExpectBuild(3, {{"big.bin", big}, {"small.bin", small}});
    EXPECT_FALSE(fs::exists(root_ / "games/demo/1"));
}

TEST_F(InstallJob, CancelWhilePlacingPutsTheCacheBack) {
    server_.Publish("demo", 1, "bin/run", kBuild1);
    Installed(1);
    // One content moved first, then many copies of a large one (each copied and hashed), so
    // placing lasts long enough to be stopped part way.
    const std::string unique = Bytes(1000, 10), large = Bytes(16 << 20, 11);
    std::vector<FileSpec> files{kBuild1[0], {"unique.bin", unique}};
    for (int i = 0; i < 16; ++i) files.push_back({"copies/" + std::to_string(i) + ".bin", large});
    server_.Publish("demo", 2, "bin/run", files);
    auto job = Start(2);
    ASSERT_TRUE(WaitUntil([&] { return job->state.load() >= kJobPlacing; }, 60000));
    lib_->Cancel("demo");
    ASSERT_EQ(Finish(job), kJobStopped) << "placing ended before the cancel";
    EXPECT_TRUE(fs::exists(Cache(unique)));
    EXPECT_EQ(FileSha256(Cache(large)), Sha(large));
    EXPECT_FALSE(fs::exists(root_ / "games/demo/2.new"));
    BuildFileList list;
    ASSERT_TRUE(lib_->ReadInstalled("demo", list));
    EXPECT_EQ(list.build, 1);
    ExpectBuild(1, kBuild1);
    // The next try takes everything from the cache.
    const size_t fetched = server_.FileRequests();
    Installed(2);
    EXPECT_EQ(server_.FileRequests(), fetched);
    ExpectBuild(2, files);
}

TEST_F(InstallJob, OldBuildSurvivesWhileItsGameRuns) {
    const std::string waiter = "#!/bin/sh\nwhile [ ! -e \"$PWD/../stop\" ]; do sleep 0.02; done\nexit 0\n";
    server_.Publish("demo", 1, "run", {{"run", waiter}, {"a.bin", "one"}});
    Installed(1);
    std::string error;
    ASSERT_TRUE(lib_->Play("demo", error)) << error;
    server_.Publish("demo", 2, "run", {{"run", waiter}, {"a.bin", "two"}});
    Installed(2);
    EXPECT_TRUE(fs::exists(root_ / "games/demo/1/run"));
    EXPECT_TRUE(lib_->IsRunning("demo"));
    WriteBytes(root_ / "games/demo/stop", "");
    ASSERT_TRUE(WaitUntil([&] {
        lib_->Reap();
        return lib_->RunningGames().empty();
    }));
    Open();  // the next start's sweep takes the old build away
    EXPECT_FALSE(fs::exists(root_ / "games/demo/1"));
    EXPECT_TRUE(fs::exists(root_ / "games/demo/2/run"));
}

// A server that sends more than a file's listed size, or drips it, fails the job with a plain
// reason; no partial file is left to fill the disk.
TEST_F(InstallJob, HostileServersFailTheJobAndLeaveNoPartialFile) {
    const std::vector<FileSpec> files{{"run", "#!/bin/sh\n"}, {"data/a.bin", Bytes(100, 4)}};
    server_.Publish("demo", 1, "run", files);
    for (const char* mode : {"oversize", "chunked"}) {
        SCOPED_TRACE(mode);
        server_.Steer(server_.FilePath(Sha(files[1].content)), ".hostile", mode);
        auto job = Start(1);
        ASSERT_EQ(Finish(job), kJobFailed);
        EXPECT_EQ(job->Error(), "the server sent more than the build lists for data/a.bin");
        EXPECT_FALSE(fs::exists(Cache(files[1].content, ".part")));
        EXPECT_FALSE(fs::exists(root_ / "games/demo/installed.txt"));
    }

    Vorn::Http::SetStallWindowForTesting(1);
    server_.Steer(server_.FilePath(Sha(files[1].content)), ".hostile", "drip");
    auto job = Start(1);
    const int32_t end = Finish(job, 60000);
    Vorn::Http::SetStallWindowForTesting(0);
    ASSERT_EQ(end, kJobFailed);
    EXPECT_EQ(job->Error(), "the download stalled: data/a.bin");
    EXPECT_EQ(server_.Requests(Sha(files[1].content)).size(), 2u + 4u) << "every attempt, then it ends";

    server_.Unsteer(server_.FilePath(Sha(files[1].content)), ".hostile");
    Installed(1);
    ExpectBuild(1, files);
}

namespace {

// Every regular file below the folder.
std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path());
    return out;
}

}  // namespace

// One small content listed a hundred thousand times (6.1 GB): the listed total is held against
// the free space before a byte is fetched or written.
TEST_F(InstallJob, AListLargerThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten) {
    const std::string content = Bytes(65536, 9);
    WriteBytes(server_.FilePath(Sha(content)), content);
    std::string text = "build\tdemo\t1\tnotes\tf/0\tchannel\t\n";
    for (int i = 0; i < 100000; ++i) text += "file\t" + Sha(content) + "\t65536\tf/" + std::to_string(i) + "\n";
    server_.PublishList("demo", 1, text);
    lib_->SetFreeSpaceForTesting([](const fs::path&) { return uint64_t(1) << 30; });

    auto job = Start(1);
    ASSERT_EQ(Finish(job), kJobFailed);
    EXPECT_EQ(job->Error(), "not enough disk space: the build needs 6.1 GB, 1.0 GB free");
    EXPECT_EQ(server_.FileRequests(), 0u);
    EXPECT_FALSE(fs::exists(root_ / "games/demo"));
    EXPECT_TRUE(FilesUnder(root_.Path()).empty());

    // What the cache holds is moved, not copied, and is not counted again: ten uses of a cached
    // content need nine copies.
    const std::vector<FileSpec> ten = [&] {
        std::vector<FileSpec> files;
        for (int i = 0; i < 10; ++i) files.push_back({"f/" + std::to_string(i), content});
        return files;
    }();
    server_.Publish("demo", 2, "f/0", ten);
    fs::create_directories(root_ / "cache");
    WriteBytes(Cache(content), content);
    lib_->SetFreeSpaceForTesting([](const fs::path&) { return uint64_t(9 * 65536); });
    job = Start(2);
    ASSERT_EQ(Finish(job), kJobDone) << job->Error();
    ExpectBuild(2, ten);
    EXPECT_EQ(server_.FileRequests(), 0u);
}

// A disk that fills while the install runs (the free space said it would fit): the failure names
// the full disk, and the staging folder and this job's downloads are gone, the space given back.
TEST_F(InstallJob, AFullDiskIsNamedAndLeavesNothingBehind) {
    TempDir mount("vorn-full-disk");
    if (::mount("tmpfs", mount.Path().c_str(), "tmpfs", 0, "size=400k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here (" << std::strerror(errno) << ")";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mount.Path()};

    const struct {
        const char* what;
        std::vector<FileSpec> files;
    } cases[] = {
        // The second download finds no room.
        {"downloading", {{"run", "#!/bin/sh\n"}, {"a.bin", Bytes(250000, 1)}, {"b.bin", Bytes(250000, 2)}}},
        // The download fits; its first copy into the staging folder does not.
        {"placing", {{"run", "#!/bin/sh\n"}, {"a.bin", Bytes(250000, 3)}, {"again/a.bin", Bytes(250000, 3)}}},
    };
    int build = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_.Publish("demo", build, "run", c.files);
        auto lib = std::make_unique<GameLibrary>(mount.Path());
        lib->SetServerBase(server_.Base());
        lib->SetFreeSpaceForTesting([](const fs::path&) { return uint64_t(1) << 40; });
        auto job = lib->Install("demo", build);
        ASSERT_EQ(Finish(job), kJobFailed);
        const std::string error = job->Error();
        EXPECT_EQ(error.rfind("not enough disk space: could not write ", 0), 0u) << error;
        // Downloads run side by side, so whichever file meets the full disk first is named.
        const bool namesAFile = std::any_of(c.files.begin(), c.files.end(),
                                            [&](const FileSpec& f) { return error.ends_with(f.path); });
        EXPECT_TRUE(namesAFile) << error;
        lib.reset();
        EXPECT_TRUE(FilesUnder(mount.Path()).empty());
        EXPECT_FALSE(fs::exists(mount / "games/demo" / (std::to_string(build) + ".new")));
        const fs::space_info space = fs::space(mount.Path());
        EXPECT_GT(space.available, space.capacity * 9 / 10) << "the space is given back";
        ++build;
    }
}

// The second Launcher of the tests below, run as a process of its own (as the user it is told,
// when it is told one): installs the build it is given into the folder it is given and says how
// its job ended.
TEST(InstallJobSecondLauncher, InstallsWhatItIsTold) {
    const auto root = Vorn::Util::GetEnv("VORN_TEST_SECOND_LAUNCHER_ROOT");
    if (!root) GTEST_SKIP() << "started by InstallJob.TwoLaunchersOneBuild";
    if (const auto user = Vorn::Util::GetEnv("VORN_TEST_SECOND_LAUNCHER_UID")) {
        const uid_t uid = static_cast<uid_t>(std::stoul(*user));
        ASSERT_EQ(::setgroups(0, nullptr), 0);
        ASSERT_EQ(::setgid(uid), 0);
        ASSERT_EQ(::setuid(uid), 0);
    }
    GameLibrary lib(*root);
    lib.SetServerBase(Vorn::Util::GetEnvOr("VORN_TEST_SECOND_LAUNCHER_SERVER", ""));
    auto job = lib.Install("demo", std::stoi(Vorn::Util::GetEnvOr("VORN_TEST_SECOND_LAUNCHER_BUILD", "2")));
    const int32_t state = Finish(job);
    std::printf("second launcher: %d %s\n", state, job->Error().c_str());
}

// Two Launchers install one build into one games folder: the second, in this process or in
// another, says so and leaves the first alone, whose install ends whole.
TEST_F(InstallJob, TwoLaunchersOneBuild) {
    const std::string big = Bytes(4 << 20, 5);  // trickled over about 25 s
    const std::vector<FileSpec> files{kBuild1[0], {"data/001.bin", big}, {"data/002.bin", "two"}};
    server_.Publish("demo", 2, "bin/run", files);
    server_.Steer(server_.FilePath(Sha(big)), ".slow", "");
    auto first = Start(2);
    ASSERT_TRUE(WaitUntil([&] { return first->BytesSoFar() > 0; }));

    GameLibrary second(root_.Path());
    second.SetServerBase(server_.Base());
    auto job = second.Install("demo", 2);
    EXPECT_EQ(Finish(job), kJobFailed);
    EXPECT_EQ(job->Error(), "another Launcher is installing this build");

    Vorn::Testing::ProcessOptions options;
    options.env["VORN_TEST_SECOND_LAUNCHER_ROOT"] = root_.Path().string();
    options.env["VORN_TEST_SECOND_LAUNCHER_SERVER"] = server_.Base();
    options.timeoutMs = 60000;
    const auto other = Vorn::Testing::RunProcess(
        {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=InstallJobSecondLauncher.*"}, options);
    EXPECT_EQ(other.exitCode, 0) << other.out << other.err;
    EXPECT_NE(other.out.find("second launcher: " + std::to_string(kJobFailed) + " another Launcher is installing this build\n"),
              std::string::npos)
        << other.out;
    EXPECT_NE(first->state.load(), kJobFailed) << first->Error();

    server_.Unsteer(server_.FilePath(Sha(big)), ".slow");
    ASSERT_EQ(Finish(first, 120000), kJobDone) << first->Error();
    ExpectBuild(2, files);
    // The lock went with the job: the next install of the folder is free to run.
    EXPECT_FALSE(fs::exists(root_ / "games/demo/2.new.lock"));
    EXPECT_FALSE(fs::exists(root_ / "games/demo/2.new"));
    auto after = second.Install("demo", 2);
    EXPECT_EQ(Finish(after), kJobDone) << after->Error();
}


// A lock file left by another user (a run as root that was killed), one made unreadable or a
// device node at the lock's name is not this Launcher's to take or replace: the install is refused,
// naming the lock file and what stands there, and the thing is left as it is. Once the player
// takes it away the install runs. Run as a user of its own, so that the file modes bind as they
// do for a player.
TEST_F(InstallJob, ALockFileNotTheUsersIsLeftAsItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave a lock file of another user and to run as one";
    constexpr uid_t kPlayer = 65534;
    struct Case {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool node;
        const char* refusal;
    } cases[] = {
        {"another user's", 0, 0644, false, "another user's file"},
        {"another user's, mode 000", 0, 0, false, "another user's file"},
        {"the player's, mode 000", kPlayer, 0, false, "a file this user may not open"},
        {"a device node", kPlayer, 0666, true, "a device"},
    };
    int build = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Publish("demo", build, "bin/run", kBuild1);
        const fs::path lock = root_ / "games/demo" / (std::to_string(build) + ".new.lock");
        if (c.node) ASSERT_EQ(::mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
        else WriteBytes(lock, "");
        ASSERT_EQ(::chown(lock.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(lock.c_str(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::lstat(lock.c_str(), &before), 0);
        for (const auto& e : fs::recursive_directory_iterator(root_.Path()))
            if (e.path() != lock) ASSERT_EQ(::lchown(e.path().c_str(), kPlayer, kPlayer), 0);
        ASSERT_EQ(::chown(root_.Path().c_str(), kPlayer, kPlayer), 0);

        Vorn::Testing::ProcessOptions options;
        options.env["VORN_TEST_SECOND_LAUNCHER_ROOT"] = root_.Path().string();
        options.env["VORN_TEST_SECOND_LAUNCHER_SERVER"] = server_.Base();
        options.env["VORN_TEST_SECOND_LAUNCHER_UID"] = std::to_string(kPlayer);
        options.env["VORN_TEST_SECOND_LAUNCHER_BUILD"] = std::to_string(build);
        options.timeoutMs = 60000;
        const std::vector<std::string> second{fs::read_symlink("/proc/self/exe").string(),
                                              "--gtest_filter=InstallJobSecondLauncher.*"};
        const auto run = Vorn::Testing::RunProcess(second, options);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("second launcher: " + std::to_string(kJobFailed) + " cannot lock " + lock.string() + " (" +
                               c.refusal + " stands at its name and is left as it is)\n"),
                  std::string::npos)
            << run.out;
        struct stat after {};
        ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_FALSE(fs::exists(root_ / "games/demo" / std::to_string(build)));

        ASSERT_EQ(::unlink(lock.c_str()), 0);
        const auto again = Vorn::Testing::RunProcess(second, options);
        EXPECT_NE(again.out.find("second launcher: " + std::to_string(kJobDone) + " \n"), std::string::npos) << again.out;
        ExpectBuild(build, kBuild1);
        EXPECT_FALSE(fs::exists(lock)) << "the lock went with the job";
        ++build;
    }
}
