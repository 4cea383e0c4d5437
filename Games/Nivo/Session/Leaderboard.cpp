// The leaderboard: the client set up from the save, the name the player is shown under, an endless
// run's score kept in the save until it is accepted, and the board screen laid out from
// ui/board.lua; the session's CloseBoard (MenuFrame.cpp) puts back the screen it was opened from.
#include <algorithm>
#include <cmath>

#include "Engine/Canvas2D/Text.h"
#include "Engine/Online/Http.h"
#include "Engine/Online/PlayerIdentity.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Script/Views.h"
#include "Games/Nivo/Session/Leaderboard.h"
#include "Games/Nivo/UI/NivoUi.h"

namespace Nivo {

using Vorn::Canvas2D::Paint;
using CRgba = Vorn::Canvas2D::Rgba;

namespace {

// Reads a field the script may leave out: nil becomes an empty string, and callers take empty to
// mean "not given".
std::string OptionalText(const Lua::Field& f, const char* key) {
    const Lua::Field v = f.Get(key);
    return v.IsNil() ? std::string() : v.String();
}

// Takes the value a script call left on top of the stack and insists on a table. The error names
// the script file, the call and what came instead, so the script's writer can find the place.
Lua::Field TopTable(lua_State* L, const std::string& file, const std::string& label) {
    Lua::Field f = Lua::Field::FromTop(L, file, label);
    if (!f.IsTable()) throw Lua::Error(file + ": " + label + ": expected a table, got " + f.Describe());
    return f;
}

// The next UTF-8 code point of text at i (advancing i); 0xFFFD for a broken sequence.
uint32_t NextCodePoint(const std::string& text, size_t& i) {
    // The caller must have i inside the text. The first byte is consumed at once, so even a broken
    // sequence moves i on and a loop over the text ends.
    const auto b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // The mask keeps the payload of the first byte: 0x1F for one byte to follow, 0x0F for two,
    // 0x07 for three. E2 82 AC gives 2, then 2 << 6 | 2 = 130, then 130 << 6 | 44 = 0x20AC.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // A byte that does not continue the sequence is left unread, so the next call starts with
        // it and a good character after a broken one is not lost.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // With nothing to follow, the byte was a continuation byte standing where a character should
    // start.
    return extra ? cp : 0xFFFD;
}

// Strips spaces only, not tabs or line breaks; a text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = text.find_last_not_of(' ');
    return text.substr(a, b - a + 1);
}

}  // namespace

// Makes the client and brings it in line with the save. Later methods test board, boardDisabled
// and board_off before they use it, so this has to run first for the board to do anything.
void Leaderboard::SetUpBoard(const std::string& url, const std::string& nameOption, bool needEndpoint) {
    boardScreen.boardNameOption = nameOption;
    const bool endpoint = !url.empty() && Vorn::Http::IsAllowedUrl(url);
    // The client is made even without a usable address and then gets an empty one. Whether that
    // turns the board off is decided by needEndpoint on the next line.
    board = std::make_unique<BoardClient>(endpoint ? url : std::string());
    boardScreen.boardDisabled = host.ProgressGuarded() || (!endpoint && needEndpoint);
    board->SetVersion("0.8.3");
    // board_off is 0 for on, 2 while a request to leave is waiting for its answer and 1 once that
    // is settled, so every test against zero covers both off states.
    board->SetOff(boardScreen.boardDisabled || host.BoardSave().board_off != 0);
    // A player who has left gets no new id. One made here is saved at once, so that the next start
    // finds the same player.
    if (host.BoardSave().board_off == 0 && !ValidPlayerId(host.BoardSave().player_id)) {
        host.BoardSave().player_id = BoardClient::NewPlayerId();
        host.SaveProgress();
    }
    board->SetPlayer(host.BoardSave().player_id);
    // A score that was not accepted in an earlier session is still in the save; marking it pending
    // lets BoardRefresh send it again.
    boardScreen.boardPending = host.BoardSave().board_off == 0 && host.BoardSave().board_pend_nights > 0;
}

