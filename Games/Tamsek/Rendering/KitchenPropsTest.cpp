// Station machines and their fall, cooking effects, the spill, tables, incident props and the
// street's screens and café, checked on the vertices they append.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Graphics/GlTestFixture.h"
#include "Games/Tamsek/Rendering/Renderer.h"

using namespace Tamsek;

namespace {

// Serves for colours as well as positions: the distance over all three components must stay under
// eps, so palette colours written to four decimals still match.
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

// Counts vertices, not parts, so the expected numbers below are written as parts times vertices
// per part, as in 3u * 36 for one 36-vertex part on each of three tables.
size_t CountColour(const VertexList& v, const glm::vec3& c) {
    size_t n = 0;
    for (const Vertex& x : v) n += Near(x.color, c);
    return n;
}

// The bounds start inside out, so the first match sets both. With no match lo stays at 1e9 and a
// "not below" check on it would pass, so look at a count as well.
struct Extent {
    glm::vec3 lo{1e9f}, hi{-1e9f};
    size_t count = 0;
};
template <class Pred>
Extent Where(const VertexList& v, Pred pred) {
    Extent e;
    for (const Vertex& x : v)
        if (pred(x)) e.lo = glm::min(e.lo, x.position), e.hi = glm::max(e.hi, x.position), ++e.count;
    return e;
}

// Everything but kind, id and tint keeps the defaults of StationDef, so a case varies only by what
// it passes in.
StationDef Def(StationKind kind, const std::string& id) {
    StationDef d;
    d.kind = kind;
    d.id = id;
    d.tint = {0.5f, 0.4f, 0.3f};
    return d;
}

// Gives each test a renderer, a fresh sim and two vertex lists: b appends to dyn and o to over,
// which also stands in as the renderer's overlay. Tests call a draw method, then read the lists,
// so nothing has to be read back from the screen.
class TamsekKitchenProps : public Vorn::Testing::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // Without a GL context nothing below is built, and r and sim stay null.
        if (!context_) return;
        r = std::make_unique<Renderer>();
        sim = MakeSim();
        sim->data = &data;
        b = Builder{&dyn};
        o = Builder{&over};
        r->overlayBuilder = &o;
        r->data = &data;
    }
    void TearDown() override {
        // The renderer goes before the base class tears down, because deleting GL objects needs
        // the context that made them.
        r.reset();
        GlFixture::TearDown();
    }
    // Empties the lists but keeps the builders, which go on pointing at them. A builder's material
    // is not reset here, so a draw that left one set would colour the next; several tests check
    // that it is back at zero.
    void Clear() { dyn.clear(), over.clear(); }
    // The id is the index in the list, which is how the sim fields below refer to a station. Use
    // the returned reference before adding another station, as growth of the list may move the
    // elements.
    Station& AddStation(uint8_t kind, Point at) {
        Station s;
        s.id = static_cast<int32_t>(sim->stations.size());
        s.kind = kind;
        s.position = at;
        sim->stations.push_back(s);
        return sim->stations.back();
    }
    std::unique_ptr<Renderer> r;
    std::unique_ptr<Sim> sim;
    DataSet data;
    Kitchen kitchen;
    VertexList dyn, over;
    Builder b, o;
};

}  // namespace

