#pragma once
// The online ready room and its day page, with the live kitchen preview both they and the day
// planner show. The screens read their views; the session fills them and keeps the room itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Games/Tamsek/Data/DataSet.h"
#include "Games/Tamsek/Rendering/Renderer.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Vorn::Games {
struct GameSpec;
}

namespace Tamsek {

struct BrandArt;

// The live preview of a day: its own data, kitchen and meshes, and what it was built from.
struct DayPreview {
    DataSet data;
    std::unique_ptr<Sim> sim;  // reads `data`; none when the day failed to load
    Renderer renderer;
    std::string path;
    int32_t crew = 0;
    std::vector<int32_t> upgrades;
    bool hasLayouts = false;
    SavedLayouts layouts;
};

struct DayPreviewer {
    std::unique_ptr<DayPreview> current;
    int32_t builds = 0;  // previews built (or tried) so far

    // Keeps the standing preview while path, crew, upgrades and layouts (none: the authored
    // kitchen) stay the same, else builds a new one sharing the main renderer's GPU resources.
    // A day that fails to load leaves no preview until one of them changes. True when one stands.
    bool Show(const Vorn::Games::GameSpec& spec, const Renderer& main, const std::string& path, int32_t crew,
              const std::vector<int32_t>& upgrades, const SavedLayouts* layouts);
    // Draws the standing preview into a window rectangle; nothing when there is none.
    void Render(const Renderer& main, int width, int height, const Renderer::Rect& viewport, float step);
};

// "DAY 3  /  KOSHARY SHOP" and the like; days is the playable list.
std::string DayTitle(const std::string& path, const DataSet& day, const std::vector<std::string>& days);
// Service, menu and goal of a day; crew picks the star target of a day without a guest goal.
std::string DayDetails(const DataSet& day, int crew);

struct RoomDaysView {
    const BrandArt& brandArt;
    const std::vector<std::string>& days;  // the playable list
    const std::string& selected;           // the browsed day, or the room's
    bool preview = false;                  // a preview of the selected day stands
    bool host = false;
    std::function<const DataSet&(const std::string&)> dayData;
    std::function<bool(const std::string&)> unlocked;
    std::function<std::string(const DataSet&)> details;
    std::function<void(int32_t)> choose;  // makes the browsed day the room's
    std::function<void()> openShop;
};

struct ReadyRoomView {
    const BrandArt& brandArt;
    const int32_t& online;               // 1 host, 2 client (leaving the room changes it)
    const Sim* sim = nullptr;            // the room's kitchen: its seats and chefs
    const std::string& day;              // the room's day, empty while none
    bool preview = false;                // a preview of it stands
    uint32_t code = 0;                   // the room code, 0 while none
    bool relay = false;
    const std::string& shownAddress;     // a direct host's address
    bool dev = false;
    std::function<bool(int)> seatReady;  // by seat
    std::function<bool()> mineReady, allReady;
    std::function<const DataSet&(const std::string&)> dayData;
    std::function<std::string(const std::string&, const DataSet&)> title;
    std::function<std::string(const DataSet&)> details;
    std::function<void()> browseDays, testKitchen, leave, chef, shop, toggleReady, start;
};

struct ReadyRoomScreen {
    bool dayListOpen = false;  // the host browses the days
    int32_t browsedDay = 0, roomDayPage = 0;

    // Opens its own "##tamsek_ready_room" window.
    void Draw(const ReadyRoomView& view);
    // Opens its own "##tamsek_room_days" window.
    void DrawDays(const RoomDaysView& view);
    // Browses the room's day (the first when it is not in the list) on its page.
    void FocusDay(const std::vector<std::string>& days, const std::string& roomDay);
};

}  // namespace Tamsek
