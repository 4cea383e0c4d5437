/*
 * Calls the online functions from short Lua chunks and compares their results as text. Each
 * fixture test gets a fresh Lua state and Requests, bound under the global name host. The Social
 * hooks and the Steam connection are shared by the whole process, so TearDown resets them. The
 * account values come from environment variables set before main runs, and the fetch test starts
 * its own local server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/Online/Hooks.h"
#include "Engine/Online/OnlineTable.h"
#include "Engine/Online/PlayerIdentity.h"
#include "Engine/Online/Steam.h"
#include "Engine/Testing/TestSupport.h"

using namespace Vorn::Online;

namespace {

// The Launcher's hand-over, in place before the identity is first read.
const bool launcherEnvironment = [] {
    // The lambda runs while the static launcherEnvironment is initialised. The final argument 1
    // replaces a value already in the environment.
    setenv("VORN_PLAYER_VIA", "vorn", 1);
    setenv("VORN_PLAYER_NAME", "Chef Ada", 1);
    setenv("VORN_PLAYER_TICKET", "t-123", 1);
    return true;
}();

class OnlineTable : public ::testing::Test {
protected:
    sol::state lua;
    Requests requests;
    void SetUp() override {
        lua.open_libraries(sol::lib::base, sol::lib::string);
        Bind(lua.create_named_table("host"), requests, "com.vorn.zoftr.ach.");
    }
    void TearDown() override {
        // Hooks may hold references to a test's locals, so none may stay installed for the next
        // test.
        Social::Install(Social{});
        Vorn::Steam::Shutdown();
        Vorn::Steam::ResetForTests();
    }
    void ConnectSteam() {
        // The folder has to be set before Start, which looks for the library there. What Start
        // prints is captured and dropped.
        Vorn::Steam::SetLibraryFolder(std::string(FAKE_STEAM_ROOT) + "/full");
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Vorn::Steam::Start(480));
        testing::internal::GetCapturedStdout();
    }
    // Runs a chunk and returns its first result as text (tostring of it).
    std::string Eval(const std::string& chunk) {
        // The inner function lets a chunk hold several statements and its own return. A chunk must
        // return something, if only nil, since tostring with no argument is a Lua error.
        sol::protected_function_result r = lua.safe_script("return tostring((function() " + chunk + " end)())");
        // Errors come back as text too, so tests can search them for Lua's message.
        if (!r.valid()) return "error: " + r.error_text();
        return r.get<std::string>();
    }
};

struct LocalServer {
    Vorn::Testing::ChildProcess child{
        {"python3", (Vorn::Testing::SourceDir() / "Tests/fixtures/online/http_server.py").string()}};
    // Must stay below child: members are initialised in the order of declaration, and this one
    // reads the port from the running process. It ends in a slash, so the paths in the chunks have
    // none.
    std::string base = "http://127.0.0.1:" + child.ReadLine() + "/";
};

}  // namespace

TEST(PlayerIdentity, KeepsTheLaunchersAccountOnlyWhenItIsWellFormed) {
    // These two strings sit on either side of the length limit: 200 characters are kept and 201
    // refused, for the name as for the ticket.
    const std::string n200(200, 'n'), n201(201, 'n');
    struct Case {
        std::string via, name, ticket;
        bool kept;
    } cases[] = {
        {"vorn", "Ada", "t", true},
        {"vorn", "Ada", "", true},
        {"", "Ada", "t", false},
        {"vorn", "", "t", false},
        {"vorn", n200, n200, true},
        {"vorn", n201, "t", false},
        {"vorn", "Ada", n201, false},
    };
    for (const Case& c : cases) {
        Identity got = ReadIdentity(c.via, c.name, c.ticket);
        if (c.kept) {
            EXPECT_EQ(got.via, c.via);
            EXPECT_EQ(got.name, c.name);
            EXPECT_EQ(got.ticket, c.ticket);
        } else {
            // One bad field discards all three, so no half-filled identity comes out. An empty
            // ticket is no fault, unlike an empty via or name.
            EXPECT_TRUE(got.via.empty() && got.name.empty() && got.ticket.empty()) << c.name.size();
        }
    }
}

TEST_F(OnlineTable, AccountComesFromTheLauncherUnlessSteamRuns) {
    ASSERT_TRUE(launcherEnvironment);
    EXPECT_EQ(Eval("local a = host.account() return a.via .. '|' .. a.name .. '|' .. a.ticket"), "vorn|Chef Ada|t-123");
    InstallName();
    EXPECT_EQ(NameSource()(), "Chef Ada");
    EXPECT_EQ(Eval("return host.steam_running()"), "false");

    // The launcher's variables are still set here, so this shows that Steam takes precedence.
    // InstallName is not called again: the installed source must look the name up afresh.
    ConnectSteam();
    // The ticket goes through tostring because it is nil under Steam, and joining nil to a string
    // would raise an error.
    EXPECT_EQ(Eval("local a = host.account() return a.via .. '|' .. a.name .. '|' .. tostring(a.ticket)"),
              "steam|Posy Player|nil");
    EXPECT_EQ(NameSource()(), "Posy Player");
    EXPECT_EQ(Eval("return host.steam_running()"), "true");
    EXPECT_EQ(Eval("return host.os"), "linux");
}

TEST_F(OnlineTable, AchievementsReachSteamAndTheSocialService) {
    std::vector<std::pair<std::string, double>> reported;
    bool signedIn = false;
    Social social;
    // The hooks capture by reference, so the test can change signedIn later and read what was
    // reported.
    social.reportAchievement = [&](const std::string& id, double percent) { reported.emplace_back(id, percent); };
    social.signedIn = [&] { return signedIn; };
    social.show = [] {};
    social.serviceName = "Play Arcade";
    Social::Install(std::move(social));

    // An empty id is turned away before any hook runs, so it leaves no entry in the expected list.
    EXPECT_EQ(Eval("return host.achieve('')"), "false");
    // False is the signed-in answer, not a sign that nothing was sent: the 50 still reaches the
    // hook, as the first expected entry shows.
    EXPECT_EQ(Eval("return host.achieve('First_Dish', 50)"), "false");  // no Steam, not signed in
    signedIn = true;
    // Text that is no number counts as an absent percentage, so 100 is reported.
    EXPECT_EQ(Eval("return host.achieve('First_Dish', 'lots')"), "true");
    EXPECT_EQ(Eval("return host.social_service() .. tostring(host.social_available())"), "Play Arcadetrue");

    ConnectSteam();
    signedIn = false;
    // True because Steam is connected, although nobody is signed in. At 50 percent nothing is
    // queued for Steam.
    EXPECT_EQ(Eval("return host.achieve('half', 50)"), "true");
    EXPECT_EQ(Vorn::Steam::QueuedAchievements(), "");
    // 150 is clamped to 100 and therefore queued. Steam's queue shows the id in capitals without
    // the prefix, while the social hook gets it as written, with the prefix.
    EXPECT_EQ(Eval("return host.achieve('Full_Marks', 150)"), "true");
    EXPECT_EQ(Vorn::Steam::QueuedAchievements(), "FULL_MARKS");
    EXPECT_NE(Eval("return host.achieve(12)").find("bad argument #1"), std::string::npos);

    const std::vector<std::pair<std::string, double>> expected{
        {"com.vorn.zoftr.ach.First_Dish", 50}, {"com.vorn.zoftr.ach.First_Dish", 100},
        {"com.vorn.zoftr.ach.half", 50}, {"com.vorn.zoftr.ach.Full_Marks", 100}};
    EXPECT_EQ(reported, expected);

    Social::Install(Social{});  // emptied again
    // The service name is now empty, so the joined text is just the false of social_available.
    EXPECT_EQ(Eval("return host.social_service() .. tostring(host.social_available())"), "false");
    EXPECT_EQ(Eval("host.social_show() return 'shown'"), "shown");
}

TEST_F(OnlineTable, FetchesRunInTheBackgroundAndAreCollectedOnce) {
    LocalServer server;
    lua["base"] = server.base;
    EXPECT_EQ(Eval("return host.fetch('ftp://example.com/')"), "nil");
    EXPECT_EQ(Eval("return host.fetch('http://example.com/')"), "nil");
    EXPECT_NE(Eval("return host.fetch(nil)").find("bad argument #1"), std::string::npos);
    // The id is 1 although calls were refused before it: a refusal uses up no id.
    EXPECT_EQ(Eval("return host.fetch(base .. 'echo', 'posted')"), "1");
    // Together with request 1 these fill all eight places. They go to the delayed address so that
    // they are still running at the checks that follow.
    for (int i = 2; i <= 8; ++i) EXPECT_EQ(Eval("return host.fetch(base .. 'delay', 7)"), std::to_string(i));
    EXPECT_EQ(Eval("return host.fetch(base .. 'echo')"), "nil");  // eight already pending
    EXPECT_EQ(Eval("return host.fetched(8)"), "nil");            // still running

    std::string got = "nil";
    // Polls for up to 500 times 10 ms, about 5 seconds, since fetched never waits.
    for (int i = 0; i < 500 && got == "nil"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = Eval("local r = host.fetched(1) return r and (tostring(r.ok) .. r.status .. r.text) or nil");
    }
    EXPECT_NE(got.find("true200"), std::string::npos) << got;
    EXPECT_NE(got.find("\"body\": \"posted\""), std::string::npos) << got;
    // The first collection removed the entry, so the same id now looks like one never issued.
    EXPECT_EQ(Eval("local r = host.fetched(1) return tostring(r.ok) .. r.status .. '[' .. r.text .. ']'"), "false0[]");
    EXPECT_EQ(Eval("local r = host.fetched(99.7) return r.status"), "0");
    EXPECT_NE(Eval("return host.fetched('1')").find("bad argument #1"), std::string::npos);
    EXPECT_NE(Eval("return host.fetch(12)").find("bad argument #1"), std::string::npos);
    // A freed place takes a new request, with a new id; a body that is no string is sent empty.
    EXPECT_EQ(Eval("return host.fetch(base .. 'echo', {1})"), "9");
    got = "nil";
    for (int i = 0; i < 500 && got == "nil"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = Eval("local r = host.fetched(9) return r and r.text or nil");
    }
    EXPECT_NE(got.find("\"body\": \"\""), std::string::npos) << got;
    // Drops requests 2 to 8, which were never collected, before the local server is destroyed.
    requests.pending.clear();
}

TEST_F(OnlineTable, RandomIdsAreFreshHexadecimal) {
    std::string a = Eval("return host.random_id()"), b = Eval("return host.random_id()");
    // The length also shows that leading zeros are kept in each group of eight digits.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_NE(a, b);
}