// The table pins which of kind and id decides. A fryer stays a fryer even with a pot's id, while
// under the pot kind the id picks boards, grills, jars and trays. Ids are matched whole:
// "salad_board " with a trailing space falls back to the 324-vertex pot.
TEST_F(TamsekKitchenProps, EachMachineByKindThenId) {
    struct Case {
        StationKind kind;
        const char* id;
        size_t vertices;
        glm::vec3 colour;
    } cases[] = {
        {StationKind::Pot, "pot_rice", 324, r->palette.potInside},
        {StationKind::Pot, "pot_sauce", 324, r->palette.potInside},
        {StationKind::Pot, "anything", 324, r->palette.potInside},
        {StationKind::Fryer, "fryer_onions", 108, {0.3f, 0.2f, 0.07f}},
        {StationKind::Fryer, "pot_rice", 108, {0.3f, 0.2f, 0.07f}},
        {StationKind::Drinks, "kettle", 588, {0.83f, 0.59f, 0.25f}},
        {StationKind::Oven, "oven", 468, {0.13f, 0.09f, 0.07f}},
        {StationKind::Pot, "salad_board", 1032, {0.69f, 0.47f, 0.26f}},
        {StationKind::Pot, "grill_kofta", 1728, {0.82f, 0.32f, 0.1f}},
        {StationKind::Pot, "jar_pickles", 1080, {0.88f, 0.45f, 0.55f}},
        {StationKind::Pot, "jar_dessert", 324, {0.93f, 0.88f, 0.8f}},
        {StationKind::Pot, "tray_filling", 1272, {0.55f, 0.22f, 0.16f}},
        {StationKind::Pot, "salad_board ", 324, r->palette.potInside},
    };
    for (const Case& c : cases) {
        Clear();
        r->BuildStationMachine(b, Def(c.kind, c.id), {2, 3});
        // The exact size catches a part lost or added, and the colour check below tells apart
        // machines that happen to have the same size, such as the pot and the dessert jar at 324.
        EXPECT_EQ(dyn.size(), c.vertices) << c.id;
        EXPECT_GT(CountColour(dyn, c.colour), 0u) << c.id;
        EXPECT_EQ(b.material, glm::vec2(0, 0)) << c.id;
    }
    // world-aligned around the station point: the fryer handle to +x, the oven mouth to +y
    Clear();
    r->BuildStationMachine(b, Def(StationKind::Fryer, "f"), {2, 3});
    const Extent handle = Where(dyn, [](const Vertex& v) { return Near(v.color, {0.13f, 0.14f, 0.15f}); });
    // The station stands at x 2, so the handle reaches 0.69 to its right. A machine turned the
    // other way would keep its size and vertex count but fail here.
    EXPECT_NEAR(handle.hi.x, 2.69f, 1e-4f);
    Clear();
    r->BuildStationMachine(b, Def(StationKind::Oven, "o"), {2, 3});
    const Extent mouth = Where(dyn, [](const Vertex& v) { return Near(v.color, {0.13f, 0.09f, 0.07f}); });
    EXPECT_NEAR(mouth.hi.y, 3.44f, 1e-4f);
    // the warm palette's pot inside shows on the next build
    r->palette = KitchenPalette::Warm();
    Clear();
    r->BuildStationMachine(b, Def(StationKind::Pot, "pot_rice"), {0, 0});
    EXPECT_GT(CountColour(dyn, {0.4706f, 0.4941f, 0.5176f}), 0u);
}

// Follows one machine through its fall, its rest and its return by applying the matrix to two
// probe points, then covers the station index that does not exist.
TEST_F(TamsekKitchenProps, FallenMachineTiltsAndLands) {
    AddStation(1, {2, 3});
    sim->machineStation = 0;
    Builder frame{&r->dynamicVerts};  // the fall reads the frame's own list for its clearance
    r->BuildStationMachine(frame, Def(StationKind::Pot, "pot_rice"), {2, 3});
    sim->machineFallFrom = {2, 3};
    sim->machineFallHeight = 1.1f;
    sim->machinePoint = {3, 3};
    // A fall of no length: progress taken as a plain fraction of the time would be 0 / 0 here.
    sim->machineFallStart = sim->machineFallEnd = 100;
    // The probes stand one unit apart on the machine's vertical axis. The difference of their
    // images is therefore the machine's up direction, free of any shift: (0, 0, 1) means upright.
    const glm::vec4 pivot(2, 3, 1.1f, 1), above(2, 3, 2.1f, 1);

    sim->tick = 100;
    glm::mat4 m = r->FallenMachineMatrix(*sim, 0);
    EXPECT_TRUE(Near(glm::vec3(m * pivot), {2, 3, 1.1f}));
    EXPECT_TRUE(Near(glm::vec3(m * above - m * pivot), {0, 0, 1}));
    // equal start and end: done one tick later, at the spot, fully tipped across the fall
    sim->tick = 101;
    m = r->FallenMachineMatrix(*sim, 0);
    EXPECT_NEAR((m * pivot).x, 3, 1e-5f);
    EXPECT_NEAR((m * pivot).y, 3, 1e-5f);
    // The tilt is 1.35 radians, about 77 degrees, so up becomes roughly (0.976, 0, 0.219). It
    // leans to +x because the machine fell from x 2 to x 3.
    EXPECT_TRUE(Near(glm::vec3(m * above - m * pivot), {std::sin(1.35f), 0, std::cos(1.35f)}));
    // long after landing the lowest vertex rests 0.035 over the floor
    sim->tick = 100 + 240;
    m = r->FallenMachineMatrix(*sim, 0);
    float low = 9;
    // Every vertex of the built machine goes through the matrix, since which one is lowest depends
    // on the tilt and not on the upright shape.
    for (const Vertex& v : r->dynamicVerts) low = std::min(low, (m * glm::vec4(v.position, 1)).z);
    EXPECT_NEAR(low, 0.035f, 1e-4f);

    // a spot on the station point tips about y
    sim->machinePoint = {2, 3};
    // Start and landing point now coincide, so the fall has no direction to lean along. The
    // expected result is the same lean to +x as before, not a vector of NaNs.
    sim->machineFallFrom = {2, 3};
    m = r->FallenMachineMatrix(*sim, 0);
    EXPECT_TRUE(Near(glm::vec3(m * above - m * pivot), {std::sin(1.35f), 0, std::cos(1.35f)}));
    // half way back the machine is 0.13 over the line and upright
    sim->machineLock = 220;
    sim->machineReturnStart = 200;
    sim->machineReturnFrom = {4, 3};
    sim->machineReturnHeight = 0.1f;
    sim->tick = 210;
    m = r->FallenMachineMatrix(*sim, 0);
    // Tick 210 is half way from 200 to 220, so x is midway between 4 and the station's 2. The
    // height is midway between 0.1 and 1.1, which is 0.6, plus the 0.13 lift.
    EXPECT_TRUE(Near(glm::vec3(m * pivot), {3, 3, 0.13f + 0.6f}, 1e-4f));
    EXPECT_TRUE(Near(glm::vec3(m * above - m * pivot), {0, 0, 1}));
    // a station index a snapshot got wrong moves nothing
    sim->machineStation = 5;
    // Only station 0 exists, so index 5 has to be caught before the list is read, and the identity
    // matrix leaves the machine where it was built.
    EXPECT_EQ(r->FallenMachineMatrix(*sim, 0), glm::mat4(1));
}