// Tries the sources in turn: the option, the name source, then a name the script makes from the
// player id, and last a fixed word, so the result is never empty. A name from the first two is
// dropped if too little of it can be drawn.
std::string Leaderboard::BoardName() {
    std::string source = boardScreen.boardNameOption;
    if (source.empty() && Vorn::Online::NameSource()) source = Vorn::Online::NameSource()();
    std::string name = BoardClient::Clean(source);
    if (host.GraphicsReady() && !name.empty()) {
        Vorn::Canvas2D::Font* font = nullptr;
        // The bold face may not be loaded; font then stays null and characters beyond ASCII are
        // kept unchecked.
        if (Ui::FaceBold >= 0 && static_cast<size_t>(Ui::FaceBold) < host.Canvas().fonts.size())
            font = host.Canvas().fonts[static_cast<size_t>(Ui::FaceBold)].get();
        std::string kept;
        int32_t counted = 0, keptCount = 0;
        for (size_t i = 0; i < name.size();) {
            const size_t from = i;
            const uint32_t cp = NextCodePoint(name, i);
            if (cp < 0x80) {
                const char c = static_cast<char>(cp);
                const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                   c == '\'' || c == '-' || c == '.' || c == '_';
                if (!plain) {
                    // Spaces and other ASCII signs become a space and are not counted, so
                    // punctuation does not weigh in the decision below.
                    kept += ' ';
                    continue;
                }
                ++counted;
                ++keptCount;
                kept += c;
                continue;
            }
            ++counted;
            if (!font || font->GlyphIndex(cp) > 0) {
                ++keptCount;
                // Copies the character's original bytes, from its start to where NextCodePoint
                // stopped, instead of encoding it again.
                kept.append(name, from, i - from);
            }
        }
        // At least two characters and at least half of those counted must survive. With 3 of 5
        // kept, 6 >= 5 holds and the name stays; with 2 of 5, 4 < 5 drops it and the script's name
        // is used.
        name = keptCount >= 2 && keptCount * 2 >= counted ? BoardClient::Clean(Trimmed(kept)) : std::string();
    }
    name = Trimmed(name);
    if (name.empty() && ValidPlayerId(host.BoardSave().player_id)) {
        // Reads six hex digits of the id as a number, so "000010" gives 16. The id was checked
        // just above, as stoul throws on text that is not a number. The same id gives the script
        // the same three numbers each time.
        const auto part = [&](size_t at) { return static_cast<double>(std::stoul(host.BoardSave().player_id.substr(at, 6), nullptr, 16)); };
        std::string answer;
        const bool ok = host.Gate().MetaCall(
            "board", "name", "name",
            [&](lua_State* L) {
                lua_pushnumber(L, part(0));
                lua_pushnumber(L, part(6));
                lua_pushnumber(L, part(12));
                return 3;
            },
            1,
            [&](lua_State* L, int first) {
                // Tests the exact type, because lua_tostring would also accept a number and turn
                // it into text.
                if (lua_type(L, first) != LUA_TSTRING)
                    throw Lua::Error(std::string("ui/board.lua: name: expected a string, got ") + luaL_typename(L, first));
                answer = lua_tostring(L, first);
            });
        // An answer that starts with a bracket is not taken for a name, and the fixed word below
        // is used instead.
        if (ok && answer.rfind("[", 0) != 0) name = Trimmed(BoardClient::Clean(answer));
    }
    return name.empty() ? "Camper" : name;
}

