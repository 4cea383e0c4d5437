// The football, feel, online and daylight tables of the game file, and the sky sampler.
#include <cmath>
#include <cstdio>

#include "Games/Tamsek/Data/DataLoader.h"

namespace Tamsek {

// Turns four tables of the Lua game file into the typed tuning held in loader.data, then blends
// the loaded sky keys for a given hour. Each reader checks a value before storing it and reports a
// bad one through loader.Fail; nothing after such a call handles the bad value, so the readers
// count on Fail not returning. The football and daylight tables may be absent, which leaves their
// settings untouched, while feel and online must be present. ReadDaylight copies the campaign, so
// that has to be loaded first, and it enforces the rising hours that SampleSky relies on.
void ReadFootball(DataLoader& loader, const sol::object& t) {
    if (!IsTable(t)) return;
    FootballTuning& f = loader.data.football;
    f.enabled = ReadFlag(t, "enabled", false);
    struct Entry {
        const char* key;
        float* value;
        double min, max;
    };
    // The entry table points at floats only, so the integer day goes through this local and is
    // written back after the loop.
    float firstDay = static_cast<float>(f.firstDay);
    const Entry entries[] = {
        {"chance", &f.chance, 0, 1},         {"duration", &f.duration, 1, 60},
        {"earliest", &f.earliest, 30, 600},  {"closing_gap", &f.closingGap, 15, 180},
        {"event_gap", &f.eventGap, 30, 180}, {"endless_first", &f.endlessFirst, 120, 900},
        {"cooldown", &f.cooldown, 90, 900},  {"window", &f.window, 1, 300},
        {"first_day", &firstDay, 4, 100},
    };
    for (const Entry& e : entries) {
        // The current value is the fallback, so a key left out of the table keeps the default
        // already in the struct.
        const double v = ReadNumber(t, e.key, *e.value);
        // This has to come before the range test: NaN compares false with both bounds and would
        // pass it.
        loader.CheckFinite(v, e.key);
        if (v < e.min || v > e.max) loader.Fail(std::string("football_event.") + e.key + " out of range");
        *e.value = static_cast<float>(v);
    }
    // A fractional day is cut, not rounded: 4.9 becomes day 4.
    f.firstDay = static_cast<int32_t>(std::trunc(firstDay));
}

namespace {
// Prints a limit without decimals for error messages, which suits the whole-number limits that
// ReadFeel passes.
std::string Whole(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
}

// Reads values out of the `feel` table and builds the full key path for each error message. It
// keeps a reference to the loader, so it must not outlive it; ReadFeel uses one on the stack.
class FeelReader {
public:
    FeelReader(DataLoader& loader, const sol::object& feel) : loader_(loader), feel_(feel) {}

