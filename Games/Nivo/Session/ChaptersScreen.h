#pragma once
// The chapters screen: the carousel's pick stepped by taps, keys and swipes, its texts from
// chapters.screen(), the layout and where the carousel stands while it slides (Chapters.cpp;
// painted in Games/Nivo/Screens/ChaptersScreen.cpp).
#include <cstdint>
#include <vector>

#include "Games/Nivo/Screens/ChaptersView.h"
#include "Games/Nivo/Session/MetaScreens.h"

namespace Nivo {

class Session;

class ChaptersScreen {
public:
    explicit ChaptersScreen(Session& session) : s(session) {}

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
    Session& s;
};

}  // namespace Nivo
