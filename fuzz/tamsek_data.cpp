// The kitchen game's data set loader over outside text. The input holds up to four files
// separated by NUL bytes (shift, kitchens, recipes, game); they are served through script
// overrides, so nothing touches the disk.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Tamsek/Data/DataSet.h"

namespace {
// Entry i here, kNames[i] and the i-th part of the input belong together, so the three must keep
// one order. The ids also cross over: the shift asks for recipe 'tea', which the third entry
// defines, and for customer 'regular' and station 'window', which come from the two fixed
// overrides below. Renaming an id in one place alone breaks the defaults.
const char* kDefaults[] = {
    "return { id = 's', recipes = { 'tea' }, customer_types = { 'regular' }, waves = { { customer_weights = { regular = 1 } } } }",
    "return { kitchens = { { id = 'solo', stations = { { def = 'window' } }, spawns = { { 4, 4 } } } } }",
    "return { components = { { id = 'tea' } }, recipes = { { id = 'tea', price = 1, need = { tea = 1 } } } }",
    "local function s(n) return { n, 1 } end return { feel = { results = { drop = 0, first_star = 0, star_gap = 0,"
    " star_land = 0, first_line = 0, line_gap = 0, count = 0, goal_gap = 0, sparks = 0, three_shake = 0,"
    " three_time = 0, three_flash = 0, star = { s'a', s'b', s'c' }, line = s'l', goal = s'g', all_stars = s'x',"
    " failed = s'f' }, menu = { hover = s'h', press = s'p', press_main = s'm', quiet_after_open = 0 },"
    " transition = { time = 0 }, kitchen = { ticket_exit = 0, ticket_rise = 0, ticket_drop = 0, count = 0,"
    " bump = 0, gain_float = 0 } }, online = { render_delay = 0.1, catch_up = 1, max_behind = 0.5,"
    " path_seconds = 0.5, snap_distance = 1, correct = 0.5, deadband = 0.1 }, campaign = { 's' } }",
};
const char* kNames[] = {"shifts/s.lua", "kitchens.lua", "recipes.lua", "game.lua"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        // Only the first three NUL bytes split; later ones stay in the fourth part as data.
        if (data[i] == 0 && parts.size() < 4) parts.emplace_back();
        else parts.back().push_back(static_cast<char>(data[i]));
    }
    const std::filesystem::path dir = "/nonexistent/tamsek_fuzz";
    Vorn::Scripts::ScriptOverrides overrides;
    // A missing or empty part takes its default, so the input "\0\0X" replaces recipes.lua alone
    // and leaves the other three files valid around it.
    for (size_t i = 0; i < 4; ++i)
        overrides[Vorn::Scripts::CanonicalText(dir / "Scripts" / kNames[i])] = i < parts.size() && !parts[i].empty() ? parts[i] : kDefaults[i];
    overrides[Vorn::Scripts::CanonicalText(dir / "Scripts/stations.lua")] =
        "return { stations = { { id = 'window', kind = 'service' } } }";
    overrides[Vorn::Scripts::CanonicalText(dir / "Scripts/customers.lua")] = "return { customers = { { id = 'regular' } } }";
    // The overrides are handed over by pointer to a local, so the previous pointer is put back
    // below, before this map is destroyed.
    const Vorn::Scripts::ScriptOverrides* previous = Vorn::Scripts::SetScriptOverrides(&overrides);

    Vorn::Games::GameSpec spec;
    spec.dir = dir;
    spec.level = "shifts/s.lua";
    spec.rules = {"recipes.lua", "stations.lua", "customers.lua", "game.lua", "kitchens.lua"};
    Tamsek::DataSet set;
    bool loaded = false;
    try {
        Tamsek::DataSet::Load(set, spec, "");
        loaded = true;
        // A trap is not an exception, so the catch below cannot swallow it; only a runtime_error
        // counts as a refusal, and any other exception type ends the run.
        if (set.shift.recipes.empty() || set.shift.customerTypes.empty()) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    Vorn::Scripts::SetScriptOverrides(previous);
    // The defaults alone must load, or the target would only ever reach the first check.
    if (size == 0 && !loaded) __builtin_trap();
    return 0;
}
