// The stats and leaderboard clients against a local stand-in of the web service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "Engine/Online/Hooks.h"
#include "Engine/Online/Http.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Nivo/Services/Board.h"
#include "Games/Nivo/Services/Stats.h"

namespace fs = std::filesystem;
using namespace Nivo;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

struct Request {
    std::string method, path, body;
};

// One service process is shared by the whole suite, while each test gets its own fixture object,
// folder and seen_. Requests pile up across tests, and the Log call in SetUp moves seen_ past the
// older ones.
class Service : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new Vorn::Testing::ChildProcess(
            {"python3", (Vorn::Testing::SourceDir() / "Tests/fixtures/nivo/service.py").string()});
        // The service names its port on its first line of output; an empty line counts as a failed
        // start.
        const std::string port = server_->ReadLine();
        ASSERT_FALSE(port.empty()) << "the test service did not start";
        host_ = "http://127.0.0.1:" + port;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // An address answered with status and the named canned body.
    static std::string Url(int status, const std::string& body, const std::string& rest) {
        // The wanted status and body are part of the path: 500, "empty" and "/stats" give
        // /reply/500/empty/stats, so a test picks its reply through the address it hands the
        // client.
        return host_ + "/reply/" + std::to_string(status) + "/" + body + rest;
    }
    // Every request since the last call.
    std::vector<Request> Log() {
        const Vorn::Http::Reply r = Vorn::Http::FetchSync(host_ + "/log", "", false);
        EXPECT_TRUE(r.ok);
        std::vector<Request> all;
        std::istringstream in(r.body);
        std::string line;
        while (std::getline(in, line)) {
            Request q;
            // The first two tabs part method, path and body; later tabs stay in the body.
            const size_t a = line.find('\t'), b = line.find('\t', a + 1);
            q.method = line.substr(0, a);
            q.path = line.substr(a + 1, b - a - 1);
            q.body = line.substr(b + 1);
            all.push_back(q);
        }
        // The reply holds the older requests too, so the first seen_ of them are skipped. The min
        // keeps the iterator in range if the log comes back shorter than before, as after a failed
        // fetch.
        std::vector<Request> fresh(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }
    void SetUp() override { Log(); }

    Vorn::Testing::TempDir dir{"nivo-service"};
    size_t seen_ = 0;
    static inline Vorn::Testing::ChildProcess* server_ = nullptr;
    static inline std::string host_;
};

void Settle(StatsClient& stats) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A finished post is noticed only by Poll, so the wait has to drive it; ten seconds bound a
    // service that does not answer.
    while (stats.Posting() && std::chrono::steady_clock::now() < end) {
        stats.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(stats.Posting());
}

TEST_F(Service, StatsPostOneBodyInKeyOrder) {
    std::vector<std::string> events;
    Vorn::Analytics table;
    table.logEvent = [&](const std::string& name, const std::vector<Vorn::Analytics::Param>& params) {
        std::string line = name;
        for (const auto& p : params)
            line += " " + p.name + "=" +
                    (std::holds_alternative<int64_t>(p.value) ? std::to_string(std::get<int64_t>(p.value))
                                                              : std::get<std::string>(p.value));
        events.push_back(line);
    };
    Vorn::Analytics::Install(std::move(table));

    StatsClient stats(dir / "save.ini", Url(200, "empty", "/api/hollowmere/stats"));
    EXPECT_EQ(stats.PendingPath(), dir / "stats-pending.txt");
    stats.Count("run_start", 0, "", -1, -1);
    stats.Count("chapter_won", 0, "", 3, 3);
    stats.Count("chapter_won", 1, "storm", 3, 3);
    stats.Count("chapter_won", 1, "storm", 3, 3);
    // The newline becomes _ when counted, and the quote and backslash go when the body is built:
    // the name is posted as abc_ and the value 1.25 as 125.
    stats.Count("a\"b\\c\n", 8, "deep", 2, 1.25);
    // run_start and the odd name reach no hook. The first win is chapter 0 with an empty mode, so
    // it brings a second event.
    EXPECT_THAT(events, ElementsAre("chapter_won chapter=0 mode= stars=3", "pine_hollow_won",
                                    "chapter_won chapter=1 mode=storm stars=3",
                                    "chapter_won chapter=1 mode=storm stars=3"));
    // The installed hook writes to the local events list and the table outlives the test, so it is
    // emptied here.
    Vorn::Analytics::Install(Vorn::Analytics{});

    stats.Flush();
    EXPECT_TRUE(stats.Posting());
    EXPECT_TRUE(fs::exists(stats.PendingPath()));  // kept until the service confirms
    // This has the same key as a count already being posted, yet it must stay out of that batch
    // and wait in the queue.
    stats.Count("run_start", 0, "", -1, -1);
    stats.Flush();  // one post at a time
    Settle(stats);
    EXPECT_EQ(stats.Confirmed(), 1);
    const std::vector<Request> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/reply/200/empty/api/hollowmere/stats");
    // Entries follow key order, not the order of counting: run_start came first and ends the list.
    // The two equal storm wins share one entry with count 2.
    EXPECT_EQ(log[0].body,
              R"({"game":"hollowmere","v":"0.8.3","p":"linux","c":[["abc_",8,"deep",2,125,1],)"
              R"(["chapter_won",0,"",3,300,1],["chapter_won",1,"storm",3,300,2],["run_start",0,"",-1,-100,1]]})");
    // What came in meanwhile waits for the next flush, and on disk.
    EXPECT_EQ(stats.Queued().size(), 1u);
    EXPECT_EQ(Vorn::Testing::ReadBytes(stats.PendingPath()), "run_start 0 - -1 -100 1\n");
    stats.Flush();
    Settle(stats);
    EXPECT_FALSE(fs::exists(stats.PendingPath()));
    EXPECT_TRUE(stats.Queued().empty());
}

