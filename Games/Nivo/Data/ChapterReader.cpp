// chapters.lua: the nine chapters in play order, their pars and survivors, the thank-you lines
// and the Deep Winter numbers. The save counts chapters by position, so the order is fixed.
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

// Appends to set.data as it goes, with one entry per pass in chapters, pars, survivor_names and
// achievements, so index i means the same chapter in all four. The first bad value throws out of
// the function and leaves what was appended before it, so a set that failed here is only partly
// filled.
void ReadChapters(const Field& module, Tables& set) {
    GameData& d = set.data;
    module.AllowOnly({"chapters", "survivor_thanks", "deep_winter"});

    const Field chapters = module.Get("chapters");
    chapters.List(9, 9);
    for (int i = 0; i < 9; ++i) {
        const Field c = chapters.At(i + 1);
        // Optional fields read as nil when absent, so a misspelt "bonus" or "stars_to_open" would
        // pass as left out if unknown names weren't refused here.
        c.AllowOnly({"id", "name", "line", "twist", "goal", "ember_mul", "stars_to_open", "stars", "survivors", "thaw",
                     "achievement", "bonus", "story"});
        const Field id = c.Get("id");
        if (id.String() != ChapterNames[i])
            id.Fail(std::string("expected \"") + ChapterNames[i] +
                    "\" (the chapters keep their order: the save counts them by position), got " + id.Describe());
        ChapterSpec spec;
        // String() returns a temporary std::string while the spec holds const char*, so each text
        // goes through set.Keep before its pointer is stored.
        spec.name = set.Keep(c.Get("name").String());
        spec.line = set.Keep(c.Get("line").String());
        spec.twist = set.Keep(c.Get("twist").String());
        spec.goal = set.Keep(c.Get("goal").String());
        spec.ember_mul = c.Get("ember_mul").NumberRange(0, 1000);
        const Field starsToOpen = c.Get("stars_to_open");
        spec.stars_to_open = starsToOpen.IsNil() ? 0 : starsToOpen.IntRange(0, 27);
        d.chapters.push_back(spec);
        // From here on the stored copy is edited, not spec. The reference holds for the rest of
        // the pass because nothing more is appended to chapters until the next one.
        ChapterSpec& rec = d.chapters.back();

        const Field bonus = c.Get("bonus");
        if (i == 0 && rec.stars_to_open != 0) starsToOpen.Fail("the first chapter is always open");
        if (i < 8) {
            if (!bonus.IsNil())
                bonus.Fail("the story's chapters (the first 8) open by the one before; only the chapters after them "
                           "are bonus chapters");
        } else {
            if (bonus.IsNil())
                bonus.Fail("a chapter after the story's 8 is a bonus chapter: say what opens it (bonus = { ad, "
                           "after, stars, endless_night })");
            // Tests for presence, not value: stars_to_open = 0 is refused here too, while the
            // first chapter accepts it.
            if (!starsToOpen.IsNil()) starsToOpen.Fail("a bonus chapter opens by its bonus goals, not by stars_to_open");
            bonus.AllowOnly({"ad", "after", "stars", "endless_night"});
            rec.bonus = true;
            const Field ad = bonus.Get("ad"), after = bonus.Get("after"), stars = bonus.Get("stars"),
                        night = bonus.Get("endless_night");
            rec.ad = ad.IsNil() ? false : ad.Bool();
            rec.after = after.IsNil() ? -1 : after.Chapter(false);
            // Zero stands for a goal that isn't set, which is why the range starts at 1: writing
            // stars = 0 is an error and not a way to leave it out.
            rec.stars = stars.IsNil() ? 0 : stars.IntRange(1, 24);
            rec.endless_night = night.IsNil() ? 0 : night.IntRange(1, 10000);
            if (!rec.ad && rec.after < 0 && rec.stars == 0 && rec.endless_night == 0)
                bonus.Fail("a bonus chapter needs something that opens it (ad, after, stars or endless_night)");
            // after is a chapter index, so at i = 8 the values 0 to 7 pass and 8, the chapter
            // itself, doesn't. The -1 of a missing after passes too.
            if (rec.after >= i) after.Fail("a bonus chapter opens after a chapter before it");
        }
        const Field story = c.Get("story");
        rec.story = story.IsNil() ? set.Keep("") : set.Keep(story.String());

        const Field stars = c.Get("stars");
        stars.AllowOnly({"par", "par_label", "short", "long"});
        ChapterPar par;
        par.par = stars.Get("par").IntRange(1, 1000);
        par.short_text = set.Keep(stars.Get("short").String());
        par.long_text = set.Keep(stars.Get("long").String());
        par.par_label = set.Keep(stars.Get("par_label").String());
        d.pars.push_back(par);

        const Field survivors = c.Get("survivors");
        const uint64_t count = survivors.List(1, 64);
        std::vector<const char*> names;
        for (uint64_t n = 1; n <= count; ++n) names.push_back(set.Keep(survivors.At(static_cast<int64_t>(n)).String()));
        d.survivor_names.push_back(std::move(names));

        const Field thaw = c.Get("thaw");
        const uint64_t thaws = thaw.List(1, 16);
        // IntRange is called for its check alone; the numbers aren't stored. One outside 1 to 100
        // throws with a path ending in its place, such as thaw[3].
        for (uint64_t n = 1; n <= thaws; ++n) thaw.At(static_cast<int64_t>(n)).IntRange(1, 100);

        d.achievements.push_back(set.Keep(c.Get("achievement").String()));
    }

    const Field thanks = module.Get("survivor_thanks");
    const uint64_t lines = thanks.List(1, kNoUpperBound);
    for (uint64_t n = 1; n <= lines; ++n) d.thanks.push_back(set.Keep(thanks.At(static_cast<int64_t>(n)).String()));

    const Field deep = module.Get("deep_winter");
    deep.AllowOnly({"embers", "rescue_hard", "cold_mul", "burn_mul", "hazard_mul", "cost_mul", "extra_wolves"});
    DeepWinter& w = set.deep_winter;
    // Number throws on nil, so the defaults in DeepWinter never stand in for a missing key.
    w.embers = deep.Get("embers").Number();
    w.rescue_hard = deep.Get("rescue_hard").NumberRange(0, 1);
    w.cold_mul = deep.Get("cold_mul").Number();
    w.burn_mul = deep.Get("burn_mul").Number();
    w.hazard_mul = deep.Get("hazard_mul").Number();
    w.cost_mul = deep.Get("cost_mul").Number();
    deep.Get("extra_wolves").IntRange(0, 100);
}

}  // namespace Nivo::Lua
