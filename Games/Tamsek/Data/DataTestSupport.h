/*
 * Builds a complete little game on disk from Lua text, so the loaders can be tested against real
 * files. FixtureGame writes a default set of scripts when constructed; a test then changes one
 * with Write or Remove, and Load or Error reads whatever is on disk at that moment. Each load
 * fills a fresh DataSet, so one fixture can be edited and loaded again within a test.
 */
#pragma once
// A small game folder in a temporary directory, for tests of the data loaders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Games/Tamsek/Data/DataSet.h"

namespace Tamsek::Testing {

// The helper s turns a name into a pair, so s"a" becomes { "a", 1 }. The campaign entry "s"
// matches the id in kShiftLua.
inline const char* kGameLua = R"(
local function s(name) return { name, 1 } end
return {
  feel = {
    results = { drop = 0, first_star = 0, star_gap = 0, star_land = 0, first_line = 0, line_gap = 0, count = 0,
                goal_gap = 0, sparks = 0, three_shake = 0, three_time = 0, three_flash = 0,
                star = { s"a", s"b", s"c" }, line = s"l", goal = s"g", all_stars = s"x", failed = s"f" },
    menu = { hover = s"h", press = s"p", press_main = s"m", quiet_after_open = 0 },
    transition = { time = 0 },
    kitchen = { ticket_exit = 0, ticket_rise = 0, ticket_drop = 0, count = 0, bump = 0, gain_float = 0 },
  },
  online = { render_delay = 0.1, catch_up = 1, max_behind = 0.5, path_seconds = 0.5, snap_distance = 1,
             correct = 0.5, deadband = 0.1 },
  campaign = { "s" },
}
)";

inline const char* kRecipesLua = R"(return {
  components = { { id = "tea" } },
  containers = { { id = "cup" } },
  recipes = { { id = "tea", price = 4, container = "cup", need = { tea = 1 } } },
})";

inline const char* kKitchenLua = R"(return { kitchens = {
  { id = "solo", stations = { { def = "window", x = 2, y = 2 } }, spawns = { { 4, 4 } } },
} })";

// The ids here repeat ones from the other scripts: "tea" from the recipes, "regular" from
// customers.lua and "solo" from the kitchens. Rename them together.
inline const char* kShiftLua = R"(return {
  id = "s", recipes = { "tea" }, customer_types = { "regular" },
  profiles = { { layout = "solo", revenue1 = 1, revenue2 = 2, revenue3 = 3 } },
  waves = { { customer_weights = { regular = 1 } } },
})";

class FixtureGame {
public:
    FixtureGame() {
        // The clock reading in the name gives fixtures made at different moments their own
        // folders.
        root_ = std::filesystem::temp_directory_path() /
                ("tamsek_data_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(root_ / "Scripts");
        spec.id = "tamsek";
        spec.dir = root_;
        spec.level = "shifts/s.lua";
        spec.rules = {"recipes.lua", "stations.lua", "customers.lua", "game.lua", "kitchens.lua"};
        Write("recipes.lua", kRecipesLua);
        Write("stations.lua", R"(return { stations = { { id = "window", kind = "service" } } })");
        Write("customers.lua", R"(return { customers = { { id = "regular" } } })");
        Write("game.lua", kGameLua);
        Write("kitchens.lua", kKitchenLua);
        Write("shifts/s.lua", kShiftLua);
    }
    ~FixtureGame() {
        // With an error_code, remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would own the same folder, and the first of the two destroyed would delete it under
    // the other.
    FixtureGame(const FixtureGame&) = delete;
    FixtureGame& operator=(const FixtureGame&) = delete;

    // A file below Scripts (or below the game folder when the name starts with "/").
    void Write(const std::string& name, const std::string& text) {
        // The leading slash is cut off before joining, because a rooted right-hand side would
        // replace root_ altogether. "/a.txt" lands in root_/a.txt, "a.lua" in root_/Scripts/a.lua.
        const std::filesystem::path path = name[0] == '/' ? root_ / name.substr(1) : root_ / "Scripts" / name;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a following Load. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << text;
    }
    void Remove(const std::string& name) { std::filesystem::remove(root_ / "Scripts" / name); }
    std::filesystem::path Root() const { return root_; }

    DataSet Load(const std::string& shift = "") {
        DataSet data;
        DataSet::Load(data, spec, shift);
        return data;
    }
    // The load's error text, or "" when it loaded.
    std::string Error(const std::string& shift = "") {
        try {
            Load(shift);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Public so that a test can alter it before a load; Load passes it on as it stands.
    Vorn::Games::GameSpec spec;

private:
    std::filesystem::path root_;
};

// The message after "Tamsek data [path]: ".
inline std::string MessageOf(const std::string& error) {
    // The 3 skips the marker "]: " itself, so "Tamsek data [x.lua]: bad" gives "bad". A text
    // without the marker comes back whole.
    const size_t at = error.find("]: ");
    return at == std::string::npos ? error : error.substr(at + 3);
}

}  // namespace Tamsek::Testing