// Records the finished endless run in the save first and then sends it, so that a score that does
// not get through can be sent again later. A run of no nights is not submitted.
void Leaderboard::SubmitBoardScore() {
    if (host.ProgressGuarded() || !board || boardScreen.boardDisabled || host.BoardSave().board_off != 0 || !host.EndlessRunOn())
        return;
    const int32_t nights = host.RunNights();
    if (nights <= 0) return;
    const int32_t people = host.CampPeople();
    // Kept even when the player id is not valid and nothing is sent.
    boardScreen.lastRunNights = nights;
    boardScreen.lastRunPeople = people;
    if (host.BoardSave().board_off == 0 && ValidPlayerId(host.BoardSave().player_id)) {
        // The run gets its id once and keeps it while boardRunId is set, so submitting the same
        // run again carries the same id.
        if (boardScreen.boardRunId.empty()) boardScreen.boardRunId = BoardClient::NewPlayerId();
        board->SetName(BoardName());
        host.BoardSave().board_pend_run = boardScreen.boardRunId;
        host.BoardSave().board_pend_nights = nights;
        host.BoardSave().board_pend_people = people;
        boardScreen.boardPending = true;
        board->SendScore(host.BoardSave(), boardScreen.boardRunId, nights, people);
    }
    KeepBoardPending();
}

// Brings the save in line with what the client has done since and writes it. With the board
// disabled it leaves the save untouched.
void Leaderboard::KeepBoardPending() {
    if (boardScreen.boardDisabled) return;
    // The leave request has gone out and been answered: the board stays off for good.
    if (board && host.BoardSave().board_off == 2 && !board->InFlight(BoardClient::LeaveKind)) host.BoardSave().board_off = 1;
    // The number of nights is the mark of a waiting score: once it is 0, the run id and the people
    // are leftovers and are cleared with it.
    boardScreen.boardPending = host.BoardSave().board_pend_nights > 0;
    if (!boardScreen.boardPending) {
        host.BoardSave().board_pend_run.clear();
        host.BoardSave().board_pend_people = 0;
    }
    host.SaveProgress();
}

void Leaderboard::OpenBoard() {
    // Opening the board from itself would record the board as the screen to go back to.
    if (host.ShownScreen() == "board") return;
    // The layer's fields refer to the host's live state, so what is needed for the way back must
    // be read before ShowBoardCard changes the screen.
    const ScrollLayer n = host.Layer();
    boardScreen.boardFrom.screen = host.ShownScreen().empty() ? "title" : host.ShownScreen();
    boardScreen.boardFrom.returnScreen = host.ReturnScreen();
    // Back lands on the button that opened the board; a pointer's press moves no focus.
    boardScreen.boardFrom.focusId = host.LastPressed();
    // Without a pressed button the focused one is remembered, if the index lies inside the layout;
    // otherwise the id stays empty.
    if (boardScreen.boardFrom.focusId.empty() && n.focusIndex >= 0 && n.focusIndex < static_cast<int32_t>(n.layout.size()))
        boardScreen.boardFrom.focusId = n.layout[size_t(n.focusIndex)].id;
    boardScreen.boardFrom.returnFocusId = host.PendingFocus();
    boardScreen.boardFrom.scroll = n.scroll;
    boardScreen.boardFrom.scrollLimit = n.scrollLimit;
    boardScreen.boardFrom.view = n.scrollView;
    host.ShowBoardCard();
    // Set directly, because BoardScope returns early when the scope is already 0 and would then
    // skip the refresh.
    boardScreen.boardScope = 0;
    host.SetBoardTab(0);
    BoardRefresh();
    LayoutBoard();
}

void Leaderboard::BoardScope(int32_t scope) {
    // Scope 0 is the week and 1 is all time; anything outside is pulled in, so 5 becomes 1.
    scope = std::clamp(scope, 0, 1);
    if (scope == boardScreen.boardScope) return;
    host.NextScreen();
    boardScreen.boardScope = scope;
    host.SetBoardTab(scope);
    // The other list has its own length, so an old scroll position would mean nothing in it.
    host.Layer().scroll = 0;
    BoardRefresh();
}

