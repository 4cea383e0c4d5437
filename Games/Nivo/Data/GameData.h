/*
 * Declares the plain structs that hold one script set's menu data and the readers that fill them
 * from Lua. A reader takes a checked Field and either gets the Tables to fill or returns one
 * struct for its caller to place. The structs borrow their texts as const char*, so copying an
 * entry copies pointers and not text. Entries are tied together by number, such as a chapter's
 * position or a danger's index, so the order of the vectors carries meaning.
 */
#pragma once
// The meta game's data of one script set: chapters, kit tools, head starts and looks, as
// chapters.lua, kit.lua, hearth.lua and looks.lua give them. Texts point into the set's text
// store and stay valid exactly as long as the set.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Games/Nivo/Data/References.h"
#include "Games/Nivo/Data/RunConfig.h"

namespace Nivo {

extern const std::array<const char*, 5> DangerNames;
extern const std::array<const char*, 18> SaveCountNames;
extern const std::array<const char*, 16> FeatIdNames;
struct CoatPatternEntry {
    const char* name;
    int32_t value;
};
extern const std::array<CoatPatternEntry, 19> CoatPatternName;

struct ChapterSpec {
    const char* name = "";
    const char* line = "";
    const char* twist = "";
    const char* goal = "";
    double ember_mul = 1;
    int32_t stars_to_open = 0;
    // When this is false, ad, after, stars and endless_night keep their defaults, which mean no
    // such goal. stars_to_open is for the other chapters: ReadChapters refuses it on a bonus one.
    bool bonus = false;
    bool ad = false;
    int32_t after = -1;
    int32_t stars = 0;
    int32_t endless_night = 0;
    const char* story = "";
};

struct ChapterPar {
    int32_t par = 1;
    const char* short_text = "";
    const char* long_text = "";
    const char* par_label = "";
};

struct DeepWinter {
    // Kept in Tables as deep_winter, apart from GameData. ReadChapters overwrites all six, so
    // these defaults hold only until chapters.lua has been read.
    double embers = 0, rescue_hard = 0, cold_mul = 1, burn_mul = 1, hazard_mul = 1, cost_mul = 1;
};

struct FreeEmbers {
    int32_t per_day = 0, embers = 0;
};

struct KitLevel {
    int32_t price = 0;
    std::vector<RunMod> effect;
};

struct KitTool {
    const char* id = "";
    const char* name = "";
    const char* icon = "";
    int32_t counters = 0;  // danger 0..4
    int32_t opens = 0;     // chapter 0..8
    std::vector<KitLevel> levels;
};

enum class HeadStartMode : int32_t { set = 0, less = 1, faster = 2 };

struct HeadStart {
    const char* id = "";
    const char* name = "";
    int32_t levels = 1;
    int32_t price = 0;
    int32_t first = 0;
    int32_t per_level = 0;
    const char* text = "";
    const char* short_text = "";
    HeadStartMode mode = HeadStartMode::set;
    // Null by default, so it must be filled before the setting it points to can be used.
    const RunField* field = nullptr;
};

struct EmberRewards {
    int32_t night = 0, rescue = 0, game = 0, win = 0, goal = 0;
};

enum class LookEarn : int32_t { price = 0, ads, stars, frost, storms, stat };

struct LookEntry {
    const char* id = "";
    const char* name = "";
    int32_t value = 0;
    LookEarn earn = LookEarn::price;
    int32_t stat = -1;
    // The keys are strings the map owns, but the mapped texts are borrowed pointers like id and
    // name.
    std::map<std::string, const char*> texts;
    std::map<std::string, double> numbers;
};

enum class CoatTier : int32_t { plain = 0, patterned = 1, animated = 2 };

struct CoatLook {
    const char* id = "";
    const char* name = "";
    const char* coat = "";
    const char* hat = "";
    int32_t value = 0;
    const char* pat = "";
    int32_t pattern = 0;
    // Null by default, while the texts around it default to a valid string, so test it before
    // using it as one.
    const char* desc = nullptr;
    LookEarn earn = LookEarn::price;
    CoatTier tier = CoatTier::plain;
    int32_t stat = -1;
};

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// Values count up from 0, glow 0 to spiral 12, and AuraLayer holds its kind, shape and style as
// plain int32_t. Inserting an enumerator in the middle would renumber those after it without a
// type error.
enum class AuraLayerKind : int32_t { glow, rays, ground, rise, fall, orbit, ribbon, whirl, burst, wisps, prints, halo, spiral };
enum class AuraShape : int32_t {
    dot, ember, spark, flake, star, heart, petal, flower, needle, leaf, candle, moth, rune, crystal, firefly, paw
};
enum class RingStyle : int32_t { plain, dashed, frost, runes };

struct AuraLayer {
    int32_t kind = 0;
    int32_t shape = 0;
    int32_t style = 0;
    int32_t count = 1;
    int32_t trail = 0;
    Rgba color;
    Rgba color2;
    double alpha = 1, size = 3, speed = 1, radius = 30, y = 0, height = 60, squash = 0.32, tilt = 0, width = 2,
           bob = 0, blink = 0, spin = 0, sway = 0, pulse = 0, flicker = 0, flash = 0, shoot = 0, inner = 0;
    // Three states are needed, so a bool like light and pop wouldn't do: unset has to stay
    // distinct from false.
    int32_t front = -1;  // -1 unset, 0 false, 1 true
    bool light = false;
    bool pop = false;
};

struct AuraLook {
    const char* id = "";
    const char* name = "";
    int32_t value = 0;
    LookEarn earn = LookEarn::price;
    int32_t stat = -1;
    const char* desc = nullptr;
    std::vector<AuraLayer> layers;
};

struct HatLook {
    const char* id = "";
    const char* name = "";
    int32_t price = 0;
};
struct FireLook {
    const char* id = "";
    const char* name = "";
    const char *core = "", *mid = "", *tip = "";
    int32_t price = 0;
};
struct CabinLook {
    const char* id = "";
    const char* name = "";
    const char *wall = "", *plank = "", *post = "", *door = "";
    int32_t price = 0;
};
struct BannerLook {
    const char* id = "";
    const char* name = "";
    const char *cloth = "", *trim = "";
    int32_t price = 0;
};

struct GameData {
    // hearth.lua
    std::vector<HeadStart> head_starts;
    double price_growth = 1;
    int32_t price_step = 1;
    EmberRewards chapter_embers, endless_embers;
    int32_t daily_base = 0, daily_per_day = 0, daily_max_days = 1;
    std::vector<int32_t> comeback;

