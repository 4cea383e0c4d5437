// The host entries for the save text, screenshots, crash state, clipboard, links, display and
// web requests, run from scripts in a real session.
#include <chrono>
#include <thread>

#include "Engine/Platform/Util.h"
#include "Games/Ferrant/Session/FerrantTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The smallest table LoadScripts accepts: frame, draw and ui are required, the other entries are
// optional.
const char* kMain = "return { frame = function() end, draw = function() end, ui = function() end }";

class FerrantServices : public Ferrant::Testing::FerrantTest {};

std::string ReadText(const fs::path& path) {
    std::string text;
    Vorn::Package::ReadFile(path, text);
    return text;
}

}  // namespace

TEST_F(FerrantServices, LoadRightAfterSaveReadsItAndTheSessionWritesThePendingTextAsItGoes) {
    Script("main.lua", kMain);
    Start();
    EXPECT_EQ(Eval("return host.load()"), "");
    // The second save may replace the first before the writer's thread takes it, or follow it to
    // disk. host.load waits for the writer to go idle, so it reads runs=2 either way.
    EXPECT_EQ(Eval("host.save('runs=1\\n') host.save('runs=2\\n') return host.load()"), "runs=2\n");
    // Counts accepted host.save calls, not disk writes, so it is 2 even when the first text was
    // replaced unwritten.
    EXPECT_EQ(session->savesThisFrame, 2);
    Eval("host.save('runs=3\\n')");
    // Destroying the session joins the writer's thread, so the file is complete on the next line
    // without any wait here.
    session.reset();
    EXPECT_EQ(ReadText(dir / "save.txt"), "runs=3\n");
    EXPECT_FALSE(fs::exists(dir / "save.txt.tmp"));
}

TEST_F(FerrantServices, CrashStateIsCutToItsFieldsAndReportsShowTheLastSixteenCrumbs) {
    Script("main.lua", kMain);
    Start();
    // Each text is longer than the report keeps: 60 characters come out as 47, 70 as 63 and 100 as
    // 95.
    const std::string s60(60, 's'), l70(70, 'l'), a100(100, 'a');
    Eval("host.crash_state('" + s60 + "', '" + l70 + "', '" + a100 + "')");
    Vorn::Crash::ReportResult report = Vorn::Crash::Report("lua", "boom", "trace");
    EXPECT_NE(report.text.find("State: screen=" + std::string(47, 's') + " level=" + std::string(63, 'l') +
                               " action=" + std::string(95, 'a') + "\n"),
              std::string::npos)
        << report.text;
    // An absent level and action keep the earlier ones.
    Eval("host.crash_state('rooms')");
    report = Vorn::Crash::Report("lua", "boom", "trace");
    EXPECT_NE(report.text.find("State: screen=rooms level=" + std::string(63, 'l') + " action="), std::string::npos);

    // Of twenty crumbs the last sixteen are 5 to 20. The empty one added at the end must not take
    // a place, or crumb 5 would be gone.
    Eval("for i = 1, 20 do host.crash_crumb('crumb ' .. i) end host.crash_crumb('')");
    std::vector<char> buf(24576);
    const size_t n = Vorn::Crash::WriteReportJson(buf.data(), buf.size(), "V-000000", "sig", "lua", "boom", "t", 0);
    const std::string json(buf.data(), n);
    EXPECT_EQ(json.find("\"crumb 4\""), std::string::npos) << json;
    for (int i = 5; i <= 20; ++i) EXPECT_NE(json.find("\"crumb " + std::to_string(i) + "\""), std::string::npos) << i;
}

TEST_F(FerrantServices, OnlyWebLinksReachTheOpener) {
    Script("main.lua", kMain);
    Start();
    int64_t now = 1000;
    // The opener reads the time through this lambda, so the test moves the clock by hand and never
    // sleeps.
    session->linkOpener = Vorn::Util::ScriptLinkOpener([&] { return now; });
    std::vector<std::string> opened;
    Vorn::Util::OpenUrlHook = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    // The three refused links come at the same moment as the first web link, which still opens: a
    // refusal for its scheme does not use up the second's one link.
    EXPECT_EQ(Eval("return tostring(host.open_url('mailto:a@b.c'))"), "false");
    EXPECT_EQ(Eval("return tostring(host.open_url('ftp://x.org/'))"), "false");
    EXPECT_EQ(Eval("return tostring(host.open_url('discord://x'))"), "false");
    EXPECT_EQ(Eval("return tostring(host.open_url('https://vorn.invalid/a'))"), "true");
    // A full second on, in milliseconds; without it the next link would be refused for coming too
    // soon rather than judged by its scheme.
    now += 1000;
    EXPECT_EQ(Eval("return tostring(host.open_url('http://vorn.invalid/b'))"), "true");
    // The hook refers to locals of this test, so it has to be cleared before they go out of scope.
    Vorn::Util::OpenUrlHook = nullptr;
    EXPECT_EQ(opened, (std::vector<std::string>{"https://vorn.invalid/a", "http://vorn.invalid/b"}));
}

