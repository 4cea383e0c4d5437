// LoadCourse: the course scripts (tuning, style, dispatch, the town's dressing and the course) run
// in one fresh sandboxed state, then their globals are read into one configuration. The first
// failure ends the load and nothing of it survives.
#include <cmath>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Scripting/Sandbox.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Corvane/Course/CourseConfig.h"

namespace fs = std::filesystem;

namespace Corvane {

namespace {

// Whether the text came from a package that matched its pin (and not from an editor override),
// the only place compiled chunks are trusted.
bool FromVerifiedPackage(const fs::path& path) {
    if (const Vorn::Scripts::ScriptOverrides* overrides = Vorn::Scripts::InstalledScriptOverrides()) {
        if (overrides->count(Vorn::Scripts::CanonicalText(path))) return false;
    }
    const Vorn::Package::Archive* archive = Vorn::Package::FindEntry(path);
    return archive && archive->verified;
}

// Expands the field list into one assignment per name: run_speed becomes tuning.run_speed =
// TuningNumber(t, "run_speed"). The initial values in the list are dropped here, so a number
// absent from the script is an error and not a default. A field added to the list must therefore
// be added to tuning.lua as well.
void ReadTuning(sol::state_view lua, Tuning& tuning) {
    sol::object global = lua["tuning"];
    if (global.get_type() != sol::type::table) throw std::runtime_error("tuning.lua: missing global 'tuning' table");
    sol::table t(global);
#define CORVANE_FIELD(name, init) tuning.name = TuningNumber(t, #name);
    CORVANE_TUNING_FIELDS(CORVANE_FIELD)
#undef CORVANE_FIELD
}

// Scales v to length 1: (0, 0, 2) has length 2 and becomes (0, 0, 1). A zero vector, a NaN part or
// squares that overflow to infinity fail the test on len and give the zero vector, so no division
// yields NaN.
Vec3 Normalised(Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.0f && std::isfinite(len) ? v / len : Vec3(0.0f);
}

void ReadStyle(sol::state_view lua, Style& s) {
    sol::object global = lua["style"];
    if (global.get_type() != sol::type::table) throw std::runtime_error("style.lua: missing global 'style' table");
    sol::table t(global);
    s.sky_painting = RequireText(t, "sky_painting");
    CheckAssetName(s.sky_painting, "style.lua");
    s.booster_art = RequireText(t, "booster_art");
    CheckAssetName(s.booster_art, "style.lua");
    s.sky_drift = StyleNumber(t, "sky_drift");
    s.ring_speed = StyleNumber(t, "ring_speed");
    s.vent_speed = StyleNumber(t, "vent_speed");
    s.sky_zenith = StyleVec3(t, "sky_zenith");
    s.sky_horizon = StyleVec3(t, "sky_horizon");
    s.cloud_color = StyleVec3(t, "cloud_color");
    s.sun_dir = Normalised(StyleVec3(t, "sun_dir"));
    s.sun_color = StyleVec3(t, "sun_color");
    s.shadow_bounce = StyleVec3(t, "shadow_bounce");
    s.fog_color = StyleVec3(t, "fog_color");
    s.fog_start = StyleNumber(t, "fog_start");
    s.fog_end = StyleNumber(t, "fog_end");
    s.toon_lo = StyleNumber(t, "toon_lo");
    s.toon_hi = StyleNumber(t, "toon_hi");
    s.shadow_floor = StyleNumber(t, "shadow_floor");
    s.hero_rim = StyleNumber(t, "hero_rim");
    for (const char* name : kPaletteNames) s.palette[name] = StyleVec3(t, name);
    sol::table kite = OptionalTable(t, "kite");
    if (!kite.valid()) throw std::runtime_error("style.lua: missing 'style.kite' palette");
    // Slot i takes the name at index i, so kKiteNames has to keep the order of the KiteSlot enum;
    // a swap would load without an error and exchange two colours.
    for (int i = 0; i < kKiteSlots; ++i) s.kite[i] = KiteColor(kite, kKiteNames[i]);
    s.vfx_ribbon = StyleVec3(t, "vfx_ribbon");
    s.vfx_spark_hi = StyleVec3(t, "vfx_spark_hi");
    s.vfx_spark_lo = StyleVec3(t, "vfx_spark_lo");
    s.vfx_dust = StyleVec3(t, "vfx_dust");
    s.vfx_cyan = StyleVec3(t, "vfx_cyan");
    s.hud_gauge = StyleVec3(t, "hud_gauge");
    s.hud_gauge_lo = StyleVec3(t, "hud_gauge_lo");
    s.hud_amber = StyleVec3(t, "hud_amber");
    s.hud_frame = StyleVec3(t, "hud_frame");
}

}  // namespace

void RunScriptFile(sol::state_view lua, const fs::path& path, int budget) {
    const std::string shown = path.generic_string();
    const std::string text = Vorn::Scripts::ReadScript(path);
    const sol::load_mode mode = FromVerifiedPackage(path) ? sol::load_mode::any : sol::load_mode::text;
    sol::protected_function_result result;
    {
        Vorn::Scripts::InstructionBudget guard(lua, budget);
        // Lua takes a chunk name that starts with @ as a file name and puts it in front of the
        // line number in its messages.
        result = lua.safe_script(text, "@" + shown, mode);
    }
    if (!result.valid()) throw std::runtime_error("Corvane Lua error (" + shown + "): " + result.error_text());
}

CourseConfig LoadCourse(const Vorn::Games::GameSpec& spec, const std::string& course) {
    CourseConfig config;
    config.lua = std::make_shared<sol::state>();
    sol::state_view lua(*config.lua);
    Vorn::Scripts::OpenSandbox(lua);

    using Vorn::Scripts::ScriptFolder;
    RunScriptFile(lua, ScriptFolder::Resolve(spec, "tuning.lua"));
    RunScriptFile(lua, ScriptFolder::Resolve(spec, "style.lua"));
    const std::string script = course.find('/') == std::string::npos ? "levels/" + course : course;
    const fs::path coursePath = ScriptFolder::Resolve(spec, script);
    RunScriptFile(lua, ScriptFolder::Resolve(spec, "dispatch.lua"));
    RunScriptFile(lua, ScriptFolder::Resolve(spec, "dressing.lua"));
    // The course runs last, so it can use the globals of the four scripts before it, and a change
    // it makes to them is what the reads below will see.
    RunScriptFile(lua, coursePath);

    {
        sol::protected_function_result check;
        {
            Vorn::Scripts::InstructionBudget guard(lua, kLoadBudget);
            // The check is called through a small chunk of its own; the = in its name makes Lua
            // show the rest as it stands. Its error goes out without the script prefix
            // RunScriptFile adds.
            check = lua.safe_script("dispatch.check()", "=dispatch.check");
        }
        if (!check.valid()) throw std::runtime_error(check.error_text());
    }

    // Table reads may run metamethods; they share one load budget.
    Vorn::Scripts::InstructionBudget guard(lua, kLoadBudget);
    // Order matters: ReadLevel comes last because it takes named block colours from config.style
    // and the default hit points of beacons and boss from config.tuning. With several faults, the
    // earliest reader here decides which one is reported.
    Dispatch::Read(lua, config);
    ReadTuning(lua, config.tuning);
    ReadStyle(lua, config.style);
    ReadLevel(lua, config);
    return config;
}

// Starts from default members and lets the assignment below do the work, so both kinds of move
// leave the source in the same state.
CourseConfig::CourseConfig(CourseConfig&& other) noexcept { *this = std::move(other); }

CourseConfig& CourseConfig::operator=(CourseConfig&& other) noexcept {
    // Without this return, the clear calls below would empty the object itself.
    if (this == &other) return *this;
    travel = other.travel;
    ride = std::move(other.ride);
    tuning = other.tuning;
    style = std::move(other.style);
    level = std::move(other.level);
    // The old state goes only after everything that might refer to it.
    lua = std::move(other.lua);
    texts = std::move(other.texts);
    points = std::move(other.points);
    help = std::move(other.help);
    courses = std::move(other.courses);
    ticket = other.ticket;
    // A moved-from standard container has no promised content, so these are emptied by hand. Level
    // is left to its own move.
    other.ride.clear();
    other.style.palette.clear();
    other.texts.clear();
    other.points.clear();
    other.help.clear();
    other.courses.clear();
    return *this;
}

CourseConfig::~CourseConfig() = default;

const std::string& CourseConfig::Text(const std::string& key) const {
    auto it = texts.find(key);
    if (it == texts.end()) throw std::out_of_range("invalid map<K, T> key");
    return it->second;
}

std::string CourseConfig::NextCourse(const std::string& current) const {
    if (courses.empty()) return current;
    // In a list of three, index 2 gives (2 + 1) % 3 = 0, the first course. The search stops at the
    // first match, so a name listed twice steps on from its first place.
    for (std::size_t i = 0; i < courses.size(); ++i)
        if (courses[i] == current) return courses[(i + 1) % courses.size()];
    return courses.front();
}

}  // namespace Corvane
