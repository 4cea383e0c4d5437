// rescues.lua's reader: the gifts, rewards and clocks of the rescue games, their levels and the
// order in which chapters and the daily rescue play them. Each nails level's solution is played
// on a fresh board to prove that it clears what the level needs.
#include <string>

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Rescues.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo::Lua {

// ReadRescues does not touch these: it stores what it reads in the set's own rules, so reading a
// set leaves the values in use as they are.
double BathTough = 0, RunTough = 0;

namespace {

using namespace BonusRounds;

// The place in this list plus one is the perk's number in RescueRules, with 0 kept for none.
// ReadPerks and ReadGifts both count on this order.
const char* const kPerkKeys[] = {"coat", "axe", "coals", "shoes"};
// In the order of RescueRules::results, which is filled by position.
const char* const kResults[] = {"nivoed",    "frozen",       "embers_out", "pins_short", "crowd_lost",
                                "wall_smashed", "wall_held", "bath_short", "water_stopped", "ice_held"};

// The length of a list with no upper limit; a least of 0 lets the list be empty.
uint64_t Items(const Field& list, uint64_t least) { return list.List(least, kNoUpperBound); }

// Each item of the list at key, at least one, read by read(item, its index from 1).
template <class Read>
void EachLevel(const Field& view, const char* key, Read&& read) {
    const Field list = view.Get(key);
    const uint64_t n = Items(list, 1);
    for (uint64_t i = 1; i <= n; ++i) read(list.At(static_cast<int64_t>(i)), static_cast<int32_t>(i));
}

}  // namespace

// The terms for one way of earning logs; ReadRescueTerms reads the rescue and capture tables with
// it, so both take the same keys and limits.
LogsRule ReadLogs(const Field& v) {
    v.AllowOnly({"base", "per_chapter", "chapters", "cap"});
    LogsRule r;
    r.base = v.Get("base").IntRange(0, 100000);
    r.per_chapter = v.Get("per_chapter").IntRange(0, 100000);
    r.chapters = v.Get("chapters").IntRange(0, 100);
    r.cap = v.Get("cap").IntRange(0, 100000);
    return r;
}

// Keeps the four numbers in script order without giving them a meaning: walls are segments, pits
// are corners, and target and tub are a place with a size.
Rect ReadRect(const Field& v) {
    const std::vector<double> n = ReadNumbers(v, 4);
    return {n[0], n[1], n[2], n[3]};
}

std::vector<Rect> ReadRects(const Field& v) {
    std::vector<Rect> out;
    const uint64_t n = Items(v, 0);
    for (uint64_t i = 1; i <= n; ++i) out.push_back(ReadRect(v.At(static_cast<int64_t>(i))));
    return out;
}

// Each kind of level has its own ids list, so a pin level and a run level may share an id. One
// name is added per level, in reading order, which makes a name's place in ids the level's index
// in its vector; ReadOrder depends on that.
void CheckLevelId(const Field& id, std::vector<std::string>& ids) {
    const std::string name = id.String();
    for (const std::string& s : ids)
        if (s == name) id.Fail("another level has this id");
    ids.push_back(name);
}

// "+4", "-3", "x2" or "÷2" (not ÷0).
std::string ReadGate(const Field& v) {
    const std::string bad = "expected a gate like \"+4\", \"-3\", \"x2\" or \"÷2\", got ";
    if (!v.IsString()) v.Fail(bad + v.Describe());
    const std::string g = v.String();
    size_t digits = 0;
    // digits is the byte where the number starts, and 0 means no known sign. The division sign
    // takes two bytes in UTF-8, so it is compared as a pair and its number starts at byte 2.
    if (!g.empty() && (g[0] == '+' || g[0] == '-' || g[0] == 'x')) digits = 1;
    else if (g.compare(0, 2, "÷") == 0) digits = 2;
    bool ok = digits > 0 && g.size() > digits;
    // Stays true only while each digit seen is 0, so "÷00" is refused like "÷0" while "÷10"
    // passes. A zero after the other signs is accepted.
    bool zero = true;
    for (size_t i = digits; ok && i < g.size(); ++i) {
        ok = g[i] >= '0' && g[i] <= '9';
        zero = zero && g[i] == '0';
    }
    if (ok && digits == 2 && zero) ok = false;
    if (!ok) v.Fail(bad + v.Describe());
    return g;
}

// Turns a {column, row} pair counted from 1 into a plate index counted from 0: with 6 columns, {3,
// 2} gives 2 + 1 * 6 = 8. The level's cols, rows and body must already be set, and body must
// already count from 0.
int32_t ReadPlate(const Field& v, const NailLevel& level) {
    v.List(2, 2);
    const int32_t c = v.At(1).IntRange(1, level.cols), r = v.At(2).IntRange(1, level.rows);
    if (c - 1 >= level.body[0] && c - 1 <= level.body[2] && r - 1 >= level.body[1] && r - 1 <= level.body[3])
        v.Fail("this plate is one of the body's");
    return (c - 1) + (r - 1) * level.cols;
}

// Turns a list of level ids into indexes into that kind's levels. With ids {"a", "b"}, the order
// {"b", "a", "b"} gives {1, 0, 1}. A level may appear more than once, and one that is never named
// is no error.
std::vector<int32_t> ReadOrder(const Field& v, uint64_t least, const char* what, const std::vector<std::string>& ids) {
    // Read with a least of 0 so that a short list gets the message below, which tells why the
    // length matters.
    const uint64_t n = v.List(0, kNoUpperBound);
    if (n < least)
        v.Fail("expected at least " + std::to_string(least) + " " + what +
               " (the later chapters' rescues and the daily rescue reach that far into the pool)");
    std::vector<int32_t> out;
    for (uint64_t i = 1; i <= n; ++i) {
        const Field e = v.At(static_cast<int64_t>(i));
        const std::string id = e.String();
        int32_t found = -1;
        for (size_t k = 0; k < ids.size() && found < 0; ++k)
            if (ids[k] == id) found = static_cast<int32_t>(k);
        if (found < 0) e.Fail("no level is called \"" + id + "\"");
        out.push_back(found);
    }
    return out;
}

namespace {

// The four gifts' perks (the first, none, stays empty).
void ReadPerks(const Field& view, Tables& set, RescueRules& r) {
    const Field perks = view.Get("perks");
    perks.AllowOnly({"coat", "axe", "coals", "shoes"});
    for (int k = 0; k < 4; ++k) {
        const Field p = perks.Get(kPerkKeys[k]);
        p.AllowOnly({"name", "desc"});
        // The strings are temporaries and the rules hold bare pointers, so the text has to go into
        // the set's store first. The + 1 leaves place 0 to none.
        r.perks[static_cast<size_t>(k + 1)] = {set.Keep(p.Get("name").String()), set.Keep(p.Get("desc").String())};
    }
}

// Which perk each of the twelve places gives.
void ReadGifts(const Field& view, RescueRules& r) {
    const Field gifts = view.Get("gifts");
    // Walked as a table and not as a list, since places may be left out; those stay 0, none. {[3]
    // = "axe"} sets gifts[2] to 2.
    sol::table table = gifts.Table();
    lua_State* L = table.lua_state();
    for (const auto& kv : table) {
        kv.first.push(L);
        // The type is tested before the text is taken, so a key of another type, such as a
        // boolean, shows up in the path by its type name.
        const std::string keyText = lua_type(L, -1) == LUA_TNUMBER ? NumberText(lua_tonumber(L, -1))
                                    : lua_type(L, -1) == LUA_TSTRING ? std::string(lua_tostring(L, -1))
                                                                     : std::string(luaL_typename(L, -1));
        const std::string path = "gifts[" + keyText + "]";
        // Takes the key pushed above, so nothing else may be left on the stack between that push
        // and this call.
        const Field key = Field::FromTop(L, gifts.File(), path);
        const int32_t place = key.IntRange(1, 12);
        kv.second.push(L);
        const Field value = Field::FromTop(L, gifts.File(), path);
        // 0 stands for no match, so a value that is no string and an unknown name both end in the
        // same message below.
        int32_t perk = 0;
        if (value.IsString())
            for (int k = 0; k < 4; ++k)
                if (value.String() == kPerkKeys[k]) perk = k + 1;
        if (perk == 0) value.Fail("expected one of coat, axe, coals, shoes, got " + value.Describe());
        r.gifts[static_cast<size_t>(place - 1)] = perk;
    }
}

// The logs, hardness, clocks, toughness and result texts every rescue game shares.
void ReadRescueTerms(const Field& view, Tables& set, RescueRules& r) {
    const Field logs = view.Get("logs");
    logs.AllowOnly({"rescue", "capture"});
    r.rescue = ReadLogs(logs.Get("rescue"));
    r.capture = ReadLogs(logs.Get("capture"));
    const Field hard = view.Get("hardness");
    hard.AllowOnly({"easy_chapters", "first", "step", "most"});
    r.easy_chapters = hard.Get("easy_chapters").IntRange(0, 100);
    r.hard_first = hard.Get("first").NumberRange(0, 1);
    r.hard_step = hard.Get("step").NumberRange(0, 1);
    r.hard_most = hard.Get("most").NumberRange(0, 1);
    // The three clocks have the same shape; name is the key looked up in view.
    auto clock = [&](const char* name) {
        const Field c = view.Get(name);
        c.AllowOnly({"base", "per_hard"});
        return Clock{c.Get("base").Number(), c.Get("per_hard").Number()};
    };
    r.pin_clock = clock("pin_clock");
    r.bath_clock = clock("bath_clock");
    r.nail_clock = clock("nail_clock");
    r.nail_hits = view.Get("nail_hits").IntRange(1, 10);
    r.bath_tough = view.Get("bath_tough").NumberRange(0, 1);
    r.run_tough = view.Get("run_tough").NumberRange(0, 10);
    const Field results = view.Get("results");
    // The names are written out one by one for the call. A new result needs a place in kResults,
    // in this list, in the loop's bound and in the size of RescueRules::results.
    results.AllowOnly({kResults[0], kResults[1], kResults[2], kResults[3], kResults[4], kResults[5], kResults[6],
                       kResults[7], kResults[8], kResults[9]});
    for (size_t k = 0; k < 10; ++k) r.results[k] = set.Keep(results.Get(kResults[k]).String());
}

PinLevel ReadPinLevel(const Field& l, Tables& set, std::vector<std::string>& ids) {
    l.AllowOnly({"id", "title", "eyebrow", "text", "need", "walls", "pins", "fills", "target", "pits", "solution"});
    CheckLevelId(l.Get("id"), ids);
    PinLevel level;
    level.title = set.Keep(l.Get("title").String());
    level.eyebrow = set.Keep(l.Get("eyebrow").String());
    level.text = set.Keep(l.Get("text").String());
    level.need = l.Get("need").IntRange(1, 100000);
    level.walls = ReadRects(l.Get("walls"));
    const Field ps = l.Get("pins");
    const uint64_t n = Items(ps, 1);
    for (uint64_t k = 1; k <= n; ++k) {
        const Field e = ps.At(static_cast<int64_t>(k));
        e.List(5, 5);
        // The ring's 'a' only fills the field until the fifth item has been checked.
        Pin pin{e.At(1).Number(), e.At(2).Number(), e.At(3).Number(), e.At(4).Number(), 'a'};
        const Field ring = e.At(5);
        // Anything but a string becomes "", which the test below refuses, so a wrong type and a
        // wrong word give the same message.
        const std::string end = ring.IsString() ? ring.String() : "";
        if (end != "a" && end != "b") ring.Fail("expected \"a\" or \"b\" (the end with the ring), got " + ring.Describe());
        pin.ring = end[0];
        level.pins.push_back(pin);
    }
    const Field fills = l.Get("fills");
    const uint64_t nf = Items(fills, 0);
    for (uint64_t k = 1; k <= nf; ++k) {
        const Field e = fills.At(static_cast<int64_t>(k));
        e.List(6, 6);
        const Field kind = e.At(1);
        const std::string what = kind.IsString() ? kind.String() : "";
        if (what != "ember" && what != "snow") kind.Fail("expected \"ember\" or \"snow\", got " + kind.Describe());
        Fill f{static_cast<uint8_t>(what == "ember"), e.At(2).Number(), e.At(3).Number(), e.At(4).Number(),
               e.At(5).Number(), e.At(6).IntRange(0, 1000)};
        level.fills.push_back(f);
    }
    level.target = ReadRect(l.Get("target"));
    level.pits = ReadRects(l.Get("pits"));
    const Field sol = l.Get("solution");
    const uint64_t ns = Items(sol, 1);
    // The script counts pins from 1 and the level from 0, so with 5 pins the numbers 1 to 5 become
    // 0 to 4. The pins have to be read first, because their count is the upper limit. Only the
    // range is checked: this solution is not played here, as a nails level's is.
    for (uint64_t k = 1; k <= ns; ++k)
        level.solution.push_back(sol.At(static_cast<int64_t>(k)).IntRange(1, static_cast<int32_t>(level.pins.size())) - 1);
    return level;
}

RunLevel ReadRunLevel(const Field& l, Tables& set, std::vector<std::string>& ids) {
    l.AllowOnly({"id", "title", "eyebrow", "text", "start", "wall", "length", "rows", "balls"});
    CheckLevelId(l.Get("id"), ids);
    RunLevel level;
    level.title = set.Keep(l.Get("title").String());
    level.eyebrow = set.Keep(l.Get("eyebrow").String());
    level.text = set.Keep(l.Get("text").String());
    level.start = l.Get("start").IntRange(1, 1000);
    level.wall = l.Get("wall").IntRange(1, 100000);
    level.length = l.Get("length").Number();
    const Field rows = l.Get("rows");
    const uint64_t n = Items(rows, 1);
    for (uint64_t k = 1; k <= n; ++k) {
        const Field e = rows.At(static_cast<int64_t>(k));
        e.List(3, 3);
        RunRow row;
        row.at = e.At(1).Number();
        // A gate stays text in the level, sign included; ReadGate only checks its form.
        row.left = set.Keep(ReadGate(e.At(2)));
        row.right = set.Keep(ReadGate(e.At(3)));
        level.rows.push_back(row);
    }
    const Field balls = l.Get("balls");
    const uint64_t nb = Items(balls, 0);
    for (uint64_t k = 1; k <= nb; ++k) {
        const std::vector<double> b = ReadNumbers(balls.At(static_cast<int64_t>(k)), 2);
        level.balls.push_back({b[0], b[1]});
    }
    return level;
}

// One shape a bath level paints: its material, then a rect, circle or line.
Shape ReadShape(const Field& e) {
    // Two items are enough to look at the material and the kind. The exact length depends on the
    // kind and is checked in its branch below.
    const uint64_t len = e.List(2, kNoUpperBound);
    const Field mat = e.At(1);
    const std::string m = mat.IsString() ? mat.String() : "";
    if (m != "air" && m != "snow" && m != "rock" && m != "ice")
        mat.Fail("expected \"air\", \"snow\", \"rock\" or \"ice\", got " + mat.Describe());
    const Field kind = e.At(2);
    const std::string s = kind.IsString() ? kind.String() : "";
    Shape shape;
    // The four materials start with different letters, so the first one is enough to tell them
    // apart.
    shape.material = m[0];
    if (s == "rect") {
        e.List(6, 6);
        shape.shape = 'R';
        // Items 3 to 6 go to p[0] to p[3], and p[4] stays 0.
        for (int q = 0; q < 4; ++q) shape.p[q] = e.At(3 + q).Number();
    } else if (s == "circle") {
        e.List(5, 5);
        shape.shape = 'C';
        shape.p[0] = e.At(3).Number();
        shape.p[1] = e.At(4).Number();
        // The last number goes to p[4], the slot of a line's last number too, and p[2] and p[3]
        // stay 0. {"air", "circle", 10, 20, 5} gives p = {10, 20, 0, 0, 5}.
        shape.p[4] = e.At(5).Number();
    } else if (s == "line") {
        e.List(7, 7);
        shape.shape = 'L';
        for (int q = 0; q < 5; ++q) shape.p[q] = e.At(3 + q).Number();
    } else {
        kind.Fail("expected \"rect\", \"circle\" or \"line\", got " + kind.Describe());
    }
    (void)len;
    return shape;
}

CarveLevel ReadBathLevel(const Field& l, Tables& set, std::vector<std::string>& ids) {
    l.AllowOnly({"id", "title", "text", "need", "shapes", "water", "tub", "embers", "pits", "solution"});
    CheckLevelId(l.Get("id"), ids);
    CarveLevel level;
    level.title = set.Keep(l.Get("title").String());
    level.text = set.Keep(l.Get("text").String());
    level.need = l.Get("need").IntRange(1, 100000);
    const Field shapes = l.Get("shapes");
    const uint64_t ns = Items(shapes, 0);
    for (uint64_t k = 1; k <= ns; ++k) level.shapes.push_back(ReadShape(shapes.At(static_cast<int64_t>(k))));
    const Field water = l.Get("water");
    // At least one body of water is required, while shapes, embers and pits may be empty lists.
    const uint64_t nw = Items(water, 1);
    for (uint64_t k = 1; k <= nw; ++k) {
        const Field e = water.At(static_cast<int64_t>(k));
        e.List(5, 5);
        level.water.push_back(
            {e.At(1).Number(), e.At(2).Number(), e.At(3).Number(), e.At(4).Number(), e.At(5).IntRange(1, 10000)});
    }
    level.tub = ReadRect(l.Get("tub"));
    const Field embers = l.Get("embers");
    const uint64_t ne = Items(embers, 0);
    for (uint64_t k = 1; k <= ne; ++k) {
        const std::vector<double> p = ReadNumbers(embers.At(static_cast<int64_t>(k)), 2);
        level.embers.push_back({p[0], p[1]});
    }
    level.pits = ReadRects(l.Get("pits"));
    const Field sol = l.Get("solution");
    const uint64_t nst = Items(sol, 1);
    for (uint64_t k = 1; k <= nst; ++k) {
        const Field stroke = sol.At(static_cast<int64_t>(k));
        // A stroke is a line through its points, so a single point is refused.
        const uint64_t pts = Items(stroke, 2);
        std::vector<Point> line;
        for (uint64_t q = 1; q <= pts; ++q) {
            const std::vector<double> p = ReadNumbers(stroke.At(static_cast<int64_t>(q)), 2);
            line.push_back({p[0], p[1]});
        }
        level.solution.push_back(std::move(line));
    }
    return level;
}

// The level's solution played, to prove it clears as many plates round the body as need takes.
void ProveNailSolution(const Field& sol, const NailLevel& level) {
    NailState state;
    // The board is built anew for each proof, so nothing carries over from another level.
    SetupNails(state, level);
    for (int32_t plate : level.solution) {
        // A plate may already have fallen because an earlier nail cut it off. Such a step is
        // skipped, not refused; ReadNailLevel has already turned away body plates and blue ice.
        if (state.plates[static_cast<size_t>(plate)] != 1) continue;
        // A row of cols plates has cols + 1 corners, hence w. With 3 columns, plate 4 is c = 1, rw
        // = 1, and its corners are 5, 6, 10 and 9.
        const int32_t c = plate % level.cols, rw = plate / level.cols, w = level.cols + 1;
        Point at{0, 0};
        for (int32_t corner : {c + rw * w, c + 1 + rw * w, c + 1 + (rw + 1) * w, c + (rw + 1) * w}) {
            // A quarter of each of the four corners adds up to their average, so the nail goes in
            // at the middle of the plate.
            at.x += state.corners[static_cast<size_t>(corner)].x / 4;
            at.y += state.corners[static_cast<size_t>(corner)].y / 4;
        }
        CrackPlate(state, level, plate, 0, at);
    }
    // Both sides are counts of plates. level.need is a percentage, so it can't be compared with
    // removed directly.
    if (state.removed < state.need)
        sol.Fail("the solution clears " + std::to_string(state.removed) + " of the " +
                 std::to_string(state.round_body) + " plates round the body, and need takes " +
                 std::to_string(level.need));
}

NailLevel ReadNailLevel(const Field& l, Tables& set, std::vector<std::string>& ids, int32_t index) {
    l.AllowOnly({"id", "title", "text", "cols", "rows", "body", "nails", "need", "faults", "blue", "solution"});
    CheckLevelId(l.Get("id"), ids);
    // The order of the steps below matters: cols and rows limit the body, faults and plates; the
    // body and blue ice limit the solution; the solution's length limits the nails; and the proof
    // needs the level complete.
    NailLevel level;
    level.index = index;
    level.title = set.Keep(l.Get("title").String());
    level.text = set.Keep(l.Get("text").String());
    level.cols = l.Get("cols").IntRange(3, 12);
    level.rows = l.Get("rows").IntRange(3, 16);
    const Field body = l.Get("body");
    body.List(4, 4);
    level.body[0] = body.At(1).IntRange(1, level.cols);
    level.body[1] = body.At(2).IntRange(1, level.rows);
    // The far corner's range starts at the near one, so the body can't be inside out and covers at
    // least one plate.
    level.body[2] = body.At(3).IntRange(level.body[0], level.cols);
    level.body[3] = body.At(4).IntRange(level.body[1], level.rows);
    // Done only after all four are read, as the ranges above count from 1. {3, 3, 4, 5} is stored
    // as {2, 2, 3, 4}, both corners still included.
    for (int32_t& b : level.body) --b;
    const Field faults = l.Get("faults");
    const uint64_t nf = Items(faults, 1);
    for (uint64_t k = 1; k <= nf; ++k) {
        const Field f = faults.At(static_cast<int64_t>(k));
        const uint64_t nc = Items(f, 2);
        std::vector<int32_t> corners;
        int32_t pc = 0, pr = 0;
        for (uint64_t q = 1; q <= nc; ++q) {
            const Field c = f.At(static_cast<int64_t>(q));
            c.List(2, 2);
            // Corners count from 0, unlike plates, and run up to cols and rows themselves because
            // the grid has one more corner than plates each way.
            const int32_t col = c.At(1).IntRange(0, level.cols), row = c.At(2).IntRange(0, level.rows);
            // The sum is 0 for a repeated corner and 2 for a diagonal step, so both are refused.
            // The first corner has nothing before it to compare with.
            if (q > 1 && std::abs(col - pc) + std::abs(row - pr) != 1)
                c.Fail("a fault goes one step along a row or a column at a time; this corner is not next to the one before it");
            pc = col;
            pr = row;
            // With 6 columns, corner {2, 3} becomes 2 + 3 * 7 = 23.
            corners.push_back(col + row * (level.cols + 1));
        }
        level.faults.push_back(std::move(corners));
    }
    const Field blue = l.Get("blue");
    const uint64_t nbl = Items(blue, 0);
    for (uint64_t k = 1; k <= nbl; ++k) level.blue.push_back(ReadPlate(blue.At(static_cast<int64_t>(k)), level));
    const Field sol = l.Get("solution");
    const uint64_t nsol = Items(sol, 1);
    for (uint64_t k = 1; k <= nsol; ++k) {
        const Field p = sol.At(static_cast<int64_t>(k));
        const int32_t plate = ReadPlate(p, level);
        for (int32_t b : level.blue)
            if (b == plate) p.Fail("the solution nails a plate of blue ice, which bends the nail");
        level.solution.push_back(plate);
    }
    // The lower limit is the solution's length, so a player has at least one nail for each of its
    // steps.
    level.nails = l.Get("nails").IntRange(static_cast<int32_t>(level.solution.size()), 99);
    level.need = l.Get("need").IntRange(1, 100);
    ProveNailSolution(sol, level);
    return level;
}

}  // namespace

void ReadRescues(const Field& view, Tables& set) {
    view.AllowOnly({"perks", "gifts", "logs", "hardness", "pin_clock", "bath_clock", "nail_clock", "nail_hits",
                    "bath_tough", "run_tough", "results", "pins", "runs", "baths", "nails", "pin_order", "run_order",
                    "bath_order", "nail_order"});
    // The rules are built here and moved into the set at the very end, so set.rescues is not
    // replaced until each part has been read.
    RescueRules r;
    // perks starts out as null pointers; none gets empty texts instead, so each entry can be used
    // as a string once ReadPerks has filled the other four.
    r.perks[0] = {"", ""};
    ReadPerks(view, set, r);
    ReadGifts(view, r);
    ReadRescueTerms(view, set, r);

    // The level readers fill these lists, and the orders below look names up in them, so the
    // levels must be read before the orders.
    std::vector<std::string> pinIds, runIds, bathIds, nailIds;
    EachLevel(view, "pins", [&](const Field& l, int32_t) { r.pins.push_back(ReadPinLevel(l, set, pinIds)); });
    EachLevel(view, "runs", [&](const Field& l, int32_t) { r.runs.push_back(ReadRunLevel(l, set, runIds)); });
    EachLevel(view, "baths", [&](const Field& l, int32_t) { r.baths.push_back(ReadBathLevel(l, set, bathIds)); });
    EachLevel(view, "nails", [&](const Field& l, int32_t i) { r.nails.push_back(ReadNailLevel(l, set, nailIds, i)); });
    // The minimum applies to the length of the order, not to the number of levels, as ReadOrder
    // accepts repeats.
    r.pin_order = ReadOrder(view.Get("pin_order"), 18, "pin puzzles", pinIds);
    r.run_order = ReadOrder(view.Get("run_order"), 16, "gate runs", runIds);
    r.bath_order = ReadOrder(view.Get("bath_order"), 19, "hot baths", bathIds);
    r.nail_order = ReadOrder(view.Get("nail_order"), 8, "blocks of ice to nail", nailIds);
    set.rescues = std::move(r);
}

}  // namespace Nivo::Lua
