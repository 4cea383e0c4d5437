#pragma once
// The leaderboard as a part the session owns (Leaderboard.cpp): the client set up from the save,
// the name the player is shown under, an endless run's score kept until accepted, and the board
// screen laid out from ui/board.lua.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Games/Nivo/Services/Board.h"
#include "Games/Nivo/Session/MetaScreens.h"

namespace Nivo {

class Session;

class Leaderboard {
public:
    explicit Leaderboard(Session& session) : s(session) {}

    void SetUpBoard(const std::string& url, const std::string& nameOption, bool needEndpoint);
    std::string BoardName();
    void SubmitBoardScore();
    void KeepBoardPending();
    void OpenBoard();
    void BoardScope(int32_t scope);
    void BoardRefresh();
    void LayoutBoard();
    void DrawBoard();
    BoardRowTexts BoardRowUi(int32_t row);
    const std::vector<BoardRow>& BoardRows() const;
    // Turns the board off (asking the server to forget the player) or back on.
    void SetBoardOff(bool off);
    // Copies the client's rows and request state into what the UI views read.
    void SyncBoardViews();

    std::unique_ptr<BoardClient> board;
    BoardScreenState boardScreen;

private:
    Session& s;
};

}  // namespace Nivo