// Asks for the shown scope's ranks when they are old, sends a waiting score again, and then
// updates the views, in that order, so that a request just started already shows as loading.
void Leaderboard::BoardRefresh() {
    if (!board || boardScreen.boardDisabled || host.BoardSave().board_off != 0) return;
    const auto scope = boardScreen.boardScope == 0 ? BoardClient::Scope::Week : BoardClient::Scope::All;
    // Ranks that have not arrived yet report a huge age, so they pass this test at once. The
    // second test keeps a call made during a request from starting another.
    if (board->RowsAge(scope) > 20 && !board->InFlight(boardScreen.boardScope == 0 ? BoardClient::Week : BoardClient::All))
        board->FetchRanks(scope);
    if (boardScreen.boardPending && host.BoardSave().board_pend_nights > 0 && !board->InFlight(BoardClient::Scores)) {
        board->SetName(BoardName());
        // Sends the run id, nights and people from the save, not those of the current run, since
        // the waiting score may come from an earlier session.
        board->SendScore(host.BoardSave(), host.BoardSave().board_pend_run, host.BoardSave().board_pend_nights, host.BoardSave().board_pend_people);
    }
    SyncBoardViews();
}

void Leaderboard::SetBoardOff(bool off) {
    // Both off states count as off here, so turning the board off twice does not send a second
    // request to leave.
    if ((host.BoardSave().board_off != 0) == off || host.Capturing()) return;
    host.BoardSave().board_off = off ? 2 : 0;
    if (off) {
        // Without a rank of their own no row is marked as the player's.
        host.BoardSave().board_week_rank = 0;
        host.BoardSave().board_all_rank = 0;
        // The server forgets the player; KeepBoardPending turns 2 into 1 once that is answered.
        if (board && !boardScreen.boardDisabled) board->Leave(host.BoardSave());
    } else if (!ValidPlayerId(host.BoardSave().player_id)) {
        // Coming back keeps a valid id; a new one is made only when the save holds none.
        host.BoardSave().player_id = BoardClient::NewPlayerId();
    }
    if (board) {
        board->SetOff(boardScreen.boardDisabled || host.BoardSave().board_off != 0);
        board->SetPlayer(host.BoardSave().player_id);
    }
    SyncBoardViews();
    host.SaveProgress();
}

// Fills the rows and state of both scopes, not just the shown one. The state is 1 while a request
// is out, 2 once rows have arrived and 3 when there is nothing to show.
void Leaderboard::SyncBoardViews() {
    for (int32_t k = 0; k < 2; ++k) {
        const auto i = static_cast<size_t>(k);
        if (!board || boardScreen.boardDisabled || host.BoardSave().board_off != 0) {
            boardScreen.boardRows[i].clear();
            boardScreen.boardState[i] = 3;
            continue;
        }
        const auto scope = k == 0 ? BoardClient::Scope::Week : BoardClient::Scope::All;
        const BoardRanks& ranks = k == 0 ? board->WeekRanks() : board->AllRanks();
        boardScreen.boardRows[i] = ranks.rows;
        const bool arrived = board->RowsAge(scope) < 1e17;
        // The request comes first, so a list that is being refreshed counts as loading even though
        // its older rows are still there.
        boardScreen.boardState[i] = board->InFlight(k == 0 ? BoardClient::Week : BoardClient::All) ? 1 : arrived ? 2 : 3;
    }
}

const std::vector<BoardRow>& Leaderboard::BoardRows() const {
    // The function returns a reference, so the empty case needs a list that outlives the call.
    static const std::vector<BoardRow> none;
    if (!board || boardScreen.boardDisabled || host.BoardSave().board_off != 0) return none;
    return boardScreen.boardScope == 0 ? board->WeekRanks().rows : board->AllRanks().rows;
}