// Effects depend on time as well as state, so one sample proves little. The tests below either
// scan many moments for a maximum or pick times at which a burst must be on or off.
TEST_F(TamsekKitchenProps, CookingEffectsFollowTheStationState) {
    const StationDef defs[] = {Def(StationKind::Pot, "pot_rice"), Def(StationKind::Fryer, "fryer_onions"),
                               Def(StationKind::Drinks, "kettle"), Def(StationKind::Oven, "oven"),
                               Def(StationKind::Pot, "grill_kofta")};
    Station s;
    for (const StationDef& d : defs) {
        for (uint8_t state : {0, 1, 5}) {
            s.state = state;
            // Three times for each quiet state, so that an empty list is not just a gap between
            // two bubbles.
            for (float t : {0.1f, 0.7f, 1.9f}) {
                r->time = t;
                Clear();
                r->BuildCookingEffects(b, &o, data, s, d, {1, 1});
                EXPECT_TRUE(dyn.empty() && over.empty()) << d.id << " state " << int(state);
            }
        }
    }
    // the fryer: 6 bubbles cooking, 9 burning with three sparks; no sparks without the overlay
    auto most = [&](uint8_t state, bool overlay, size_t& sparks) {
        size_t best = 0;
        sparks = 0;
        // The call below passes &o in both cases, so it is the renderer's own overlayBuilder that
        // decides whether sparks are drawn.
        r->overlayBuilder = overlay ? &o : nullptr;
        s.state = state;
        // The 200 steps of 0.013 cover about 2.6 seconds. Bubbles come and go, so the largest
        // count over the scan is taken, at 108 vertices a bubble and 48 a spark.
        for (int k = 0; k < 200; ++k) {
            r->time = 0.013f * k;
            Clear();
            r->BuildCookingEffects(b, &o, data, s, defs[1], {1, 1});
            best = std::max(best, dyn.size() / 108);
            sparks = std::max(sparks, over.size() / 48);
        }
        r->overlayBuilder = &o;
        return best;
    };
    size_t sparks = 0;
    EXPECT_EQ(most(2, true, sparks), 6u);
    EXPECT_EQ(sparks, 0u);
    EXPECT_EQ(most(4, true, sparks), 9u);
    EXPECT_EQ(sparks, 3u);
    EXPECT_EQ(most(4, false, sparks), 9u);
    EXPECT_EQ(sparks, 0u);

    // a ready pot bubbles in bursts: at fract(0.23 phase) 0.24, never at 0.26
    s.state = 3;
    s.id = 0;
    size_t drawn = 0;
    for (int n = 0; n < 6; ++n) {
        Clear();
        // Solves 0.23 * time = n + 0.24 for the time. For n = 1 that is 1.24 / 0.23, about 5.39
        // seconds, where the fraction is 0.24 and the burst is still on.
        r->time = (n + 0.24f) / 0.23f;
        r->BuildCookingEffects(b, &o, data, s, defs[0], {1, 1});
        // Summed over the six bursts, because a single one may have no bubble showing at that
        // instant. The silent half is stricter and must be empty every time.
        drawn += dyn.size();
        Clear();
        r->time = (n + 0.26f) / 0.23f;
        r->BuildCookingEffects(b, &o, data, s, defs[0], {1, 1});
        EXPECT_TRUE(dyn.empty()) << n;
    }
    EXPECT_GT(drawn, 0u);

    // the grill smokes but never bubbles; a jar never bubbles
    s.state = 2;
    r->time = 0.5f;
    Clear();
    r->BuildCookingEffects(b, &o, data, s, defs[4], {1, 1});
    EXPECT_TRUE(dyn.empty());
    // Four puffs of 108 vertices, all in the overlay list, while the list for solid parts stays
    // empty.
    EXPECT_EQ(over.size(), 4u * 108);
    Clear();
    r->BuildCookingEffects(b, &o, data, s, Def(StationKind::Pot, "jar_pickles"), {1, 1});
    EXPECT_TRUE(dyn.empty() && over.empty());
}

