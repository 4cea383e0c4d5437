// The scripts' web requests, sign-in and game library tables, run in a session against the
// local web service.
#include <sys/stat.h>

#include "Engine/Platform/Util.h"
#include "Games/Launcher/Session/SessionTestSupport.h"

using namespace LauncherTest;
using Vorn::Testing::ReadBytes;
using Vorn::Testing::WriteBytes;

namespace {

// Both hooks do nothing, so whatever the tables do in these tests comes from the Lua that the
// tests pass to Run and Text.
const char* kPlain = "return { frame = function() end, ui = function() end }\n";

// A game that records its environment, stays a moment and exits with the code.
std::string Program(int exitCode) {
    // The environment goes to a temporary name first and is then renamed, so env.txt is complete
    // as soon as it exists. The sleep leaves time to see the game running, and a non-zero exit
    // code makes its end count as a crash.
    return "#!/bin/sh\nenv > \"$PWD/env.tmp\"\nmv \"$PWD/env.tmp\" \"$PWD/env.txt\"\nsleep 0.3\nexit " +
           std::to_string(exitCode) + "\n";
}

}  // namespace

TEST_F(SessionOnServer, NetRequestsAndPolls) {
    Script("main.lua", kPlain);
    WriteBytes(server.Root() / "pages/catalog", "game\ttamsek\t3\tPim & Posy\tcook\n");
    // One byte more than kRequestReplyCap (1048576), the smallest reply that is too long.
    WriteBytes(server.Root() / "pages/big", std::string(1048577, 'x'));
    WriteBytes(server.Root() / "account/invite", "not invited");
    WriteBytes(server.Root() / "account/invite.status", "403");
    Start();
    EXPECT_EQ(Text("net.server()"), server.Base());
    // Ids are given out in call order, so the get, the post and the second get become 1, 2 and 3.
    Run("a = net.get('catalog?x=1&y=%20z') b = net.post('invite', '{}') c = net.get('big')");
    EXPECT_EQ(Text("a .. ',' .. b .. ',' .. c"), "1,2,3") << "get and post share the ids";
    Run("got = {}");
    // A finished request is handed out once, so an id that already has its result must not be
    // polled again: the nil would overwrite it. The test is for nil and not for truth because
    // false is the ok value of a finished request that failed.
    ASSERT_TRUE(FramesUntil("(function() for _, id in ipairs({a, b, c}) do if not got[id] then "
                            "local ok, status, reply, err = net.poll(id) "
                            "if ok ~= nil then got[id] = {ok, status, reply, err} end end end "
                            "return got[a] ~= nil and got[b] ~= nil and got[c] ~= nil end)()"));
    EXPECT_EQ(Text("table.concat({tostring(got[a][1]), got[a][2], got[a][3], '[' .. got[a][4] .. ']'}, '|')"),
              "true|200|game\ttamsek\t3\tPim & Posy\tcook\n|[]");
    // A refusal by the server is still an answer: ok is false, but the status and the reply text
    // come through and the error text stays empty.
    EXPECT_EQ(Text("table.concat({tostring(got[b][1]), got[b][2], got[b][3], '[' .. got[b][4] .. ']'}, '|')"),
              "false|403|not invited|[]");
    EXPECT_EQ(Text("tostring(got[c][1]) .. '|' .. got[c][4]"), "false|the reply was too long");
    // Request a was handed out above, 99 was never started and 2^40 is beyond INT32_MAX. Each
    // gives nil, and the leading 1 shows that it is a single nil and not four values.
    EXPECT_EQ(Text("select('#', net.poll(a)) .. tostring(net.poll(a)) .. tostring(net.poll(99)) .. tostring(net.poll(2^40))"),
              "1nilnilnil");
    EXPECT_EQ(server.Requests("/api/launcher/catalog").at(0).path, "/api/launcher/catalog?x=1&y=%20z");

    // Wrong types, a missing body and a fractional id raise a Lua error instead of being
    // converted; even the text '1' is no id.
    for (const char* bad : {"net.get(5)", "net.post('x')", "net.poll(1.5)", "net.poll('1')"})
        EXPECT_NE(Try(bad), "") << bad;

    // Nothing is expected to listen on port 1, so this request ends without any HTTP answer:
    // status 0, an empty reply and only the error text set.
    Start({{"launcher.server", "http://127.0.0.1:1"}});
    Run("d = net.post('session', '{}')");
    EXPECT_EQ(Text("d"), "1") << "a new session counts from 1";
    ASSERT_TRUE(FramesUntil("(function() r = {net.poll(d)} return r[1] ~= nil end)()"));
    EXPECT_EQ(Text("table.concat({tostring(r[1]), r[2], '[' .. r[3] .. ']', r[4]}, '|')"),
              "false|0|[]|no answer from the server");
}

