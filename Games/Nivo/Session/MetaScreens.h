#pragma once
// What the trophies, board, chapters and hearth screens keep between frames: the texts their
// scripts gave, the board screen's state, and the hearth's card cache.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Games/Nivo/Screens/HearthView.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Services/Board.h"
#include "Games/Nivo/Session/Navigation.h"
#include "Games/Nivo/UI/MetaResults.h"
#include "Games/Nivo/UI/ScreenItems.h"
#include "Games/Nivo/UI/ScriptResult.h"

namespace Nivo {

// The trophies screen's texts, a milestone card's, the board screen's and a board row's.
struct TrophiesTexts {
    std::string title, summary, streak, milestones, feats, game_center, leaderboard;
};

struct MilestoneTexts {
    std::string status, progress, progressShort, claim;
};

struct BoardTab {
    std::string name, icon, shortName;
};

struct BoardTexts {
    std::string title, header, headerShort, player, nights, people;
    std::vector<BoardTab> tabs;
    std::string noteTitle, noteText, noteRetry;
};

struct BoardRowTexts {
    std::string rank, name, nights, people, detail, tag;
};

// Where the board was opened from, to go back to.
struct Remembered {
    std::string screen, returnScreen, focusId, returnFocusId;
    double scroll = 0, scrollLimit = 0;
    ScreenRect view;
};

// The chapters screen's texts.
struct ChaptersText {
    std::string title = "Chapters", hint, hintShort, prev, next, deep;
    std::string mainTab = "Main story", bonusTab = "Bonus chapters";
    struct Link {
        std::string label;
        bool accent = false;
        int32_t icon = 0;
    } hearth, trophies;
};

// The hearth's cards, kept until a save, a screen change, the day or the tab changes them.
struct HearthCacheKey {
    int32_t changes = -1, generation = -1, day = -1, tab = -1;
    bool operator==(const HearthCacheKey&) const = default;
};

struct HearthCache {
    HearthCacheKey key;
    std::vector<HItem> items;
    std::vector<HInfo> infos;
    std::vector<HCardUi> cards;
    int32_t rebuilds = 0;
};

// The session's scrolled layer the trophies and board screens lay their cards on, below the
// frame's top bar: the open screen's buttons, the content column, the scroll, the focus and the
// press, the view's measures, and the calls that lay out the bar and copy the buttons to the
// frame.
struct ScrollLayer {
    std::vector<UiButton>& layout;
    ContentArea& content;
    bool& compact;
    double& scroll;
    double& scrollLimit;
    ScreenRect& scrollView;
    int32_t& focusIndex;
    const int32_t& pressed;
    const bool& keysInUse;
    const bool& padInUse;
    const double& viewW;
    const double& viewH;
    const double (&insets)[4];
    // The top bar with the title given (its back button the layout's first); returns its bottom.
    std::function<double(const std::string& title)> layoutMenuBar;
    std::function<void()> mirrorLayout;
};

// The trophies screen's texts, the rectangles of its links and cards, its feat columns, and a
// focus to set once laid out.
struct TrophiesScreenState {
    TrophiesTexts trophiesText;
    std::vector<ScreenRect> linkRects, milestoneRects, featRects;
    int32_t featColumns = 2;
    bool trophiesFocusPending = false;
};

// The board screen's state beside its client: whether it is off for this run, the shown name's
// option, the last run's score kept for it, the scope, where it was opened from, its texts and
// rows, and the fetches and the submission waiting.
struct BoardScreenState {
    bool boardDisabled = false;
    std::string boardNameOption;
    int32_t lastRunNights = 0, lastRunPeople = 0;
    int32_t boardScope = 0;
    std::string boardReturn;
    Remembered boardFrom;
    BoardTexts boardText;
    std::vector<ScreenRect> boardRowRects;
    double boardFetchedAt[2] = {-1e18, -1e18};
    bool boardPending = false;
    std::string boardRunId;
    std::array<int32_t, 2> boardState{};  // per scope: 1 loading, 2 ready, 3 offline
    std::array<std::vector<BoardRow>, 2> boardRows;  // per scope, rank order
};

// The hearth screen and its detail sheet as laid out: the card cache, the tabs, slots, headings
// and their infos, the art's height, the notice's clock, the speech bubble and the sheet.
struct HearthScreenState {
    HearthCache hearthCache;
    std::vector<UiTabName> hearthTabs;
    std::vector<HearthSlot> hearthSlots;
    std::vector<HearthHeading> hearthHeadings;
    std::vector<HInfo> slotInfos;
    double hearthArtHeight = 0, hearthNoticeTime = -1;
    ScreenRect hearthBubble;
    HearthSheetLayout sheetLayout;
};

}  // namespace Nivo
