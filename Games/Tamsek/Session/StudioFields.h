#pragma once
// What the session keeps beside the Studio (Vorn::Editor::Studio): its mirrors of the Studio's
// flags, the last applied kitchen and sources, the preview's crew and stations, and the
// snapshot of the running game it puts back when the Studio closes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Menus/Screen.h"
#include "Games/Tamsek/Simulation/Sim.h"
#include "Games/Tamsek/Story/CinematicScene.h"

namespace Tamsek {

// What the Studio keeps of the running game while it is open, and puts back when it closes.
struct StudioSnapshot {
    DataSet data;
    std::unique_ptr<Sim> sim;
    std::string storyScene;
    std::unique_ptr<StudioPreview> storyStage;
    float storyTime = 0;
    Screen storyReturn = Screen::Play;
    bool storyPaused = false;
    Screen screen = Screen::Title;
    bool paused = false;
    std::string shiftPath;
    int32_t introTip = -1;
    float windowCountdown = 0;
};

struct StudioFields {
    bool studioOpen = false;     // mirrors studio.open
    bool studioPreview = false;  // mirrors studio.playing
    std::string studioStatus;    // a status the shift flow leaves for the Studio's line
    StudioSnapshot studioSnapshot;
    std::unique_ptr<Sim> appliedSim;
    std::map<std::string, std::string> appliedSources;
    int32_t previewChefs = 1;
    bool allStations = false;
    uint64_t studioRevision = 0;
    std::string studioSceneKey;  // the drafts' signature the Studio's scene preview was built from
    float studioSceneTime = 0;
};

}  // namespace Tamsek
