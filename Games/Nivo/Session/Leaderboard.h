#pragma once
// The leaderboard as a part the session owns (Leaderboard.cpp): the client set up from the save,
// the name the player is shown under, an endless run's score kept until accepted, and the board
// screen laid out from ui/board.lua.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Services/Board.h"
#include "Games/Nivo/Session/MetaScreens.h"

namespace Nivo {

// What the board asks of the game that owns it: the save that keeps the player and a score not
// yet accepted, the endless run's score, whether progress is held off or a capture runs, the
// canvas and its faces, the scripts' gate, the frame and the scrolled layer it lays out on, the
// screen it was opened from, and the calls that show its card and its tabs.
class BoardHost {
public:
    virtual NivoSave& BoardSave() = 0;
    virtual bool SaveProgress() = 0;
    // Every meta operation held off (the feats' guard).
    virtual bool ProgressGuarded() const = 0;
    virtual bool Capturing() const = 0;
    // An endless run on, its nights so far and the camp's people.
    virtual bool EndlessRunOn() const = 0;
    virtual int32_t RunNights() const = 0;
    virtual int32_t CampPeople() const = 0;
    virtual bool GraphicsReady() const = 0;
    virtual Vorn::Canvas2D::Context& Canvas() = 0;
    virtual UiGate& Gate() = 0;
    virtual Menus::Frame& Frame() = 0;
    virtual ScrollLayer Layer() = 0;
    // The screen shown, the one it goes back to and the focus waiting for it.
    virtual const std::string& ShownScreen() const = 0;
    virtual const std::string& ReturnScreen() const = 0;
    virtual const std::string& PendingFocus() const = 0;
    // The button last pressed (by key, pad or pointer): the one that opened the board.
    virtual std::string LastPressed() const = 0;
    // The board card shown, with the press, hover, drag and scroll let go and no scrolled view.
    virtual void ShowBoardCard() = 0;
    // The tab the scripts' views see, and a new screen for them (a scope changed).
    virtual void SetBoardTab(int32_t tab) = 0;
    virtual void NextScreen() = 0;
    // The distance one row scrolls.
    virtual void SetRowStep(double step) = 0;

protected:
    ~BoardHost() = default;
};

class Leaderboard {
public:
    explicit Leaderboard(BoardHost& owner) : host(owner) {}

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
    BoardHost& host;
};

}  // namespace Nivo