    sol::object Sub(const char* name) {
        sol::object v = Field(feel_, name);
        if (!IsTable(v)) loader_.Fail(std::string("feel.") + name + " is missing");
        return v;
    }
    // Reads a required number from 0 to max, both ends included. There is no fallback, so a
    // missing key is an error.
    float Number(const sol::object& table, const char* tableName, const char* key, double max) {
        sol::object v = Field(table, key);
        // A missing or non-number value becomes NaN, so the one test below rejects wrong types,
        // infinities and NaN together.
        const double n = v.get_type() == sol::type::number ? v.as<double>() : NAN;
        if (!std::isfinite(n) || n < 0 || n > max)
            loader_.Fail(std::string("feel.") + tableName + "." + key + " must be a number from 0 to " + Whole(max));
        return static_cast<float>(n);
    }
    // Reads a sound given as a positional Lua list: name, loudness, then optional speed and take.
    // Path is used only in the error text.
    FeelSound Sound(const sol::object& value, const std::string& path) {
        if (!IsTable(value))
            loader_.Fail("feel." + path + " must be { sound name, loudness, speed (optional), take (optional) }");
        sol::table t(value);
        sol::object name = t.get<sol::object>(1), loud = t.get<sol::object>(2);
        sol::object speed = t.get<sol::object>(3), take = t.get<sol::object>(4);
        FeelSound s;
        const double l = loud.get_type() == sol::type::number ? loud.as<double>() : NAN;
        // The loudness test is written as a negated range so that the NaN standing for a missing
        // loudness fails it too.
        if (name.get_type() != sol::type::string || name.as<std::string>().empty() || !(l >= 0 && l <= 1))
            loader_.Fail("feel." + path + " needs a sound name and a loudness from 0 to 1");
        s.name = name.as<std::string>();
        s.loudness = static_cast<float>(l);
        // A speed or take that isn't a number counts as left out and keeps the FeelSound default.
        if (speed.get_type() == sol::type::number) {
            const double v = speed.as<double>();
            if (!(v >= 0.25 && v <= 4)) loader_.Fail("feel." + path + ": speed must be from 0.25 to 4");
            s.speed = static_cast<float>(v);
        }
        if (take.get_type() == sol::type::number) {
            const double v = take.as<double>();
            if (!(v >= 1 && v <= 3)) loader_.Fail("feel." + path + ": take must be 1, 2 or 3");
            // The file counts takes from 1 and the game from 0, so take 3 is stored as 2. A
            // fraction is cut first: 2.5 is stored as 1.
            s.take = static_cast<int32_t>(std::trunc(v)) - 1;
        }
        return s;
    }
    FeelSound SoundAt(const sol::object& table, const char* tableName, const char* key) {
        return Sound(Field(table, key), std::string(tableName) + "." + key);
    }

private:
    DataLoader& loader_;
    sol::object feel_;
};
}  // namespace

// Fills Feel section by section. Every number and sound asked for here is required, so adding a
// field means adding its key to game.lua as well.
void ReadFeel(DataLoader& loader, const sol::object& t) {
    if (!IsTable(t)) loader.Fail("game.lua needs a `feel` table (results, menu, transition)");
    Feel& f = loader.data.feel;
    FeelReader r(loader, t);
    sol::object results = r.Sub("results");
    f.drop = r.Number(results, "results", "drop", 3);
    f.firstStar = r.Number(results, "results", "first_star", 5);
    f.starGap = r.Number(results, "results", "star_gap", 3);
    f.starLand = r.Number(results, "results", "star_land", 3);
    f.firstLine = r.Number(results, "results", "first_line", 5);
    f.lineGap = r.Number(results, "results", "line_gap", 3);
    f.count = r.Number(results, "results", "count", 5);
    f.goalGap = r.Number(results, "results", "goal_gap", 3);
    // Sparks are a count, so the checked number is cut to an integer: 12.7 gives 12.
    f.sparks = static_cast<int32_t>(std::trunc(r.Number(results, "results", "sparks", 40)));
    f.threeShake = r.Number(results, "results", "three_shake", 40);
    f.threeTime = r.Number(results, "results", "three_time", 3);
    f.threeFlash = r.Number(results, "results", "three_flash", 1);
    sol::object stars = Field(results, "star");
    if (!IsTable(stars) || Length(stars) != 3) loader.Fail("feel.results.star must list three sounds, one for each star");
    // Lua lists start at 1, so f.stars[0] comes from entry 1, and the error path shows the Lua
    // index.
    for (int i = 0; i < 3; ++i)
        f.stars[i] = r.Sound(sol::table(stars).get<sol::object>(i + 1), "results.star[" + std::to_string(i + 1) + "]");
    f.line = r.SoundAt(results, "results", "line");
    f.goal = r.SoundAt(results, "results", "goal");
    f.allStars = r.SoundAt(results, "results", "all_stars");
    f.failed = r.SoundAt(results, "results", "failed");
    sol::object menu = r.Sub("menu");
    f.hover = r.SoundAt(menu, "menu", "hover");
    f.press = r.SoundAt(menu, "menu", "press");
    f.pressMain = r.SoundAt(menu, "menu", "press_main");
    f.quietAfterOpen = r.Number(menu, "menu", "quiet_after_open", 3);
    sol::object transition = r.Sub("transition");
    f.transitionTime = r.Number(transition, "transition", "time", 2);
    sol::object kitchen = r.Sub("kitchen");
    f.ticketExit = r.Number(kitchen, "kitchen", "ticket_exit", 3);
    f.ticketRise = r.Number(kitchen, "kitchen", "ticket_rise", 400);
    f.ticketDrop = r.Number(kitchen, "kitchen", "ticket_drop", 400);
    f.kitchenCount = r.Number(kitchen, "kitchen", "count", 3);
    f.bump = r.Number(kitchen, "kitchen", "bump", 1);
    f.gainFloat = r.Number(kitchen, "kitchen", "gain_float", 5);
    // Set last, after every section has been read, so the flag stands for a complete table.
    f.read = true;
}

namespace {
// Six decimals, cut to the first four characters: 0 reads 0.00, 20 reads 20.0.
std::string Bound(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", v);
    return std::string(buffer).substr(0, 4);
}
}  // namespace

// Reads the network tuning. Unlike the football table it has no fallbacks: each listed key must be
// present and within its bounds, which are inclusive.
void ReadOnline(DataLoader& loader, const sol::object& t) {
    if (!IsTable(t)) loader.Fail("game.lua needs an `online` table");
    OnlineTuning& o = loader.data.online;
    struct Entry {
        const char* key;
        float* value;
        double min, max;
    };
    const Entry entries[] = {
        {"render_delay", &o.renderDelay, 0, 1},   {"catch_up", &o.catchUp, 0, 20},
        {"max_behind", &o.maxBehind, 0.1, 5},     {"path_seconds", &o.pathSeconds, 0.1, 5},
        {"snap_distance", &o.snapDistance, 0.2, 10}, {"correct", &o.correct, 0, 1},
        {"deadband", &o.deadband, 0, 1},
    };
    for (const Entry& e : entries) {
        sol::object v = Field(t, e.key);
        const double n = v.get_type() == sol::type::number ? v.as<double>() : NAN;
        if (!std::isfinite(n) || n < e.min || n > e.max)
            loader.Fail(std::string("online.") + e.key + " must be a number from " + Bound(e.min) + " to " + Bound(e.max));
        *e.value = static_cast<float>(n);
    }
    // The two values depend on each other, so they are compared once the loop has stored both.
    // Equal values fail: a delay of 0.5 needs a max_behind above 0.5.
    if (!(o.renderDelay < o.maxBehind)) loader.Fail("online.max_behind must be larger than online.render_delay");
}

// Reads the day's hours, the sky keys and the restaurant hours. Without a table it returns before
// copying anything, the campaign order included.
void ReadDaylight(DataLoader& loader, const sol::object& t) {
    if (!IsTable(t)) return;
    Daylight& d = loader.data.daylight;
    d.campaignOrder = loader.data.campaign;
    const double start = ReadNumber(t, "day_start", 12);
    loader.CheckFinite(start, "daylight.day_start");
    // The end falls back to the start, so a table giving only day_start 9 describes a day that
    // stays at hour 9.
    const double end = ReadNumber(t, "day_end", start);
    loader.CheckFinite(end, "daylight.day_end");
    if (!(0 <= start && start <= end && end <= 24))
        loader.Fail("daylight hours must satisfy 0 <= day_start <= day_end <= 24");
    d.dayStart = static_cast<float>(start);
    d.dayEnd = static_cast<float>(end);

    ReadListField(t, "sky", [&](const sol::object&, const sol::object& e) {
        SkyKey key;
        // The fallback of -1 lies outside 0..24, so a key without an hour is refused by the range
        // test below.
        const double hour = ReadNumber(e, "hour", -1);
        key.sun = ReadVector(e, "sun", key.sun);
        key.tint = ReadVector(e, "tint", key.tint);
        key.ambient = ReadVector(e, "ambient", key.ambient);
        const double night = ReadNumber(e, "night", 0.1);
        loader.CheckFinite(hour, "daylight.sky.hour");
        loader.CheckFinite(night, "daylight.sky.night");
        // SampleSky searches forward and takes the first and last keys as the ends of the day, so
        // the order must be right here. The first key has no predecessor to compare with.
        if (hour < 0 || hour > 24 || (!d.sky.empty() && !(hour > d.sky.back().hour)))
            loader.Fail("daylight.sky hours must ascend within 0..24");
        const double len = std::sqrt(double(key.sun[0]) * key.sun[0] + double(key.sun[1]) * key.sun[1] +
                                     double(key.sun[2]) * key.sun[2]);
        // Height over length is the sine of the sun's elevation, and sin 40° is about 0.643. A sun
        // of (0, 1, 1) gives 0.707, or 45 degrees, and passes; (0, 3, 2) gives 0.555 and fails.
        // The length test comes first so a zero vector is never divided.
        if (!(len >= 0.001) || !(key.sun[2] / len >= 0.64))
            loader.Fail("daylight.sky sun must stay at least 40 degrees above the horizon");
        if (night < 0 || night > 0.5) loader.Fail("daylight.sky night must be within 0..0.5");
        key.hour = static_cast<float>(hour);
        key.night = static_cast<float>(night);
        d.sky.push_back(key);
    });

    ReadListField(t, "restaurants", [&](const sol::object& key, const sol::object& value) {
        if (key.get_type() != sol::type::string || value.get_type() != sol::type::number)
            loader.Fail("daylight.restaurants maps names to hours");
        const double hour = value.as<double>();
        if (!(hour >= 0 && hour <= 24)) loader.Fail("daylight.restaurants hour out of range");
        d.restaurantHours[key.as<std::string>()] = static_cast<float>(hour);
    });
}

namespace {
// Scales to unit length; a zero vector comes back unchanged instead of being divided by zero.
std::array<float, 3> Normalise(std::array<float, 3> v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0)) return v;
    return {v[0] / len, v[1] / len, v[2] / len};
}
std::array<float, 3> Blend(const std::array<float, 3>& a, const std::array<float, 3>& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
}  // namespace

