// The board on a host of the test's own, with no session, no window and no server (it has no
// address, so nothing is sent): an endless run's score kept in the save until the board takes it,
// and the board turned off and on again.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Session/Leaderboard.h"

namespace fs = std::filesystem;

namespace Nivo {
namespace {

class StubHost : public BoardHost {
public:
    NivoSave& BoardSave() override { return save; }
    bool SaveProgress() override {
        ++saves;
        return true;
    }
    bool ProgressGuarded() const override { return guarded; }
    bool Capturing() const override { return false; }
    bool EndlessRunOn() const override { return endless; }
    int32_t RunNights() const override { return nights; }
    int32_t CampPeople() const override { return people; }
    bool GraphicsReady() const override { return false; }
    Vorn::Canvas2D::Context& Canvas() override { return canvas; }
    // The paths tested here never ask the scripts.
    UiGate& Gate() override {
        ADD_FAILURE() << "the board asked the scripts' gate";
        std::abort();
    }
    Menus::Frame& Frame() override { return frame; }
    ScrollLayer Layer() override {
        return ScrollLayer{layout, content, compact, scroll, scrollLimit, scrollView, focusIndex, pressed, keysInUse,
                           padInUse, viewW, viewH, insets, [](const std::string&) { return 0.0; }, [] {}};
    }
    const std::string& ShownScreen() const override { return screen; }
    const std::string& ReturnScreen() const override { return returnScreen; }
    const std::string& PendingFocus() const override { return pendingFocus; }
    std::string LastPressed() const override { return {}; }
    void ShowBoardCard() override { screen = "board"; }
    void SetBoardTab(int32_t tab) override { boardTab = tab; }
    void NextScreen() override {}
    void SetRowStep(double) override {}

    NivoSave save;
    int32_t saves = 0, nights = 6, people = 4, boardTab = -1;
    bool guarded = false, endless = true;
    Vorn::Canvas2D::Context canvas;
    Menus::Frame frame;
    std::vector<UiButton> layout;
    ContentArea content;
    bool compact = false, keysInUse = true, padInUse = false;
    double scroll = 0, scrollLimit = 0, viewW = 1280, viewH = 720;
    double insets[4] = {0, 0, 0, 0};
    ScreenRect scrollView;
    int32_t focusIndex = -1, pressed = -1;
    std::string screen = "title", returnScreen, pendingFocus;
};

class LeaderboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::ScriptsFolder = fs::path(VORN_SOURCE_DIR) / "Games/Nivo/Scripts";
        Lua::EnsureScripts();
    }
};

TEST_F(LeaderboardTest, AnEndlessRunsScoreWaitsInTheSaveUntilTheBoardTakesIt) {
    StubHost host;
    Leaderboard board(host);
    board.SetUpBoard("", "Alice", false);
    ASSERT_TRUE(board.board);
    EXPECT_TRUE(ValidPlayerId(host.save.player_id));  // a player made and saved
    EXPECT_EQ(host.saves, 1);
    EXPECT_FALSE(board.boardScreen.boardPending);

    // Not an endless run, no nights yet, or progress held off: nothing is kept.
    host.endless = false;
    board.SubmitBoardScore();
    host.endless = true;
    host.nights = 0;
    board.SubmitBoardScore();
    host.nights = 6;
    host.guarded = true;
    board.SubmitBoardScore();
    EXPECT_EQ(host.save.board_pend_nights, 0);
    EXPECT_FALSE(board.boardScreen.boardPending);

    host.guarded = false;
    board.SubmitBoardScore();
    EXPECT_EQ(host.save.board_pend_nights, 6);
    EXPECT_EQ(host.save.board_pend_people, 4);
    EXPECT_FALSE(host.save.board_pend_run.empty());
    EXPECT_EQ(host.save.board_pend_run, board.boardScreen.boardRunId);
    EXPECT_TRUE(board.boardScreen.boardPending);
    EXPECT_EQ(board.boardScreen.lastRunNights, 6);
    EXPECT_EQ(board.boardScreen.lastRunPeople, 4);

    // A new board set up from that save picks the waiting score up again.
    Leaderboard later(host);
    later.SetUpBoard("", "Alice", false);
    EXPECT_TRUE(later.boardScreen.boardPending);
}

TEST_F(LeaderboardTest, TurnedOffTheBoardForgetsTheRanksAndShowsOffline) {
    StubHost host;
    Leaderboard board(host);
    board.SetUpBoard("", "Alice", false);
    host.save.board_week_rank = 3;
    host.save.board_all_rank = 9;
    const int32_t saves = host.saves;

    board.SetBoardOff(true);
    EXPECT_EQ(host.save.board_off, 2);  // until the server has answered the leave
    EXPECT_EQ(host.save.board_week_rank, 0);
    EXPECT_EQ(host.save.board_all_rank, 0);
    EXPECT_EQ(board.boardScreen.boardState, (std::array<int32_t, 2>{3, 3}));
    EXPECT_TRUE(board.BoardRows().empty());
    EXPECT_EQ(host.saves, saves + 1);

    // Off, a finished endless run keeps nothing for the board.
    board.SubmitBoardScore();
    EXPECT_EQ(host.save.board_pend_nights, 0);

    // Back on, under the same player.
    const std::string player = host.save.player_id;
    board.SetBoardOff(false);
    EXPECT_EQ(host.save.board_off, 0);
    EXPECT_EQ(host.save.player_id, player);
}

}  // namespace
}  // namespace Nivo