// Lets the script word one row, and falls back to the plain numbers if the call fails. An index
// outside the list gives empty texts.
BoardRowTexts Leaderboard::BoardRowUi(int32_t index) {
    BoardRowTexts out;
    const auto& rows = BoardRows();
    if (index < 0 || index >= static_cast<int32_t>(rows.size())) return out;
    const BoardRow& row = rows[static_cast<size_t>(index)];
    const int32_t ownRank = boardScreen.boardScope == 0 ? host.BoardSave().board_week_rank : host.BoardSave().board_all_rank;
    const std::string label = "row(" + std::to_string(row.rank) + ")";
    const bool ok = host.Gate().MetaCall(
        "board", "row", "row",
        [&](lua_State* L) {
            // A rank of 0 means the player has none, so it must not match any row.
            Lua::PushRow(L, row, ownRank > 0 && row.rank == ownRank);
            return 1;
        },
        1,
        [&](lua_State* L, int) {
            const Lua::Field f = TopTable(L, "ui/board.lua", label);
            f.AllowOnly({"rank", "name", "nights", "people", "detail", "tag"});
            // The texts are gathered in a local and handed over only when every field was read, so
            // an error halfway leaves no half-filled row behind.
            BoardRowTexts t;
            t.rank = f.Get("rank").String();
            t.name = f.Get("name").String();
            t.nights = f.Get("nights").String();
            t.people = f.Get("people").String();
            t.detail = f.Get("detail").String();
            t.tag = OptionalText(f, "tag");
            out = std::move(t);
        });
    if (!ok) {
        out.rank = std::to_string(row.rank);
        out.name = row.name;
        out.nights = std::to_string(row.nights);
        out.people = std::to_string(row.people);
    }
    return out;
}