// Returns the sky for an hour, with the sun as a unit vector. No keys gives the SkyKey defaults at
// hour 12. Hours outside the keys hold the nearest end key, including that key's own hour, so the
// sky does not wrap round midnight.
SkyKey SampleSky(const std::vector<SkyKey>& keys, float hour) {
    if (keys.empty()) {
        SkyKey k;
        k.hour = 12;
        k.sun = Normalise(k.sun);
        return k;
    }
    if (hour <= keys.front().hour || keys.size() == 1) {
        SkyKey k = keys.front();
        k.sun = Normalise(k.sun);
        return k;
    }
    if (hour >= keys.back().hour) {
        SkyKey k = keys.back();
        k.sun = Normalise(k.sun);
        return k;
    }
    // The two end cases are already handled, so this stops inside the list at the first key not
    // earlier than hour, with a key before it.
    size_t i = 1;
    while (i < keys.size() && keys[i].hour < hour) ++i;
    const SkyKey& a = keys[i - 1];
    const SkyKey& b = keys[i];
    // With keys at 6 and 18, hour 9 gives 3 / 12 = 0.25, a quarter of the way to the later key.
    // The lower limit on the gap prevents a division by zero.
    const float t = (hour - a.hour) / std::max(b.hour - a.hour, 0.0001f);
    SkyKey k;
    k.hour = hour;
    // Both suns are normalised before mixing so that a longer vector in the file doesn't pull the
    // direction its way, and again afterwards because a mix of two unit vectors is shorter than
    // one.
    const std::array<float, 3> na = Normalise(a.sun), nb = Normalise(b.sun);
    k.sun = Normalise({(1 - t) * na[0] + t * nb[0], (1 - t) * na[1] + t * nb[1], (1 - t) * na[2] + t * nb[2]});
    k.tint = Blend(a.tint, b.tint, t);
    k.ambient = Blend(a.ambient, b.ambient, t);
    k.night = a.night + (b.night - a.night) * t;
    return k;
}

}  // namespace Tamsek