TEST_F(Service, AFailedPostKeepsTheCountsForTheNextFlush) {
    {
        // This client is gone before the next is made, so the later one can know the counts only
        // from the file.
        StatsClient stats(dir / "save.ini", Url(500, "empty", "/stats"));
        stats.Count("return_day", -1, "", 4, -1);
        stats.Count("chapter_won", 2, "deep", 1, 1);
        stats.Flush();
        Settle(stats);
        EXPECT_EQ(stats.Failed(), 1);
        EXPECT_EQ(stats.Queued().size(), 2u);
        EXPECT_EQ(Vorn::Testing::ReadBytes(stats.PendingPath()),
                  "chapter_won 2 deep 1 100 1\nreturn_day -1 - 4 -100 1\n");
    }
    // A later run sends them; nothing was retried in between.
    ASSERT_EQ(Log().size(), 1u);
    StatsClient later(dir / "save.ini", Url(200, "empty", "/stats"));
    EXPECT_EQ(later.Queued().size(), 2u);
    later.Flush();
    Settle(later);
    const std::vector<Request> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0].body, HasSubstr(R"([["chapter_won",2,"deep",1,100,1],["return_day",-1,"",4,-100,1]])"));
    EXPECT_FALSE(fs::exists(later.PendingPath()));
}

TEST_F(Service, CountsSaturateAndOddPendingLinesAreDropped) {
    StatsClient stats(dir / "save.ini", Url(200, "empty", "/stats"));
    // One count more than the cap of 100000: the last one is dropped, not wrapped.
    for (int i = 0; i < 100001; ++i) stats.Count("tap", -1, "", -1, -1);
    ASSERT_EQ(stats.Queued().size(), 1u);
    EXPECT_EQ(stats.Queued().begin()->second, 100000);

    // Three keys survive. Both good lines share a key, so 4 and 150000 end at the cap of 100000. A
    // mode of 16 letters just fits, while one of 17, or a name of 33, drops the line. Counts below
    // 1, missing fields and words in place of numbers drop theirs too.
    Vorn::Testing::WriteBytes(dir / "stats-pending.txt",
                              "good 1 - 2 3 4\n"
                              "zero 1 - 2 3 0\n"
                              "negative 1 - 2 3 -5\n"
                              "longmode 1 abcdefghijklmnopq 2 3 1\n"
                              "okmode 1 abcdefghijklmnop 2 3 1\n" +
                                  std::string(33, 'n') + " 1 - 2 3 1\n"
                                  "short 1 - 2\n"
                                  "words one - 2 3 1\n"
                                  "good 1 - 2 3 150000\n"
                                  "tap -1 - -1 -100 7\n");
    StatsClient loaded(dir / "save.ini", Url(200, "empty", "/stats"));
    std::vector<std::string> names;
    for (const auto& [key, count] : loaded.Queued()) names.push_back(key.name + ":" + key.mode + ":" + std::to_string(count));
    EXPECT_THAT(names, ElementsAre("good::100000", "okmode:abcdefghijklmnop:1", "tap::7"));

    // A save path with no folder keeps the file in the working folder.
    StatsClient bare("save.ini", "");
    EXPECT_EQ(bare.PendingPath(), fs::path("stats-pending.txt"));
    EXPECT_EQ(bare.Url(), kStatsUrl);
    // A plain http address on another host is not allowed and gives way to the default, though the
    // loopback address of the test service is accepted.
    EXPECT_EQ(StatsClient("save.ini", "http://example.com/x").Url(), kStatsUrl);
}