// Checks the size of the spill at its first tick and when mopped, its droplets, its colour by
// station, and the mop and ring that go with it.
TEST_F(TamsekKitchenProps, SpillGrowsShrinksAndMops) {
    sim->incident = 4;
    sim->incidentPoint = {2, 3};
    sim->incidentStart = 1000;
    sim->tick = 1000;
    // Takes the first 288 vertices as the body of the spill and returns how far they reach in x
    // from its centre at 2. It relies on the body being appended first, so drawing something ahead
    // of it would break the measure.
    auto body = [&] {
        float hi = -9;
        for (size_t i = 0; i < 288 && i < dyn.size(); ++i) hi = std::max(hi, dyn[i].position.x);
        return hi - 2;
    };
    r->DrawSpill(b, *sim);
    EXPECT_NEAR(body(), 0.252f, 1e-5f);
    const size_t firstFrame = dyn.size();
    EXPECT_EQ(over.size(), 18u * 36);
    Clear();
    sim->tick = 1000 + 120 * 5;  // long after the splash: the same parts, no droplets either way
    r->DrawSpill(b, *sim);
    EXPECT_EQ(dyn.size(), firstFrame);
    Clear();
    // Twelve ticks in, the count must exceed that of the first frame. The two equal counts before
    // and after the splash are what make the surplus attributable to the droplets.
    sim->tick = 1000 + 12;
    r->DrawSpill(b, *sim);
    EXPECT_GT(dyn.size(), firstFrame);  // droplets in the air

    Clear();
    sim->tick = 1000 + 600;
    // Progress equal to MopSeconds means the mopping is complete. The body is then smaller than on
    // its first tick, 0.144 against 0.252, but is still drawn while the incident lasts.
    sim->incidentProgress = sim->MopSeconds();
    r->DrawSpill(b, *sim);
    EXPECT_NEAR(body(), 0.144f, 1e-5f);
    EXPECT_EQ(b.material, glm::vec2(0, 0));

    // oil from a fryer, sauce from anything else or from a station the snapshot got wrong
    AddStation(2, {0, 0});
    // Only index 0 exists and it is a fryer. -1 and 7 lie on either side of the list, and both
    // must end in the sauce colour without reading a station.
    for (int32_t station : {0, -1, 7}) {
        Clear();
        sim->incidentStation = station;
        r->DrawSpill(b, *sim);
        EXPECT_EQ(CountColour(dyn, {0.7f, 0.52f, 0.14f}) > 0, station == 0) << station;
    }

    // mops: a chef at the spill with empty hands; none with a dish in hand; no ring off the main pass
    Chef& c = sim->chefs[1];
    // The chef stands one unit from the spill with a target and a running action. All of this
    // stays the same below and only the hand changes, so the difference in size is the mop alone.
    c.active = 1, c.target = 2004, c.actionTime = 0.3f, c.position = {1, 3};
    Clear();
    r->DrawSpill(b, *sim);
    const size_t withMop = dyn.size();
    c.hands[1] = 44;
    Clear();
    r->DrawSpill(b, *sim);
    // The mop adds exactly 96 + 36 + 6 * 108 = 780 vertices, and filling one of the two hands
    // removes all of them.
    EXPECT_EQ(withMop, dyn.size() + 96 + 36 + 6 * 108);
    r->overlayBuilder = nullptr;
    Clear();
    r->DrawSpill(b, *sim);
    EXPECT_TRUE(over.empty());
    sim->incident = 3;
    Clear();
    r->DrawSpill(b, *sim);
    EXPECT_TRUE(dyn.empty());
}

