#pragma once
// The chapters screen: the carousel's pick stepped by taps, keys and swipes, its texts from
// chapters.screen(), the layout and where the carousel stands while it slides (ChaptersScreen.cpp;
// painted in Games/Nivo/Screens/ChaptersView.cpp).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Canvas2D/Context.h"
#include "Games/Nivo/Data/NivoSave.h"
#include "Games/Nivo/Screens/ChaptersView.h"
#include "Games/Nivo/Screens/Menus.h"
#include "Games/Nivo/Script/Gate.h"
#include "Games/Nivo/Session/ScreenKit.h"
#include "Games/Nivo/Session/MetaScreens.h"

namespace Nivo {

// What the chapters screen sees of the session: the frame and canvas it lays out and paints on,
// the scripts' gate, the save, the pick it steps, the frame's clock and the input in use, and the
// calls for what it asks or changes beyond them.
struct ChaptersSessionView {
    ScreenKit kit;
    const NivoSave& save;
    ChapterPick& pick;
    const double& frameDt;
    // The session's pressed button (-1 none); a swipe lets it go.
    const int32_t& pressed;
    std::function<void()> release;
    std::function<bool(int32_t chapter)> chapterOpen, chapterAdUnlock;
    std::function<int32_t()> today;
    std::function<void(const std::string& name)> showCard, cue, activate;
    std::function<void(int chapter, double x, double y, double w, double h, double t)> art;
};

class ChaptersScreen {
public:
    explicit ChaptersScreen(ChaptersSessionView view) : s(std::move(view)) {}

    // The pick (the session's `pick`): a tab's chapters in their order, a chapter's place in its
    // tab, and the steps between them. Chapters 0..7 story, 8 bonus, 9 endless, 10 the weekly storm.
    std::vector<int32_t> ChapterList(int32_t tab) const;
    int32_t ChapterSlot(int32_t chapter) const;
    void SelectChapter(int32_t chapter);
    void ShowChapters();
    void MoveChapter(int32_t step);
    void ChapterTab(int32_t tab);

    // The screen.
    ChaptersText chaptersText;
    ChaptersLayout chapters;
    double chapterPos = 0;
    bool chapterPosSet = false;
    void LayoutChapters();
    void ReadChaptersScreen(const Ui::ScriptResult& r);
    bool ChapterSwipe(int32_t phase, double x, double y);
    void DrawChapters();

private:
    ChaptersSessionView s;
};

}  // namespace Nivo