TEST_F(Service, StatsOffCountsSendsAndWritesNothing) {
    // The constructor loads this line, so SetOff is also shown emptying a queue that came from
    // disk and removing its file.
    Vorn::Testing::WriteBytes(dir / "stats-pending.txt", "old 1 - 2 3 4\n");
    StatsClient stats(dir / "save.ini", Url(200, "empty", "/stats"));
    int events = 0;
    Vorn::Analytics table;
    table.logEvent = [&](const std::string&, const std::vector<Vorn::Analytics::Param>&) { ++events; };
    Vorn::Analytics::Install(std::move(table));
    stats.SetOff(true);
    stats.Count("chapter_won", 0, "", 3, 3);
    stats.Flush();
    stats.Poll();
    Vorn::Analytics::Install(Vorn::Analytics{});
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(stats.Posting());
    EXPECT_TRUE(stats.Queued().empty());
    EXPECT_FALSE(fs::exists(dir / "stats-pending.txt"));
    // Gives a request sent by mistake time to reach the service before the log is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Log().empty());
}

// 32 lower-case hex digits, the form the board client wants; bad ids are cut from it further down.
const std::string kId = "0123456789abcdef0123456789abcdef";

void Settle(BoardClient& board, NivoSave& save, bool* changed = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool any = false;
    auto busy = [&] {
        for (int k = 0; k < BoardClient::KindCount; ++k)
            if (board.InFlight(static_cast<BoardClient::Kind>(k))) return true;
        return false;
    };
    while (busy() && std::chrono::steady_clock::now() < end) {
        // Poll stands on the left so that it runs in each round; with any first, the || would skip
        // it after the first change.
        any = board.Poll(save) || any;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // On a timeout this leaves only the helper, before changed is written; the calling test goes
    // on.
    ASSERT_FALSE(busy());
    if (changed) *changed = any;
}

TEST_F(Service, BoardRequestsAndTheirBodies) {
    NivoSave save;
    BoardClient board(Url(200, "empty", "/board"));
    board.SetPlayer(kId);
    board.SetName("Ada \"the\" Brave\\");
    EXPECT_TRUE(board.AnnounceRun());
    EXPECT_FALSE(board.AnnounceRun());  // that kind is still in flight
    // Each kind has its own slot, so a score can go out beside the run announcement. It is in the
    // save at once, before any answer.
    EXPECT_TRUE(board.SendScore(save, "0a1b-2c", 7, 4));
    EXPECT_EQ(save.board_pend_run, "0a1b-2c");
    EXPECT_EQ(save.board_pend_nights, 7);
    // Refused while the first score is in flight, and it must not overwrite the pending one:
    // nights stays 7.
    EXPECT_FALSE(board.SendScore(save, "0a1b-2d", 9, 4));
    EXPECT_EQ(save.board_pend_nights, 7);
    bool changed = false;
    Settle(board, save, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(save.board_run, "0a1b-2c");
    EXPECT_EQ(save.board_pend_run, "");
    EXPECT_EQ(save.board_pend_nights, 0);
    // Sent only after both earlier replies are in, so it is the last of the three requests in the
    // log.
    EXPECT_TRUE(board.AnnounceRun());
    Settle(board, save);

    std::vector<Request> log = Log();
    std::sort(log.begin(), log.begin() + 2, [](const Request& a, const Request& b) { return a.path < b.path; });
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/reply/200/empty/board/runs");
    EXPECT_EQ(log[0].body, R"({"game":"hollowmere","player":")" + kId + R"("})");
    EXPECT_EQ(log[1].path, "/reply/200/empty/board/scores");
    EXPECT_EQ(log[1].body, R"({"game":"hollowmere","v":"0.8.3","p":"linux","player":")" + kId +
                               R"(","run":"0a1b-2c","name":"Ada the Brave","nights":7,"people":4})");
    EXPECT_EQ(log[2].path, "/reply/200/empty/board/runs");

    // A score the service refuses stays pending in the save.
    BoardClient refused(Url(500, "empty", "/board"));
    refused.SetPlayer(kId);
    EXPECT_TRUE(refused.SendScore(save, "0a1b-2e", 3, 2));
    Settle(refused, save, &changed);
    // changed speaks for Poll alone: SendScore had already put the pending score in the save, and
    // the 500 reply altered nothing.
    EXPECT_FALSE(changed);
    EXPECT_EQ(save.board_pend_run, "0a1b-2e");
    EXPECT_EQ(save.board_pend_nights, 3);
    EXPECT_EQ(save.board_run, "0a1b-2c");
    EXPECT_EQ(refused.Failures(), 1);
}