// One script call in a loop once started an opener per address: one a second reaches it.
TEST_F(FerrantServices, OpenUrlOpensAtMostOneLinkASecond) {
    Script("main.lua", kMain);
    Start();
    int64_t now = 50000;
    session->linkOpener = Vorn::Util::ScriptLinkOpener([&] { return now; });
    std::vector<std::string> opened;
    Vorn::Util::OpenUrlHook = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    // All forty calls happen at the same clock value: the first opens and the other 39 are
    // refused, each leaving its reason in why.
    EXPECT_EQ(Eval("local n, why = 0 for i = 1, 40 do local ok, w = host.open_url('https://vorn.invalid/' .. i)"
                   " if ok then n = n + 1 else why = w end end return n .. '|' .. why"),
              "1|one link a second");
    // One millisecond short of a second since the link that opened. The refused call here does not
    // restart the wait, since one more millisecond is enough for the next.
    now += 999;
    EXPECT_EQ(Eval("return tostring(host.open_url('https://vorn.invalid/late'))"), "false");
    now += 1;
    EXPECT_EQ(Eval("return tostring(host.open_url('https://vorn.invalid/next'))"), "true");
    // No time has passed since the last opened link, so both rules would refuse this one; the
    // reason given is the scheme.
    EXPECT_EQ(Eval("local ok, why = host.open_url('file:///etc/passwd') return tostring(ok) .. '|' .. why"),
              "false|only http and https links open");
    Vorn::Util::OpenUrlHook = nullptr;
    EXPECT_EQ(opened, (std::vector<std::string>{"https://vorn.invalid/1", "https://vorn.invalid/next"}));
}

// host.save tells a script when its save is refused or the write before it failed.
TEST_F(FerrantServices, SaveSaysWhenItIsRefusedOrTheLastWriteFailed) {
    Script("main.lua", kMain);
    Start();
    // One byte over the cap. SaveText refuses only sizes above it, so a text of exactly 16 MiB
    // would be accepted.
    EXPECT_EQ(Eval("local ok, why = host.save(string.rep('x', 16 * 1024 * 1024 + 1)) return tostring(ok) .. '|' .. why"),
              "false|the save is larger than 16 MiB");
    // The refused text never reached the writer, so it leaves no error behind for this save to
    // report.
    EXPECT_EQ(Eval("return tostring(host.save('runs=1'))"), "true");
    EXPECT_EQ(Eval("return host.load()"), "runs=1");
    // A folder in the save's place: the write fails, and the next save says so.
    fs::remove(session->savePath);
    fs::create_directories(session->savePath / "inside");
    testing::internal::CaptureStderr();
    // The first host.load waits until the write of runs=2 has failed; without it the save of
    // runs=3 could look for the error before it was recorded. The last host.load waits out the
    // write of runs=3, so its message falls inside the captured stderr.
    EXPECT_EQ(Eval("host.save('runs=2') host.load() local ok, why = host.save('runs=3') host.load()"
                   " return tostring(ok) .. '|' .. why"),
              "false|could not save to " + session->savePath.generic_string());
    testing::internal::GetCapturedStderr();
    fs::remove_all(session->savePath);
    // The save of runs=4 still reports the failure of runs=3. Once it has been written the error
    // is empty again, so the save of runs=5 returns true.
    EXPECT_EQ(Eval("host.save('runs=4') host.load() return tostring(host.save('runs=5'))"), "true");
}

TEST_F(FerrantServices, ClipboardGoesThroughTheCurrentWindow) {
    Script("main.lua", kMain);
    Start();
    // Needs a current GLFW context: without one clip_set returns false and clip_get gives an empty
    // string.
    EXPECT_EQ(Eval("return tostring(host.clip_set('parcel 42'))"), "true");
    EXPECT_EQ(Eval("return host.clip_get()"), "parcel 42");
}