void Leaderboard::LayoutBoard() {
    const ScrollLayer n = host.Layer();
    n.layout.clear();
    // The limit itself is not compact: 559 is, 560 is not. DrawBoard uses the same flag for its
    // own measures.
    n.compact = n.viewH < 560;
    BoardTexts texts;
    {
        host.Gate().MetaCall("board", "screen", "screen()", nullptr, 1, [&](lua_State* L, int) {
            const Lua::Field f = TopTable(L, "ui/board.lua", "screen()");
            f.AllowOnly({"title", "tabs", "header", "header_short", "player", "nights", "people", "note"});
            BoardTexts t;
            t.title = f.Get("title").String();
            t.player = f.Get("player").String();
            t.nights = f.Get("nights").String();
            t.people = f.Get("people").String();
            // The header falls back to the title and the short header to the header, so they have
            // to be read in this order.
            t.header = f.Get("header").IsNil() ? t.title : f.Get("header").String();
            t.headerShort = f.Get("header_short").IsNil() ? t.header : f.Get("header_short").String();
            const Lua::Field tabs = f.Get("tabs");
            if (tabs.List(2, 2) == 2)
                for (int k = 1; k <= 2; ++k) {
                    const Lua::Field tab = tabs.At(k);
                    tab.AllowOnly({"name", "icon", "short"});
                    BoardTab bt;
                    bt.name = tab.Get("name").String();
                    bt.icon = OptionalText(tab, "icon");
                    bt.shortName = OptionalText(tab, "short");
                    t.tabs.push_back(bt);
                }
            const Lua::Field note = f.Get("note");
            if (!note.IsNil()) {
                note.AllowOnly({"title", "text", "retry"});
                t.noteTitle = note.Get("title").String();
                t.noteText = OptionalText(note, "text");
                t.noteRetry = OptionalText(note, "retry");
            }
            texts = std::move(t);
        });
    }
    while (texts.tabs.size() < 2) texts.tabs.push_back({"?", "", ""});
    // The list was filled up to two tabs above, because DrawBoard looks up the text of tab 0 and
    // tab 1 even when the script call failed.
    boardScreen.boardText = std::move(texts);

    const double topBarBottom = n.layoutMenuBar(boardScreen.boardText.title);
    const double left = n.insets[3] + 16;
    const double available = n.viewW - left - (n.insets[1] + 16);
    // The column is at most 640 wide and centred between the insets: a view of 1000 without insets
    // leaves 968, so it starts at 16 + 164 = 180.
    const double f = std::min(640.0, available);
    n.content.w = f;
    n.content.x = left + (available - f) / 2;
    const double tabsTop = topBarBottom + (n.compact ? 6 : 10);
    const double tabH = n.compact ? 34 : 40;
    for (int k = 0; k < 2; ++k) {
        UiButton tab;
        // DrawBoard reads the tab's number back from the last character of this id.
        tab.id = "btab:" + std::to_string(k);
        tab.x = n.content.x + k * (f / 2);
        tab.y = tabsTop;
        tab.w = f / 2 - 4;
        tab.h = tabH;
        n.layout.push_back(tab);
    }
    const double headerH = n.compact ? 17 : 19;
    // The height added for the header must stay the same as the 17 or 19 that DrawBoard subtracts
    // from content.top to place it.
    const double listTop = tabsTop + tabH + (n.compact ? 6 : 10) + headerH;
    n.content.top = listTop;
    const double lineH = Ui::LineHeight(host.Canvas(), CssText{600, 14, 0, 0, Ui::Ink});
    const double rowH = 1.4 * std::max(lineH, 14.0);
    const double gap = n.compact ? 5 : 6;
    host.SetRowStep(rowH + gap);
    n.content.viewH = std::max(40.0, n.viewH - n.insets[2] - (n.compact ? 8 : 14) - listTop);
    boardScreen.boardRowRects.clear();
    const auto& rows = BoardRows();
    // The rectangles are stored unscrolled; DrawBoard takes the scroll off when it paints, so
    // scrolling needs no new layout.
    for (size_t i = 0; i < rows.size(); ++i) boardScreen.boardRowRects.push_back({n.content.x, listTop + i * (rowH + gap), f, rowH});
    // The last row has no gap below it. Ten rows of 28 with gaps of 6 make 10 * 34 - 6 = 334, so a
    // view 300 high can scroll by 34.
    const double total = rows.empty() ? 0 : rows.size() * (rowH + gap) - gap;
    n.scrollLimit = std::max(0.0, total - n.content.viewH);
    // A list that has become shorter pulls the scroll back to its new end.
    n.scroll = std::clamp(n.scroll, 0.0, n.scrollLimit);
    n.scrollView = {n.content.x, listTop, f, n.content.viewH};
    // The note (and its retry) stands in for an empty or failed list.
    if (rows.empty() && !boardScreen.boardText.noteRetry.empty()) {
        UiButton retry;
        retry.id = "boardRetry";
        retry.w = std::min(380.0, f);
        retry.h = n.compact ? 40 : 46;
        retry.x = n.content.x + (f - retry.w) / 2;
        // 80 below the list's top leaves room for the two lines of the note, which DrawBoard puts
        // at 16 and 42.
        retry.y = listTop + 80;
        n.layout.push_back(retry);
    }
    // Comes last, so that the mirrored layout includes the tabs and the retry button.
    n.mirrorLayout();
}