TEST_F(SessionOnServer, SignInThroughTheTable) {
    std::vector<std::string> opened;
    Vorn::Util::OpenUrlHook = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    // The hook is global and refers to the local list, so it has to go even when a failed ASSERT
    // leaves the test early. Declared after the list, this object is destroyed before it.
    struct Unhook {
        ~Unhook() { Vorn::Util::OpenUrlHook = nullptr; }
    } unhook;
    Script("main.lua", kPlain);
    Start({{"launcher.browser", "0"}});
    EXPECT_EQ(Text("select('#', signin.state()) .. signin.state() .. '[' .. signin.address() .. ']'"), "1idle[]");
    Run("signin.start()");
    // The address is empty until the sign-in has one to show, so frames run until it appears.
    ASSERT_TRUE(FramesUntil("signin.address() ~= ''"));
    EXPECT_TRUE(opened.empty()) << "launcher.browser=0 opens no browser";
    const std::string address = Text("signin.address()");
    std::string grant;
    // The test plays the browser: it fetches the address, takes the reply as the grant and brings
    // that to the local port named in the address.
    ASSERT_TRUE(Vorn::Http::GetText(address, {}, grant, 4096, nullptr).ok);
    const int port = std::stoi(Launcher::SignIn::QueryValue(address, "port"));
    Browse(port, BrowserGet("/signed-in?grant=" + grant));
    ASSERT_TRUE(FramesUntil("signin.state() ~= 'waiting'"));
    EXPECT_EQ(Text("table.concat({signin.state()}, '|')"), "done|S-" + grant.substr(0, 16) + "|Test Player");

    // A finished sign-in can be started again in the same session; this one ends with the browser
    // reporting an error.
    Run("signin.start()");
    ASSERT_TRUE(FramesUntil("signin.address() ~= ''"));
    Browse(std::stoi(Launcher::SignIn::QueryValue(Text("signin.address()"), "port")),
           BrowserGet("/signed-in?error=declined"));
    ASSERT_TRUE(FramesUntil("signin.state() ~= 'waiting'"));
    EXPECT_EQ(Text("table.concat({signin.state()}, '|')"), "failed|it was turned down in the browser");

    Start();
    Run("signin.start()");
    ASSERT_TRUE(FramesUntil("signin.address() ~= ''"));
    // The list still counts from the first session, which opened nothing, so the one entry belongs
    // to this start.
    ASSERT_EQ(opened.size(), 1u) << "without launcher.browser=0 the browser opens";
    EXPECT_EQ(opened[0], Text("signin.address()"));
    Run("signin.cancel()");
    EXPECT_EQ(Text("signin.state()"), "cancelled");
}

