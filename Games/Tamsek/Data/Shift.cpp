// The shift file.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Games/Tamsek/Data/DataLoader.h"

namespace Tamsek {

namespace {
// Handed to ReadInt as its last argument. It lies below every range accepted here, so the checks
// for negative values reject it if it comes back.
constexpr int32_t kBad = std::numeric_limits<int32_t>::min();

// Returns the zero-based position of the first match, or -1 when the id is not in the list.
int CampaignPosition(const std::vector<std::string>& list, const std::string& id) {
    auto it = std::find(list.begin(), list.end(), id);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A seed that is missing, not a number or not finite becomes 1, so a bad seed never stops the
// load.
uint32_t ReadSeed(const sol::object& t) {
    sol::object v = Field(t, "seed");
    if (v.get_type() != sol::type::number) return 1;
    const double n = v.as<double>();
    if (!std::isfinite(n)) return 1;
    // Truncated toward zero, low 32 bits kept (two's complement for negative values).
    double m = std::fmod(std::trunc(n), 4294967296.0);
    // fmod keeps the sign of its first operand, and converting a negative double to an unsigned
    // type is undefined, so the value is moved into range first. A seed of -1 becomes 4294967295,
    // and 4294967297.9 becomes 1.
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}
}  // namespace

// Fills data.shift from one Lua table. The campaign list, football and daylight data, kitchens,
// and recipe and customer indexes are looked up here, so they must be loaded before this runs.
// Order within the function matters too, since later defaults draw on fields read earlier, such as
// id, endless and serviceSeconds.
void ReadShift(DataLoader& loader, const sol::table& t) {
    DataSet& data = loader.data;
    Shift& s = data.shift;
    s.id = ReadText(t, "id", "");
    s.name = ReadText(t, "name", s.id);
    s.restaurant = ReadText(t, "restaurant", "koshary");
    s.seed = ReadSeed(t);
    s.preparationSeconds = static_cast<float>(ReadNumber(t, "preparation_seconds", 20));
    s.serviceSeconds = static_cast<float>(ReadNumber(t, "service_seconds", 240));
    s.closingSeconds = static_cast<float>(ReadNumber(t, "closing_seconds", 45));
    s.endless = ReadFlag(t, "endless", false);
    s.tutorial = ReadFlag(t, "tutorial", false);
    s.sandbox = ReadFlag(t, "sandbox", false);
    s.goalLesson = ReadFlag(t, "goal_lesson", false);
    s.serviceLesson = ReadFlag(t, "service_lesson", false);
    s.tables = ReadInt(t, "tables", 0, kBad);
    s.tableExtras = ReadFlag(t, "table_extras", false);
    s.tableGroups = ReadFlag(t, "table_groups", false);
    s.tableLesson = ReadFlag(t, "table_lesson", false);
    s.incidents = ReadInt(t, "incidents", 0, kBad);
    s.incidentLesson = ReadInt(t, "incident_lesson", 0, kBad);
    // Tables may be 0 to 3, incidents 0 to 15 and the incident lesson 0 to 4, all inclusive.
    if (s.tables < 0 || s.tables > 3 || s.incidents < 0 || s.incidents > 15 || s.incidentLesson < 0 ||
        s.incidentLesson > 4)
        loader.Fail("invalid patio/incident configuration");

    const int campaignAt = CampaignPosition(data.campaign, s.id);
    // Disabled football or a tutorial shift turns world events off even when the file asks for
    // them.
    if (!data.football.enabled || s.tutorial) {
        s.worldEvents = false;
    } else {
        // campaignAt counts from 0 and firstDay is compared with a count from 1. With firstDay 3,
        // position 2 qualifies (2 + 1 >= 3) and position 1 does not. A shift outside the campaign
        // qualifies only when it is endless.
        s.worldEvents = ReadFlag(t, "world_events", true) &&
                        (s.endless || (campaignAt >= 0 && campaignAt + 1 >= data.football.firstDay));
    }

    s.requests = ReadFlag(t, "requests", true);
    s.brief = ReadText(t, "brief", "");
    // A negative goal is raised to 0.
    s.goalServes = std::max(0, ReadInt(t, "goal_serves", 0, 0));

    double hour = 12;
    const std::vector<std::string>& order = data.daylight.campaignOrder;
    // The daylight order is a list of its own, so this position can differ from campaignAt.
    const int k = CampaignPosition(order, s.id);
    if (k >= 0) {
        const size_t n = order.size();
        // Spreads the shifts evenly from dayStart to dayEnd, both included. With 10 and 22 as the
        // ends and four shifts, position 1 gives 10 + 1 * 12 / 3 = 14. A single shift is handled
        // apart because n - 1 would be a zero divisor.
        hour = n == 1 ? data.daylight.dayStart
                      : data.daylight.dayStart + k * (data.daylight.dayEnd - data.daylight.dayStart) / double(n - 1);
    } else if (auto it = data.daylight.restaurantHours.find(s.restaurant); it != data.daylight.restaurantHours.end()) {
        hour = it->second;
    }
    // An hour in the file overrides the derived one. The checks come afterwards, so they cover
    // derived hours as well.
    hour = ReadNumber(t, "hour", hour);
    // Must not be left to the range test below, because NaN compares false with both bounds.
    loader.CheckFinite(hour, "hour");
    if (hour < 0 || hour > 24) loader.Fail("hour must be within 0..24");
    s.hour = static_cast<float>(hour);

    s.intro = ReadStringList(t, "intro");
    // Campaign and endless shifts count as curated unless the file says otherwise.
    s.curated = ReadFlag(t, "curated", campaignAt >= 0 || s.endless);

    for (const std::string& id : ReadStringList(t, "recipes")) {
        // Names are resolved to indexes once, in file order; a recipe listed twice is stored
        // twice.
        const int32_t index = IndexOf(data.recipeIndex, id);
        if (index < 0) loader.Fail("shift '" + s.id + "' unknown recipe '" + id + "'");
        s.recipes.push_back(index);
    }
    for (const std::string& id : ReadStringList(t, "customer_types")) {
        const int32_t index = IndexOf(data.customerIndex, id);
        if (index < 0) loader.Fail("shift '" + s.id + "' unknown customer '" + id + "'");
        s.customerTypes.push_back(index);
    }

    sol::object profiles = Field(t, "profiles");
    // Profiles are keyed 1 to 8, and the loop must run upwards because a missing profile copies
    // one filled in earlier.
    for (int n = 1; n <= 8; ++n) {
        sol::object p = IsTable(profiles) ? sol::table(profiles).get<sol::object>(n) : sol::object();
        ShiftProfile& profile = s.profiles[n];
        if (IsTable(p)) {
            profile.layout = ReadText(p, "layout", "solo");
            profile.maxOrders = std::max(1, ReadInt(p, "max_orders", 3, 3));
            profile.maxItems = std::max(1, ReadInt(p, "max_items", 2, 2));
            profile.arrivalScale = static_cast<float>(ReadNumber(p, "arrival_scale", 1));
            profile.patienceScale = static_cast<float>(ReadNumber(p, "patience_scale", 1));
            profile.revenue1 = ReadInt(p, "revenue1", 0, 0);
            profile.revenue2 = ReadInt(p, "revenue2", 0, 0);
            profile.revenue3 = ReadInt(p, "revenue3", 0, 0);
            const std::string number = std::to_string(n);
            // The three amounts must rise strictly. Leaving them all out gives 0, 0, 0, which
            // fails here unless the shift is endless.
            if (!s.endless && !(profile.revenue1 < profile.revenue2 && profile.revenue2 < profile.revenue3))
                loader.Fail("shift '" + s.id + "' profile " + number + " needs revenue1 < revenue2 < revenue3");
            if (!data.kitchens.count(profile.layout))
                loader.Fail("shift '" + s.id + "' profile " + number + " unknown layout '" + profile.layout + "'");
        } else if (n >= 2) {
            // Missing profiles 2 to 4 copy profile 1, and 5 to 8 copy profile 4. If only profile 1
            // is given, 4 is already a copy of it when 5 is reached, so all eight agree apart from
            // the layout. A missing profile 1 has no source and is left as it was.
            profile.Assign(s.profiles[n <= 4 ? 1 : 4]);
            // Only copied profiles are switched to the party kitchen, and only if that kitchen
            // exists; a layout written in the file stays.
            if (n >= 5 && data.kitchens.count(s.restaurant + "_party")) profile.layout = s.restaurant + "_party";
        }
    }

    ReadListField(t, "waves", [&](const sol::object&, const sol::object& w) {
        ShiftWave wave;
        wave.startSeconds = static_cast<float>(ReadNumber(w, "start_seconds", 0));
        // A wave without an end lasts until service ends, which is why serviceSeconds is read
        // before the waves.
        wave.endSeconds = static_cast<float>(ReadNumber(w, "end_seconds", s.serviceSeconds));
        wave.intervalSeconds = static_cast<float>(ReadNumber(w, "interval_seconds", 20));
        // Written as "not greater than 0" so that NaN is rejected along with zero and negative
        // values.
        if (!(wave.intervalSeconds > 0)) loader.Fail("shift '" + s.id + "' wave interval must be positive");
        sol::object weights = Field(w, "customer_weights");
        if (IsTable(weights)) {
            sol::table(weights).for_each([&](const sol::object& key, const sol::object& value) {
                const std::string name = key.get_type() == sol::type::string ? key.as<std::string>() : "";
                const int32_t index = IndexOf(data.customerIndex, name);
                if (index < 0) loader.Fail("shift '" + s.id + "' wave unknown customer '" + name + "'");
                // Whole numbers only; anything else is the script engine's conversion error.
                wave.customerWeights.emplace_back(index, value.as<int32_t>());
            });
        }
        // Lua does not define the order in which a table is traversed. Sorting by customer index
        // gives the same list on every load.
        std::sort(wave.customerWeights.begin(), wave.customerWeights.end());
        if (wave.customerWeights.empty()) loader.Fail("shift '" + s.id + "' wave has no customers");
        s.waves.push_back(std::move(wave));
    });

    ReadListField(t, "events", [&](const sol::object&, const sol::object& e) {
        ShiftEvent event;
        // Any other type, or none, is still stored as an event, with powerCut false.
        event.powerCut = ReadText(e, "type", "") == "power_cut";
        event.atSeconds = static_cast<float>(ReadNumber(e, "at_seconds", 0));
        event.durationSeconds = static_cast<float>(ReadNumber(e, "duration_seconds", 12));
        event.warnSeconds = static_cast<float>(ReadNumber(e, "warn_seconds", 10));
        for (const std::string& id : ReadStringList(e, "customers")) {
            const int32_t index = IndexOf(data.customerIndex, id);
            if (index < 0) loader.Fail("shift '" + s.id + "' event unknown customer '" + id + "'");
            event.customers.push_back(index);
        }
        ReadListField(e, "gaps", [&](const sol::object&, const sol::object& g) {
            // An entry that is not a number becomes 0 instead of being dropped, so the later gaps
            // keep their positions.
            event.gaps.push_back(g.get_type() == sol::type::number ? static_cast<float>(g.as<double>()) : 0.0f);
        });
        s.events.push_back(std::move(event));
    });

    if (s.id.empty()) loader.Fail("shift missing id");
    if (s.recipes.empty()) loader.Fail("shift '" + s.id + "' has no recipes");
    if (s.customerTypes.empty()) loader.Fail("shift '" + s.id + "' has no customers");
    // Endless, tutorial and sandbox shifts may go without waves.
    if (s.waves.empty() && !s.endless && !s.tutorial && !s.sandbox) loader.Fail("shift '" + s.id + "' has no waves");
    if (s.sandbox) {
        // Each flag adds 1, and the incident lesson adds 1 whatever its number. Incident lesson 3
        // together with a table lesson gives 2 and is refused, as is a sandbox with no lesson.
        const int lessons = (s.incidentLesson > 0) + s.serviceLesson + s.goalLesson + s.tableLesson;
        bool ok = !s.endless && !s.tutorial && lessons == 1;
        if (ok && s.tableLesson) {
            const int32_t tea = IndexOf(data.recipeIndex, "tea");
            // Tea must be in this shift's own recipe list, not just known to the game, and at
            // least one table is needed.
            ok = s.tables >= 1 && tea >= 0 && std::find(s.recipes.begin(), s.recipes.end(), tea) != s.recipes.end();
        }
        if (!ok) loader.Fail("test kitchen needs exactly one table, incident, goal or service lesson, with tea for table practice");
    }
    // Service must be longer than zero, and closing too unless the shift is endless; preparation
    // may be exactly zero.
    if (!(s.serviceSeconds > 0) || (!s.endless && !(s.closingSeconds > 0)) || s.preparationSeconds < 0)
        loader.Fail("shift '" + s.id + "' bad durations");
}

}  // namespace Tamsek