    // kit.lua: tools, and per chapter (then endless) the tools of its dangers
    std::vector<KitTool> kit_tools;
    // Ten slots, 0 to 8 for the chapters and 9 for endless, the same numbers Field::Chapter gives.
    std::array<std::vector<int32_t>, 10> chapter_tools;

    // chapters.lua
    std::vector<ChapterSpec> chapters;
    // Runs in step with chapters, as do survivor_names and achievements. Inserting into or sorting
    // one of them alone would give later chapters another chapter's data. thanks is a separate
    // list of its own length.
    std::vector<ChapterPar> pars;
    std::vector<std::vector<const char*>> survivor_names;
    std::vector<const char*> achievements;
    std::vector<const char*> thanks;

    // looks.lua
    std::map<std::string, std::vector<LookEntry>> looks;
    std::vector<CoatLook> coats;
    std::vector<AuraLook> auras;
    std::vector<HatLook> hats;
    std::vector<FireLook> fires;
    std::vector<CabinLook> cabins;
    std::vector<BannerLook> banners;
};

namespace Lua {

class Field;
struct Tables;

void ReadCamp(const Field& camp, Tables& set);
// The Field is the whole value chapters.lua returns, not just its chapters list, which the reader
// picks out itself along with survivor_thanks and deep_winter.
void ReadChapters(const Field& chapters, Tables& set);
void ReadKit(const Field& kit, Tables& set);
EmberRewards ReadEmberRewards(const Field& view);
void ReadHearth(const Field& hearth, Tables& set);
AuraLayer ReadAuraLayer(const Field& layer);
void ReadLooks(const Field& looks, Tables& set);

}  // namespace Lua
}  // namespace Nivo