TEST_F(SessionOnServer, LibraryTable) {
    Script("main.lua", kPlain);
    // Alpha is two files, the program and 10 bytes of data, which the sizes below add up. Beta is
    // published without a title and is later shown by its id.
    server.Publish("alpha", 1, "run.sh", {{"run.sh", Program(3)}, {"data.txt", "alpha data"}}, "Alpha Game");
    server.Publish("beta", 2, "run.sh", {{"run.sh", Program(5)}});
    Start();

    EXPECT_NE(Try("lib.install('alpha', 2.5)"), "");
    EXPECT_NE(Try("lib.plan('alpha', 2.5)"), "");
    // Build 0 is out of range and the capital in 'Alpha' makes it no game id. Both are refused
    // before a job is made, so there is none to find.
    EXPECT_EQ(Text("tostring(lib.install('alpha', 0)) .. tostring(lib.install('Alpha', 1)) .. tostring(lib.job('alpha'))"),
              "falsefalsenil");
    EXPECT_EQ(Text("tostring(lib.plan('Alpha', 1)) .. tostring(lib.installed('alpha')) .. #lib.installed_games()"),
              "falsenil0");

    // The first call only starts the plan and gives a single nil; calling again with the same game
    // and build picks up the result.
    EXPECT_EQ(Text("select('#', lib.plan('alpha', 1)) .. tostring(lib.plan('alpha', 1))"), "1nil");
    ASSERT_TRUE(FramesUntil("lib.plan('alpha', 1) ~= nil"));
    const std::string program = Program(3);
    // The extra parentheses cut the call to its first value; select then adds the bytes and the
    // file count.
    EXPECT_EQ(Text("table.concat({tostring((lib.plan('alpha', 1))), select(2, lib.plan('alpha', 1))}, '|')"),
              "true|" + std::to_string(program.size() + 10) + "|2");

    Run("states = {} assert(lib.install('alpha', 1)) assert(lib.install('beta', 2))");
    // Which states in between are seen depends on timing, so each change is recorded but only the
    // last one, done, is checked.
    ASSERT_TRUE(FramesUntil("(function() local s = lib.job('alpha') "
                            "if states[#states] ~= s then states[#states + 1] = s end "
                            "return s == 'done' or s == 'failed' end)()"));
    ASSERT_TRUE(FramesUntil("lib.job('beta') == 'done'"));
    const std::string states = Text("table.concat(states, ',')");
    EXPECT_EQ(states.substr(states.size() - 4), "done") << states;
    // The order is state, bytes so far, bytes in total, files done, files in total, error text
    // (empty here) and build.
    EXPECT_EQ(Text("table.concat({lib.job('alpha')}, '|')"),
              "done|" + std::to_string(program.size() + 10) + "|" + std::to_string(program.size() + 10) + "|2|2||1");
    EXPECT_EQ(Text("table.concat({lib.installed('alpha')}, '|')"), "1|notes|Alpha Game|channel");
    EXPECT_EQ(Text("table.concat(lib.installed_games(), ',')"), "alpha,beta");

    Run("lib.set_player('discord', 'Pat', 'ticket-1')");
    EXPECT_EQ(Text("table.concat({tostring(lib.play('alpha')), select(2, lib.play('nope'))}, '|')"),
              "true|it is not installed");
    EXPECT_EQ(Text("tostring(lib.running('alpha')) .. tostring(lib.any_running())"), "truetrue");
    ASSERT_TRUE(FramesUntil("not lib.any_running()"));
    // Beta starts only after alpha has ended, which fixes the order in which the two crashes are
    // taken below.
    Run("assert(lib.play('beta'))");
    ASSERT_TRUE(FramesUntil("not lib.running('beta')"));
    Frame();
    const std::string env = ReadBytes(home / "games/alpha/1/env.txt");
    EXPECT_NE(env.find("VORN_PLAYER_NAME=Pat\n"), std::string::npos) << env;
    EXPECT_NE(env.find("VORN_PLAYER_VIA=discord\n"), std::string::npos);
    EXPECT_NE(env.find("VORN_PLAYER_TICKET=ticket-1\n"), std::string::npos);
    // The limits 1 and 3 leave out the report id and the reported flag; table.concat would raise
    // an error on a boolean.
    EXPECT_EQ(Text("table.concat({lib.take_crash()}, '|', 1, 3)"), "alpha|Alpha Game|3");
    EXPECT_EQ(Text("table.concat({lib.take_crash()}, '|', 1, 3)"), "beta|beta|5");
    EXPECT_EQ(Text("select('#', lib.take_crash()) .. tostring(lib.take_crash())"), "1nil");

    // No folder is opened for a game that is not installed, and a restart that starts nothing must
    // not ask to quit either.
    EXPECT_EQ(Text("tostring(lib.open_folder('gamma')) .. tostring(lib.self_newer()) .. tostring(lib.restart())"),
              "falsefalsefalse");
    EXPECT_FALSE(session->QuitRequested());
    EXPECT_EQ(Text("table.concat({tostring(lib.remove('alpha'))}, '|') .. tostring(lib.installed('alpha'))"),
              "truenil");
    // Removing takes the whole folder of the game, not only the folder of build 1.
    EXPECT_FALSE(std::filesystem::exists(home / "games/alpha"));
}