// Drives one set of three tables through the group, leaving, dirty and free states, and identifies
// cloths, chairs, companions, plates and upgrades by their colours.
TEST_F(TamsekKitchenProps, TablesChairsCompanionsAndPlates) {
    kitchen.x0 = 0, kitchen.y0 = 0, kitchen.x1 = 10, kitchen.y1 = 8;
    kitchen.tables = {{12, 2}, {12, 4.5f}};
    // Three tables in the sim against two places in the kitchen, so table 2 has no entry and needs
    // a place worked out for it, expected at (13.15, 7.2).
    sim->tables.resize(3);
    for (Table& t : sim->tables) t.state = 2, t.group = 3;
    const glm::vec3 cloth(0.88f, 0.78f, 0.58f), teal(0.2f, 0.43f, 0.37f), shirt(0.5f, 0.48f, 0.3f);
    // Cloths are 36 vertices each and come in table order, so the n-th cloth vertex belongs to
    // table n / 36. For table 2 these are matches 72 to 107, and the middle of their bounds is
    // returned.
    auto clothCentre = [&](int j) {
        glm::vec3 lo(1e9f), hi(-1e9f);
        size_t n = 0;
        for (const Vertex& v : dyn) {
            if (!Near(v.color, cloth)) continue;
            if (n / 36 == static_cast<size_t>(j)) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
            ++n;
        }
        return (lo + hi) * 0.5f;
    };
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_TRUE(Near(clothCentre(2), {13.15f, 7.2f, 0.83f}));
    EXPECT_TRUE(Near(clothCentre(1), {12, 4.5f, 0.83f}));
    // one chair per table and no companion without table groups
    EXPECT_EQ(CountColour(dyn, teal), 3u * 72);
    EXPECT_EQ(CountColour(dyn, shirt), 0u);
    EXPECT_EQ(CountColour(dyn, {0.6f, 0.34f, 0.15f}), 3u * 3 * 300);

    data.shift.tableGroups = true;
    Clear();
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_EQ(CountColour(dyn, teal), 3u * 216);
    const size_t companions = CountColour(dyn, shirt);
    // Has to come before the height check, which would also pass if no companion were drawn at
    // all.
    EXPECT_GT(companions, 0u);
    // seated companions: nothing of them below the chair
    EXPECT_GE(Where(dyn, [&](const Vertex& v) { return Near(v.color, shirt); }).lo.z, 0.27f);

    // a group no table holds, from a peer's snapshot, still lays three plates
    sim->tables[2].group = 1 << 30;
    Clear();
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    // The group is 1073741824, yet the table still gets three plates of 300 vertices, so the
    // number laid must not follow the snapshot's value.
    EXPECT_EQ(CountColour(dyn, {0.6f, 0.34f, 0.15f}), 3u * 3 * 300);
    sim->tables[2].group = 3;

    sim->tables[0].state = 4;
    sim->tables[1].state = 5;
    sim->tables[1].group = 1;
    sim->tables[2].group = 1;
    Clear();
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_EQ(CountColour(dyn, shirt), 0u);                           // leaving, dirty, or alone
    EXPECT_EQ(CountColour(dyn, {0.6f, 0.34f, 0.15f}), 300u);          // only table 2 still eats
    // Colour alone is not enough, so the height must also lie within 0.0101 of 0.905. That keeps
    // parts of the same colour at other heights out of the count.
    const Extent crumbs = Where(dyn, [](const Vertex& v) {
        return Near(v.color, {0.32f, 0.42f, 0.34f}) && std::fabs(v.position.z - 0.905f) < 0.0101f;
    });
    EXPECT_EQ(crumbs.count, 3u * 108);  // one plate of crumbs on the dirty table
    EXPECT_NEAR((crumbs.lo.x + crumbs.hi.x) / 2, 12 - 0.32f, 1e-4f);

    // bought caddies and shades stand on every table at once, free ones too
    const glm::vec3 caddy(0.23f, 0.45f, 0.35f), shade(0.27f, 0.51f, 0.42f);
    sim->tables[2].state = 0;
    // Still looks at the previous draw, made before any upgrade was owned, as the baseline for the
    // counts that follow.
    EXPECT_EQ(CountColour(dyn, caddy), 0u);
    data.upgradeIndex = {{"table_caddy", 0}, {"patio_shade", 1}};
    sim->ownedUpgrades = {0};
    Clear();
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_EQ(CountColour(dyn, caddy), 3u * 36);
    EXPECT_EQ(CountColour(dyn, shade), 0u);
    // Owned upgrades are indices into the upgrade list. They are given in reverse order here, so a
    // lookup that relied on their order would miss one.
    sim->ownedUpgrades = {1, 0};
    Clear();
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_EQ(CountColour(dyn, shade), 3u * 2 * 36);
}

