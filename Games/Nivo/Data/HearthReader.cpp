// hearth.lua: the head starts and their prices, the embers runs pay, the daily and comeback
// gifts and the free embers.
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

// Turns the Lua table of the hearth script into records of the Tables being built. Each table
// first goes through AllowOnly, so a misspelled key is reported instead of ignored, and numbers
// are checked as they are read. ReadHearth takes the sections in turn and calls ReadEmberRewards
// twice, once per kind of run. In that helper goal alone may be absent, which counts as 0.
EmberRewards ReadEmberRewards(const Field& view) {
    view.AllowOnly({"night", "rescue", "game", "win", "goal"});
    EmberRewards r;
    r.night = view.Get("night").Whole();
    r.rescue = view.Get("rescue").Whole();
    r.game = view.Get("game").Whole();
    r.win = view.Get("win").Whole();
    const Field goal = view.Get("goal");
    r.goal = goal.IsNil() ? 0 : goal.IntRange(0, 100000);
    return r;
}

void ReadHearth(const Field& hearth, Tables& set) {
    GameData& d = set.data;
    hearth.AllowOnly({"head_starts", "price_growth", "price_step", "embers", "daily", "comeback", "free_embers"});

    // Used only for the error text below, so that a wrong run setting is answered with the names
    // that would do.
    std::vector<std::string> fieldNames;
    for (const RunField& f : RunFields) fieldNames.push_back(f.name);

    const Field starts = hearth.Get("head_starts");
    // Exactly five entries pass, which is what lets the loop use fixed bounds; script lists count
    // from 1.
    starts.List(5, 5);
    for (int n = 1; n <= 5; ++n) {
        const Field s = starts.At(n);
        s.AllowOnly({"id", "name", "levels", "price", "value", "run", "text", "short"});
        HeadStart rec;
        rec.id = set.Keep(s.Get("id").String());
        rec.name = set.Keep(s.Get("name").String());
        rec.levels = s.Get("levels").IntRange(1, 1000);
        rec.price = s.Get("price").IntRange(0, 1000000);
        const Field value = s.Get("value");
        value.AllowOnly({"first", "per_level"});
        rec.first = value.Get("first").Whole();
        rec.per_level = value.Get("per_level").Whole();

        const Field run = s.Get("run");
        run.AllowOnly({"set", "less", "faster"});
        const char* const modes[] = {"set", "less", "faster"};
        int present = 0;
        // m is both the index into modes and the enum value, so the two orders must agree: faster
        // is found at m = 2, is stored as mode 2, and modes[2] fetches its target again below.
        for (int m = 0; m < 3; ++m)
            if (!run.Get(modes[m]).IsNil()) {
                ++present;
                rec.mode = static_cast<HeadStartMode>(m);
            }
        // Checked after the loop because both none and several are wrong; with several, mode would
        // hold just the last one found.
        if (present != 1) run.Fail("expected one of set, less or faster");
        const Field target = run.Get(modes[static_cast<int>(rec.mode)]);
        if (!target.IsString()) target.Fail("expected a string, got " + target.Describe());
        const std::string name = target.String();
        // The loop variable is a reference, so the stored pointer leads to the entry of RunFields
        // itself and not to a copy that ends with the loop.
        for (const RunField& f : RunFields)
            if (name == f.name) rec.field = &f;
        // Has to come before the next check, which reads through rec.field.
        if (!rec.field) target.Fail("not a run setting (" + JoinNames(fieldNames) + ")");
        if (rec.mode != HeadStartMode::set && rec.field->whole)
            target.Fail("less and faster make a multiplier: pick a setting like cold_mul");

        rec.text = set.Keep(s.Get("text").String());
        rec.short_text = set.Keep(s.Get("short").String());
        d.head_starts.push_back(rec);
    }

    d.price_growth = hearth.Get("price_growth").NumberRange(0, 100);
    d.price_step = hearth.Get("price_step").IntRange(1, 100000);

    const Field embers = hearth.Get("embers");
    embers.AllowOnly({"chapter", "endless"});
    d.chapter_embers = ReadEmberRewards(embers.Get("chapter"));
    d.endless_embers = ReadEmberRewards(embers.Get("endless"));

    const Field daily = hearth.Get("daily");
    daily.AllowOnly({"base", "per_day", "max_days"});
    d.daily_base = daily.Get("base").Whole();
    d.daily_per_day = daily.Get("per_day").Whole();
    d.daily_max_days = daily.Get("max_days").IntRange(1, 1000);

    const Field comeback = hearth.Get("comeback");
    // At least one gift is required, so the list is not empty once this has passed.
    const uint64_t gifts = comeback.List(1, 30);
    d.comeback.clear();
    for (uint64_t n = 1; n <= gifts; ++n) d.comeback.push_back(comeback.At(static_cast<int64_t>(n)).IntRange(1, 1000000));

    const Field free = hearth.Get("free_embers");
    free.AllowOnly({"per_day", "embers"});
    set.free_embers.per_day = free.Get("per_day").IntRange(0, 1000);
    set.free_embers.embers = free.Get("embers").IntRange(0, 1000000);
}

}  // namespace Nivo::Lua
