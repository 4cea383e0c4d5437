// camp.lua: the building kinds, the 40 fixed outlines and where the frozen survivors lie.
#include "Games/Nivo/Data/GameData.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

namespace {

// Fills set.tuning from camp.lua: the size and foot of each building kind, the outlines, and the
// placement of the frozen survivors. Kinds and outlines live in fixed arrays and are known by
// index, so the order of kKinds and of PadNames is part of the data's meaning. Kinds are looked up
// by name, while the outlines must be listed in exactly the expected order.
const std::vector<std::string> kKinds = {"hut",  "furnace", "pack",   "tower", "shed",       "torch", "cook",
                                         "road", "beacon",  "fence",  "lighthouse", "pyre", "hearth"};

}  // namespace

void ReadCamp(const Field& camp, Tables& set) {
    Tuning& t = set.tuning;
    camp.AllowOnly({"kinds", "pads", "survivors"});

    const Field kinds = camp.Get("kinds");
    kinds.AllowOnly(kKinds);
    // The index k ties the name in kKinds to kind_size and kind_foot, so kKinds needs at least
    // kKindCount names, in the order the rest of the tuning uses.
    for (int k = 0; k < kKindCount; ++k) {
        const Field kind = kinds.Get(kKinds[k]);
        kind.AllowOnly({"w", "h", "foot"});
        t.kind_size[k] = {kind.Get("w").NumberRange(1, 100000), kind.Get("h").NumberRange(1, 100000)};
        const Field foot = kind.Get("foot");
        foot.List(5, 5);
        for (int i = 0; i < 5; ++i) t.kind_foot[k][i] = foot.At(i + 1).Number();
    }

    const Field pads = camp.Get("pads");
    pads.List(kPadCount, kPadCount);
    // Drops the last name, so hearth has a size but can't be an outline's kind. A kind added after
    // it would take its place as the one left out.
    const std::vector<std::string> padKinds(kKinds.begin(), kKinds.end() - 1);
    for (int n = 0; n < kPadCount; ++n) {
        const Field pad = pads.At(n + 1);
        pad.AllowOnly({"id", "kind", "x", "y", "cost", "label", "after", "only"});
        PadSpec& spec = t.pads[n];
        const Field id = pad.Get("id");
        // Position and name must agree, which lets n stand for the outline everywhere below.
        if (id.String() != PadNames[n])
            id.Fail(std::string("expected \"") + PadNames[n] + "\" (the outlines keep NivoSim's PadId order), got " +
                    id.Describe());
        spec.id = PadNames[n];
        const Field kind = pad.Get("kind");
        const std::string kindName = kind.String();
        spec.kind = -1;
        // padKinds is the front part of kKinds, so the index found here also fits kind_size and
        // kind_foot: tower gives 3 in both.
        for (size_t k = 0; k < padKinds.size(); ++k)
            if (kindName == padKinds[k]) spec.kind = static_cast<int32_t>(k);
        if (spec.kind < 0) kind.Fail("expected one of " + JoinNames(padKinds) + ", got " + kind.Describe());
        spec.x = pad.Get("x").Number();
        spec.y = pad.Get("y").Number();
        spec.cost = pad.Get("cost").IntRange(0, 100000);
        spec.label = set.Keep(pad.Get("label").String());

        const Field after = pad.Get("after");
        if (!after.IsString()) after.Fail("expected a string, got " + after.Describe());
        const std::string afterText = after.String();
        if (afterText == "start") {
            // Negative numbers mark the two waits that aren't for an outline: -1 for start and -2
            // for tutorial. Any other text has to name an outline.
            spec.after = -1;
        } else if (afterText == "tutorial") {
            spec.after = -2;
        } else {
            spec.after = after.Pad();
            if (spec.after == n) after.Fail("an outline can't wait for itself");
        }

        const Field only = pad.Get("only");
        if (only.IsNil()) {
            // Three forms end up in one number: left out gives 0, "nowhere" gives 4096, and a list
            // of chapters gives its mask.
            spec.only = 0;
        } else if (only.IsString()) {
            if (only.String() != "nowhere")
                only.Fail("expected a list of chapters or \"nowhere\", got " + only.Describe());
            spec.only = 4096;
        } else {
            spec.only = only.ChapterMask(true);
        }
    }

    const Field survivors = camp.Get("survivors");
    survivors.AllowOnly({"distances", "angles", "coats", "hats"});
    SurvivorPlacement& place = t.survivors;
    const Field distances = survivors.Get("distances");
    const uint64_t count = distances.List(1, 64);
    // Emptied first because the loops below append; without this, entries already there would stay
    // in front of the new ones.
    place.distances.clear();
    place.coats.clear();
    place.hats.clear();
    for (uint64_t i = 1; i <= count; ++i)
        place.distances.push_back(distances.At(static_cast<int64_t>(i)).NumberRange(0, 5000));
    const Field angles = survivors.Get("angles");
    angles.AllowOnly({"start", "step", "rand"});
    place.start = angles.Get("start").Number();
    place.step = angles.Get("step").Number();
    place.rand = angles.Get("rand").Number();
    const Field coats = survivors.Get("coats");
    const Field hats = survivors.Get("hats");
    // The number of distances sets the length of all three lists: six distances call for exactly
    // six coats and six hats, so one index works in each.
    coats.List(count, count);
    hats.List(count, count);
    for (uint64_t i = 1; i <= count; ++i) {
        place.coats.push_back(set.Keep(coats.At(static_cast<int64_t>(i)).String()));
        place.hats.push_back(set.Keep(hats.At(static_cast<int64_t>(i)).String()));
    }
}

}  // namespace Nivo::Lua