// Reads the state of each prop back from the vertices: switch colours, the height of the
// extinguisher, the number of dashes in the overlay and the colours of the fire.
TEST_F(TamsekKitchenProps, BreakerExtinguisherFireAndKid) {
    kitchen.x0 = 0, kitchen.y0 = 0, kitchen.x1 = 10, kitchen.y1 = 8;
    const glm::vec3 on(0.18f, 0.46f, 0.37f), tripped(0.8f, 0.34f, 0.16f);
    // Gives one character per switch, left to right at x 11.01, 11.2 and 11.39, from the first
    // vertex found close to each. 1 is on, 0 is tripped and ? is another colour; a switch that was
    // not drawn makes the string shorter.
    auto switches = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) {
            const float x = 11.2f - 0.19f + 0.19f * i;
            for (const Vertex& v : dyn)
                if (std::fabs(v.position.z - 1.12f) < 0.031f && std::fabs(v.position.x - x) < 0.051f) {
                    s += Near(v.color, on) ? '1' : Near(v.color, tripped) ? '0' : '?';
                    break;
                }
        }
        return s;
    };
    sim->toolSpot = {kitchen.x1 + kitchen.extinguisher.x, kitchen.y1 + kitchen.extinguisher.y};
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_EQ(switches(), "111");
    EXPECT_TRUE(over.empty());
    const glm::vec3 red(0.73f, 0.22f, 0.12f);
    EXPECT_NEAR(Where(dyn, [&](const Vertex& v) { return Near(v.color, red); }).lo.z, 0.46f, 1e-4f);

    sim->incident = 1;
    sim->breakerResets = 1;
    // A shift of a thousandth already counts as off the hook. The lowest red vertex then drops
    // from 0.46 to 0.04, as the extinguisher lies on the floor.
    sim->toolSpot.x += 0.001f;
    Clear();
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_EQ(switches(), "100");
    EXPECT_EQ(over.size(), 24u * 6);
    EXPECT_NEAR(Where(dyn, [&](const Vertex& v) { return Near(v.color, red); }).lo.z, 0.04f, 1e-4f);

    // the kid: a dashed line to the target station, none within 1.05 of it
    AddStation(2, {5, 4});
    sim->incident = 2;
    sim->incidentStage = 4;
    sim->incidentStation = 0;
    for (float d : {3.0f, 1.0f}) {
        sim->incidentPoint = {5 - d, 4};
        Clear();
        r->DrawTablesAndIncidents(b, data, kitchen, *sim);
        // Takes off the 28 * 6 overlay vertices that are there without any dash. Were there fewer,
        // the unsigned difference would wrap to a huge number and the check would still fail.
        const size_t dashes = (over.size() - 28 * 6) / 36;
        // Dashes start 0.42 apart and must start below the distance less 0.55. For 3.0 the next
        // one, at 2.6, is past 2.45; for 1.0 the limit of 0.45 is already under the first start at
        // 0.5.
        EXPECT_EQ(dashes, d == 3.0f ? 5u : 0u) << d;  // 0.5, 0.92, 1.34, 1.76, 2.18 < 2.45
    }
    sim->ballKicked = 1;
    Clear();
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_TRUE(over.empty());

    // a fire: flames with cores once burning, grey smoke before; nothing at a bad station index
    sim->incident = 3;
    const glm::vec3 flame(0.94f, 0.43f, 0.08f), smoke(0.51f, 0.51f, 0.45f), core(1, 0.76f, 0.25f);
    for (int stage : {0, 1}) {
        sim->incidentStage = stage;
        Clear();
        r->DrawTablesAndIncidents(b, data, kitchen, *sim);
        EXPECT_EQ(CountColour(dyn, flame), stage ? 5u * 216 : 0u);
        EXPECT_EQ(CountColour(dyn, core), stage ? 5u * 192 : 0u);
        EXPECT_EQ(CountColour(dyn, smoke), stage ? 0u : 5u * 216);
    }
    sim->incidentStation = 9;
    Clear();
    r->DrawTablesAndIncidents(b, data, kitchen, *sim);
    EXPECT_EQ(CountColour(dyn, flame), 0u);
    // The extinguisher is still drawn, so a bad station index drops only the fire and not the rest
    // of the props.
    EXPECT_GT(CountColour(dyn, red), 0u);

    // carried: foam up to and including the spray tick
    sim->toolHolder = 2;
    sim->tick = 50;
    const glm::vec3 foam(0.91f, 0.93f, 0.87f);
    for (int64_t until : {50, 49}) {
        sim->sprayUntil = until;
        Clear();
        r->DrawTablesAndIncidents(b, data, kitchen, *sim);
        EXPECT_EQ(CountColour(dyn, foam) > 0, until == 50);
    }
}