TEST_F(Service, RanksLeaveAndTheirFailures) {
    NivoSave save;
    BoardClient week(Url(200, "week", "/board"));
    week.SetPlayer(kId);
    EXPECT_TRUE(week.FetchRanks(BoardClient::Scope::Week));
    EXPECT_FALSE(week.FetchRanks(BoardClient::Scope::Week));
    bool changed = false;
    Settle(week, save, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(save.board_week_rank, 12);
    EXPECT_EQ(save.board_week_ends, 1767225600);
    ASSERT_EQ(week.WeekRanks().rows.size(), 2u);
    EXPECT_EQ(week.WeekRanks().rows[1].name, "B\xC3\xA9la \"B\"");
    EXPECT_EQ(week.WeekRanks().rows[1].nights, 12);
    std::vector<Request> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/reply/200/week/board?scope=week&player=" + kId);

    BoardClient all(Url(200, "all", "/board"));
    all.SetPlayer(kId);
    EXPECT_TRUE(all.FetchRanks(BoardClient::Scope::All));
    Settle(all, save);
    EXPECT_EQ(save.board_all_rank, 40);
    EXPECT_EQ(Log().at(0).path, "/reply/200/all/board?scope=all&player=" + kId);

    // Replies that are malformed, out of bounds or refused change nothing that is saved.
    const NivoSave before = save;
    // The 503 case carries the same body that was read well above, so the status alone must refuse
    // it. Both scopes are asked at once, each in its own slot, hence two failures per client.
    for (const std::string& url : {Url(200, "short", "/board"), Url(200, "big", "/board"), Url(503, "week", "/board")}) {
        BoardClient bad(url);
        bad.SetPlayer(kId);
        EXPECT_TRUE(bad.FetchRanks(BoardClient::Scope::Week));
        EXPECT_TRUE(bad.FetchRanks(BoardClient::Scope::All));
        Settle(bad, save, &changed);
        EXPECT_FALSE(changed) << url;
        EXPECT_EQ(bad.Failures(), 2) << url;
        EXPECT_TRUE(bad.WeekRanks().rows.empty());
    }
    EXPECT_EQ(save, before);
    // Drops the six requests of the loop, so that the check after Leave sees just one.
    Log();

    // Leaving forgets the ranks and the pending score here too.
    save.board_pend_run = "0a";
    save.board_pend_nights = 4;
    // Leave clears the save and the rows at once: the checks before Settle run without any reply
    // collected.
    EXPECT_TRUE(week.Leave(save));
    EXPECT_EQ(save.board_week_rank, 0);
    EXPECT_EQ(save.board_all_rank, 0);
    EXPECT_EQ(save.board_week_ends, 0);
    EXPECT_EQ(save.board_pend_nights, 0);
    EXPECT_TRUE(week.WeekRanks().rows.empty());
    Settle(week, save);
    log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/reply/200/week/board/leave");
    EXPECT_EQ(log[0].body, R"({"game":"hollowmere","player":")" + kId + R"("})");
}

TEST_F(Service, NothingIsAskedWithABadIdOrWhenOff) {
    NivoSave save;
    save.board_week_rank = 5;
    // In turn: empty, one digit short, one too many, capitals, a letter past f, and last a good id
    // with the board switched off.
    for (const std::string& id : {std::string(""), kId.substr(1), kId + "0", std::string(32, 'A'),
                                  std::string(31, 'a') + "g", kId}) {
        BoardClient board(Url(200, "week", "/board"));
        board.SetPlayer(id);
        board.SetOff(id == kId);
        EXPECT_FALSE(board.AnnounceRun()) << id;
        EXPECT_FALSE(board.SendScore(save, "0a", 1, 1)) << id;
        EXPECT_FALSE(board.FetchRanks(BoardClient::Scope::Week)) << id;
        EXPECT_FALSE(board.FetchRanks(BoardClient::Scope::All)) << id;
        EXPECT_FALSE(board.Leave(save)) << id;
    }
    // A refused Leave must not clear the ranks, nor a refused SendScore leave a pending score.
    EXPECT_EQ(save.board_week_rank, 5);
    EXPECT_EQ(save.board_pend_nights, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Log().empty());
}

TEST(BoardIds, NewPlayerIdsAre32LowerHexDigits) {
    const std::string a = BoardClient::NewPlayerId(), b = BoardClient::NewPlayerId();
    EXPECT_TRUE(ValidPlayerId(a)) << a;
    EXPECT_TRUE(ValidPlayerId(b)) << b;
    EXPECT_NE(a, b);
}

TEST(BoardRanksReader, BoundsEverything) {
    BoardRanks r;
    // Blanks around the object, rows ahead of rank and a missing ends are accepted. The escaped
    // slash becomes a plain one, while the escaped newline is left out of the name.
    ASSERT_TRUE(ParseRanks(R"( {"rows":[[3,"a\/b\n",0,1000000000]],"rank":0} )", r));
    EXPECT_EQ(r.rank, 0);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].name, "a/b");
    EXPECT_EQ(r.rows[0].people, 1000000000);
    // The two escapes are a surrogate pair and make one character of four UTF-8 bytes.
    ASSERT_TRUE(ParseRanks(R"({"rank":1,"rows":[[1,"\ud83d\ude00",1,1]]})", r));
    EXPECT_EQ(r.rows[0].name, "\xF0\x9F\x98\x80");

    std::string many = R"({"rank":1,"rows":[)";
    // 101 rows, one over kBoardRowsMax: such a reply is refused whole, not cut to the first
    // hundred.
    for (int i = 0; i < 101; ++i) many += std::string(i ? "," : "") + "[1,\"n\",1,1]";
    many += "]}";
    std::string hundred = R"({"rank":1,"rows":[)";
    for (int i = 0; i < 100; ++i) hundred += std::string(i ? "," : "") + "[1,\"n\",1,1]";
    hundred += "]}";
    EXPECT_TRUE(ParseRanks(hundred, r));
    EXPECT_EQ(r.rows.size(), 100u);

    // Among the rules broken here: rank is required and comes once, unknown keys are refused,
    // numbers are whole with no minus, exponent or leading zero, a row has exactly four values,
    // and nothing follows the object. The 129 bytes are one more than 32 characters of four bytes
    // could fill.
    const std::string bad[] = {
        "",
        "{}",
        R"({"rows":[]})",
        R"({"rank":-1})",
        R"({"rank":1.5})",
        R"({"rank":1e3})",
        R"({"rank":01})",
        R"({"rank":1000000001})",
        R"({"rank":1,"rank":2})",
        R"({"rank":1,"other":2})",
        R"({"rank":1} x)",
        R"({"rank":1,"ends":99999999999999})",
        R"({"rank":1,"rows":[[1,"n",1]]})",
        R"({"rank":1,"rows":[[1,"n",1,1,1]]})",
        R"({"rank":1,"rows":[[1,2,1,1]]})",
        R"({"rank":1,"rows":[[1,")" + std::string(33, 'x') + R"(",1,1]]})",
        R"({"rank":1,"rows":[[1,"\ud800",1,1]]})",
        R"({"rank":1,"rows":[[1,"\x",1,1]]})",
        "{\"rank\":1,\"rows\":[[1,\"a\tb\",1,1]]}",
        R"({"rank":1,"rows":[[1,"open,1,1]]})",
        R"({"rank":1,"rows":[[[1],"n",1,1]]})",
        R"({"rank":1,"rows":[[1,")" + std::string(129, '\xA8') + R"(",1,1]]})",  // no characters, too many bytes
        many,
    };
    for (const std::string& text : bad) {
        BoardRanks keep;
        // A marker value: a refused reply must leave the caller's ranks as they were, not half
        // filled.
        keep.rank = 77;
        EXPECT_FALSE(ParseRanks(text, keep)) << text;
        EXPECT_EQ(keep.rank, 77);
    }
    // 32 characters are fine even when each takes two bytes.
    std::string name;
    for (int i = 0; i < 32; ++i) name += "\xC3\xA9";
    EXPECT_TRUE(ParseRanks(R"({"rank":1,"rows":[[1,")" + name + R"(",1,1]]})", r));
}

}  // namespace