TEST_F(FerrantServices, DisplayEntriesClampAndStore) {
    Script("main.lua", kMain);
    Start();
    Eval("host.crt_mix(2)");
    EXPECT_FLOAT_EQ(session->crtStrength, 1.0f);
    Eval("host.crt_mix(-1)");
    EXPECT_FLOAT_EQ(session->crtStrength, 0.0f);
    Eval("host.crt_mix(0/0)");
    EXPECT_FLOAT_EQ(session->crtStrength, 0.0f);
    // A value the setter never stores, so the check below shows that false writes 0 and does not
    // just leave the mode alone.
    session->display.mode = -1;
    Eval("host.set_fullscreen(false)");
    EXPECT_EQ(session->display.mode, 0);
    EXPECT_EQ(Eval("host.set_fullscreen(true) host.set_crt(true) return tostring(host.fullscreen() and host.crt())"),
              "true");
    EXPECT_EQ(session->display.mode, 1);
}

TEST(FerrantShotPath, OnlyPpmFilesInsideTheShotsFolder) {
    const std::string shots = "/tmp/shots";
    // An empty want stands for a refused path. /tmp/shotsx shares its first letters with the
    // folder but is a sibling, which the relative path shows by starting with "..". The two paths
    // ending in "/.." fail the test for the .ppm ending before any folder is compared.
    struct Case {
        std::string folder, path, want;
    } cases[] = {
        {shots, "newsstand.ppm", "/tmp/shots/newsstand.ppm"},
        {shots, "a/b/../c.ppm", "/tmp/shots/a/c.ppm"},
        {shots, "/tmp/shots/x.ppm", "/tmp/shots/x.ppm"},
        {shots + "/", "x.ppm", "/tmp/shots/x.ppm"},
        {shots, "../x.ppm", ""},
        {shots, "/tmp/shotsx/x.ppm", ""},
        {shots, "/etc/passwd.ppm", ""},
        {shots, "x.png", ""},
        {shots, ".ppm/..", ""},
        {shots, "x.ppm/..", ""},
        {"", "x.ppm", ""},
    };
    for (const Case& c : cases) {
        const auto got = Ferrant::ShotPath(c.folder, c.path);
        EXPECT_EQ(got ? got->string() : "", c.want) << c.folder << " " << c.path;
    }
}

TEST_F(FerrantServices, CaptureQueuesAnAllowedPathAndRefusesOthersWithOneLine) {
    Script("main.lua", kMain);
    const fs::path shots = dir / "shots";
    Start({{"ferrant.shots", shots.string()}});
    Eval("host.capture('sub/one.ppm')");
    EXPECT_EQ(session->TakeScreenshotPath(), (shots / "sub/one.ppm").string());
    // RequestCapture makes the missing folders itself, before any picture is written.
    EXPECT_TRUE(fs::is_directory(shots / "sub"));
    testing::internal::CaptureStderr();
    Eval("host.capture('../../escape.ppm')");
    const std::string err = testing::internal::GetCapturedStderr();
    // Taking the first path emptied the request, and the refused one queued nothing in its place.
    EXPECT_EQ(session->TakeScreenshotPath(), "");
    EXPECT_EQ(err.rfind("FERRANT ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(FerrantServices, FetchKeepsEightRequestsAndDeliversTheirReplies) {
    Script("main.lua", kMain);
    Start();
    Vorn::Testing::ChildProcess server{
        {"python3", (Vorn::Testing::SourceDir() / "Tests/fixtures/online/http_server.py").string()}};
    // The line the server prints is its port, which completes the address.
    const std::string url = "http://127.0.0.1:" + server.ReadLine() + "/delay";
    // Ids count up from 1, so the eighth request has id 8. The server answers this address late,
    // so all eight are still open when the ninth is asked for and gets nil.
    EXPECT_EQ(Eval("ids = {} for i = 1, 8 do ids[i] = host.fetch('" + url + "') end return tostring(ids[8])"), "8");
    EXPECT_EQ(Eval("return tostring(host.fetch('" + url + "'))"), "nil");
    EXPECT_EQ(Eval("return tostring(host.fetch('http://example.com/'))"), "nil");
    std::string body = "nil";
    // Polls up to 200 times, 20 ms apart, so a reply has about four seconds to arrive and the loop
    // ends as soon as it does. Eval turns a missing reply into the text "nil", which is what the
    // loop tests for.
    for (int i = 0; i < 200 && body == "nil"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        body = Eval("local r = host.fetched(1) return r and r.text or nil");
    }
    EXPECT_EQ(body, "late");
}