void Leaderboard::DrawBoard() {
    const ScrollLayer n = host.Layer();
    Vorn::Canvas2D::Context& canvas = host.Canvas();
    host.Frame().DrawTopBar();
    for (const UiButton& b : n.layout) {
        if (b.id.rfind("btab:", 0) != 0) continue;
        const int k = b.id.back() - '0';
        Ui::ButtonLook look;
        look.primary = k == boardScreen.boardScope;
        Ui::Button(canvas, b.x, b.y, b.w, b.h, boardScreen.boardText.tabs[static_cast<size_t>(k)].name, look);
    }
    const bool narrow = n.content.w < 300;
    // The header and the note sit on the menu veil: light inks.
    Ui::DrawText(canvas, narrow ? boardScreen.boardText.headerShort : boardScreen.boardText.header, CssText{700, 13, 0, 0, Ui::Line}, n.content.x + 6,
                 n.content.top - (n.compact ? 17 : 19), n.content.w, 0, 1);
    const auto& rows = BoardRows();
    const int32_t ownRank = boardScreen.boardScope == 0 ? host.BoardSave().board_week_rank : host.BoardSave().board_all_rank;
    // The frame needs the list's view before BeginScroll, and MaskScrollEdges closes the scrolled
    // part after the rows.
    host.Frame().view = {n.scrollView.x, n.scrollView.y, n.scrollView.w, n.scrollView.h, n.scroll, n.scrollLimit};
    host.Frame().BeginScroll();
    // The rectangles date from the last layout while the rows are read live from the client, so
    // the loop stops at the shorter of the two.
    for (size_t i = 0; i < boardScreen.boardRowRects.size() && i < rows.size(); ++i) {
        const ScreenRect& r = boardScreen.boardRowRects[i];
        const double y = r.y - n.scroll;
        // Rows more than 10 units outside the view are skipped before BoardRowUi, which saves a
        // script call for each of them.
        if (y + r.h < n.scrollView.y - 10 || y > n.scrollView.y + n.scrollView.h + 10) continue;
        const bool you = ownRank > 0 && rows[i].rank == ownRank;
        const BoardRowTexts t = BoardRowUi(static_cast<int32_t>(i));
        Ui::Card(canvas, r.x, y, r.w, r.h, 10, you ? Ui::HexColour("F6DFA8") : Ui::Line, 1);
        if (you) {
            canvas.SetFillStyle(Paint::Solid(Ui::HexColour("FFF2D6")));
            canvas.BeginPath();
            // Inset by 1 and with a radius of 9 inside the card's 10, so that the card's edge
            // stays visible around the fill.
            canvas.RoundRectRadius(r.x + 1, y + 1, r.w - 2, r.h - 2, 9);
            canvas.Fill();
        }
        const CRgba ink = you ? Ui::HexColour("9C6E22") : Ui::Ink;
        const double rankW = n.compact ? 38 : 44;
        // The number columns take 15 percent of the row, from 52 to 92: a row of 640 would give 96
        // and gets 92, one of 400 gets 60.
        const double num = std::clamp(0.15 * r.w, 52.0, 92.0);
        const double nightsX = r.x + r.w - 14 - num, peopleX = nightsX - 6 - num;
        const double nameX = r.x + 6 + rankW + 6;
        // Below 300 the two number columns are not drawn and the name takes their space; the test
        // before drawing them must use the same limit.
        const double nameEnd = r.w < 300 ? r.x + r.w - 12 : peopleX - 8;
        const CssText style{700, 14, 0, 0, ink};
        Ui::Badge(canvas, r.x + 6 + rankW / 2, y + r.h / 2, t.rank, you ? Ui::Gold : Ui::Ice);
        Ui::DrawText(canvas, t.name, style, nameX, y + (r.h - Ui::LineHeight(canvas, style)) / 2, nameEnd - nameX, 0, 1);
        if (r.w >= 300) {
            Ui::DrawText(canvas, t.people, style, peopleX, y + (r.h - Ui::LineHeight(canvas, style)) / 2, num, 2, 1);
            Ui::DrawText(canvas, t.nights, style, nightsX, y + (r.h - Ui::LineHeight(canvas, style)) / 2, num, 2, 1);
        }
    }
    host.Frame().MaskScrollEdges();
    if (rows.empty()) {
        Ui::DrawText(canvas, boardScreen.boardText.noteTitle, CssText{800, 16, 0, 0, Ui::Paper}, n.content.x, n.scrollView.y + 16, n.content.w, 1, 1);
        Ui::DrawText(canvas, boardScreen.boardText.noteText, CssText{600, 13, 0, 0, Ui::Line}, n.content.x, n.scrollView.y + 42, n.content.w, 1, 1);
        for (const UiButton& b : n.layout)
            if (b.id == "boardRetry") Ui::Button(canvas, b.x, b.y, b.w, b.h, boardScreen.boardText.noteRetry, Ui::ButtonLook{});
    }
}

}  // namespace Nivo