// Covers the television's three pictures and the café's seats. Which picture is on is told from
// the colours it uses.
TEST_F(TamsekKitchenProps, ScreensAndCafe) {
    // a service station's television shows even without the street
    kitchen.streetBackdrop = false;
    Station& window = AddStation(7, {5, 0.5f});
    window.facing = 1.5708f;
    r->DrawStreetLife(b, data, kitchen, *sim, 0.1f);
    const glm::vec3 talk(0.52f, 0.42f, 0.46f), pitch(0.28f, 0.58f, 0.3f);
    // The exact comparison holds only while the material value reaches the vertex unchanged, with
    // no arithmetic on the way.
    EXPECT_GT(Where(dyn, [](const Vertex& v) { return v.material.y == 0.506f; }).count, 0u);
    EXPECT_GT(CountColour(dyn, talk), 0u);

    // Looks for the talk colour first, then the pitch, then the two replay colours, so "replay"
    // also means that neither of the others was on the screen.
    auto screen = [&](bool matchDay, bool open, float seconds) {
        StreetState s;
        s.matchDay = matchDay, s.waveFlags = open, s.windowSeconds = seconds;
        Clear();
        r->DrawMatchScreen(b, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, 0.56f, 0.4f, s, 1);
        if (CountColour(dyn, talk)) return std::string("talk");
        if (CountColour(dyn, pitch)) return std::string("match");
        if (CountColour(dyn, {0.98f, 0.84f, 0.36f}) || CountColour(dyn, {0.95f, 0.95f, 0.9f})) return std::string("replay");
        return std::string("?");
    };
    EXPECT_EQ(screen(false, false, 0), "talk");
    EXPECT_EQ(screen(true, false, 0), "match");
    EXPECT_EQ(screen(false, true, 2.9f), "replay");
    // While waveFlags is set the replay wins over the match, but only early on: it shows at 2.9
    // seconds and the match is back at 3.1.
    EXPECT_EQ(screen(true, true, 2.9f), "replay");
    EXPECT_EQ(screen(true, true, 3.1f), "match");
    EXPECT_EQ(b.material, glm::vec2(0, 0));

    // the fourth café place is taken only on match days
    auto fourthSeatTaken = [&](bool matchDay) {
        StreetState s;
        s.matchDay = matchDay;
        Clear();
        r->DrawCafe(b, data, kitchen, {-8, 4}, s);
        // The fourth guest is found by place, not colour: anything above 0.5 within a quarter unit
        // of y 5.575. This is tied to the café point at y 4 passed above, so move both together.
        return Where(dyn, [](const Vertex& v) { return std::fabs(v.position.y - 5.575f) < 0.25f && v.position.z > 0.5f; }).count > 0;
    };
    EXPECT_FALSE(fourthSeatTaken(false));
    EXPECT_TRUE(fourthSeatTaken(true));

}
