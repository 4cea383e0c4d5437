// The person figure, chefs with their rings and dishes, and guests on their paths and at tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Graphics/GlTestFixture.h"
#include "Games/Tamsek/Rendering/Renderer.h"

using namespace Tamsek;

namespace {

// The tolerance is an absolute distance, used for colours as well as positions.
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

size_t CountColour(const VertexList& v, const glm::vec3& c) {
    size_t n = 0;
    for (const Vertex& x : v) n += Near(x.color, c);
    return n;
}

// The sizes are compared first so that memcmp stays inside both lists. Vertex is 22 floats with no
// padding, so the bytes hold nothing but values; the test is stricter than float equality, as 0
// and -0 differ.
bool Same(const VertexList& a, const VertexList& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex)) == 0;
}

const glm::vec3 kHair{0.2f, 0.1f, 0.05f};
const glm::vec3 kBlob{0.35f, 0.39f, 0.32f};

// Owns one renderer per test. The helpers build figures into fresh lists, but the renderer's own
// state (time, kitActive, the chef style, the overlay builder) carries over between calls within a
// test.
class TamsekPeople : public Vorn::Testing::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // The base set-up has to run first, as context_ is read here; without a context r stays
        // null.
        if (context_) r = std::make_unique<Renderer>();
    }
    void TearDown() override {
        // The renderer goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        r.reset();
        GlFixture::TearDown();
    }
    // A chef figure at the origin facing +x; style < 0 leaves the style unset.
    VertexList Chef(int hat, int skin = 0, int pattern = 0, int style = -1, bool chef = true) {
        VertexList v;
        Builder b{&v};
        // The style travels through renderer fields, not arguments, so it must be set before
        // BuildFigure. The flag is cleared again below to keep the style out of later builds.
        r->chefStyleSet = style >= 0;
        r->chefStyle = static_cast<uint8_t>(std::max(style, 0));
        r->BuildFigure(b, {0, 0}, 0, {0.9f, 0.45f, 0.15f}, 0, false, chef, false, 0, false, false, 3, hat, skin, pattern,
                       kHair, false);
        r->chefStyleSet = false;
        return v;
    }
    // With a null pose the guest's place and stance follow from the walk state and the kitchen.
    VertexList Guest(const Sim::WalkState& w, const Kitchen& k, const CustomerDef& type, const GuestPose* pose = nullptr) {
        VertexList v;
        Builder b{&v};
        r->DrawGuest(b, data, k, w, type, 0, false, pose);
        return v;
    }
    std::unique_ptr<Renderer> r;
    DataSet data;
};

}  // namespace

TEST_F(TamsekPeople, SlimBroadAndBaseBuilds) {
    // Style 0 is the slim build and 1 the broad one; the base look has no style set.
    const VertexList base = Chef(0), slim = Chef(0, 0, 0, 0), broad = Chef(0, 0, 0, 1);
    // the broad chef is the base chef with a moustache and a wider torso
    EXPECT_EQ(broad.size(), base.size() + 36);
    // The moustache accounts for all 36 extra vertices, so the wider torso stretches existing
    // geometry and adds none.
    EXPECT_EQ(CountColour(broad, kHair * 0.8f), 36u);
    EXPECT_EQ(CountColour(base, kHair * 0.8f), 0u);
    // only the slim chef has long hair: a ponytail behind the head
    auto ponytail = [](const VertexList& v) {
        size_t n = 0;
        // The figure faces +x, so a vertex behind the head has a clearly negative x.
        for (const Vertex& x : v) n += Near(x.color, kHair) && x.position.x < -0.35f;
        return n;
    };
    EXPECT_GT(ponytail(slim), 0u);
    EXPECT_EQ(ponytail(base), 0u);
    EXPECT_EQ(ponytail(broad), 0u);
    // without the style flag either build byte gives the base look
    r->chefStyle = 1;
    EXPECT_TRUE(Same(Chef(0), base));
}

TEST_F(TamsekPeople, HatsPatternsAndSkinRows) {
    const VertexList toque = Chef(0);
    // Hat numbers outside the range, on either side, fall back to hat 0.
    EXPECT_TRUE(Same(Chef(6), toque));
    EXPECT_TRUE(Same(Chef(-1), toque));
    EXPECT_FALSE(Same(Chef(4), toque));
    // Pattern 4 falls back to pattern 0 in the same way.
    EXPECT_TRUE(Same(Chef(0, 0, 4), Chef(0, 0, 0)));
    EXPECT_FALSE(Same(Chef(0, 0, 1), Chef(0, 0, 0)));

    auto top = [](const VertexList& v) {
        float z = 0;
        for (const Vertex& x : v) z = std::max(z, x.position.z);
        return z;
    };
    // "No hat": nothing on a slim chef (its hair is the top), a cap of short hair on the others
    EXPECT_LT(top(Chef(5, 0, 0, 0)), 1.46f);
    EXPECT_GT(top(Chef(0, 0, 0, 0)), 1.6f);
    size_t capHair = 0;
    for (const Vertex& x : Chef(5)) capHair += Near(x.color, kHair) && x.position.z > 1.42f;
    EXPECT_GT(capHair, 0u);

    // Skin rows clamp to 0..5 instead of falling back to 0: -3 gives row 0 and 9 gives row 5.
    EXPECT_EQ(SkinTone(-3), SkinTone(0));
    EXPECT_EQ(SkinTone(9), SkinTone(5));
    EXPECT_TRUE(Near(SkinTone(0), {0.95f, 0.77f, 0.62f}));
    EXPECT_TRUE(Near(SkinTone(5), {0.3f, 0.17f, 0.11f}));
    EXPECT_TRUE(Same(Chef(0, -3), Chef(0, 0)));
    EXPECT_TRUE(Same(Chef(0, 9), Chef(0, 5)));
    EXPECT_GT(CountColour(Chef(0, 9), SkinTone(5)), 0u);

    // a guest gets its cap of hair whatever the hat, and no apron
    const VertexList guest = Chef(4, 0, 1, -1, false);
    EXPECT_TRUE(Same(guest, Chef(0, 0, 0, -1, false)));
    EXPECT_EQ(CountColour(guest, glm::vec3(0.95f, 0.94f, 0.9f) * 0.9f), 0u);
}

TEST_F(TamsekPeople, BlobShadowOnlyWithoutTheKitAndBuildsRepeat) {
    // Idle motion depends on the time, so it is held fixed while builds are compared.
    r->time = 3.25f;
    const VertexList plain = Chef(2);
    // The blob is a 14-segment cylinder at 12 vertices a segment, 168 in all.
    EXPECT_EQ(CountColour(plain, kBlob), 14u * 12);
    r->kitActive = true;
    const VertexList lit = Chef(2);
    EXPECT_EQ(CountColour(lit, kBlob), 0u);
    // Turning the kit on removes the blob's vertices and no others.
    EXPECT_EQ(lit.size(), plain.size() - 14 * 12);
    EXPECT_TRUE(Same(Chef(2), lit));
    r->time = 3.5f;  // idle breathing moves it
    EXPECT_FALSE(Same(Chef(2), lit));
}

TEST_F(TamsekPeople, ChefRingHeldItemsAndStyleFlag) {
    VertexList dyn, over;
    // Two separate lists show where each piece goes: the figure into dyn, the ring into over.
    Builder b{&dyn}, o{&over};
    r->overlayBuilder = &o;
    r->data = &data;
    Tamsek::Chef c;
    c.seat = 2;
    c.position = {3, 4};
    c.facing = 0.7f;
    c.build = 0;
    const glm::vec3 colour(0.65f, 0.3f, 0.6f);
    r->DrawChef(b, c, colour, 0, false, false);
    // DrawChef must leave the flag cleared, or the next figure drawn would take on this chef's
    // style.
    EXPECT_FALSE(r->chefStyleSet);
    ASSERT_EQ(over.size(), 24u * 6);
    float lo = 9, hi = 0;
    for (const Vertex& v : over) {
        EXPECT_TRUE(Near(v.color, colour));
        // Measured in the floor plane from the chef's position, so the extremes are the ring's
        // outer and inner radius.
        const float d = glm::length(glm::vec2(v.position) - glm::vec2(3, 4));
        lo = std::min(lo, d), hi = std::max(hi, d);
    }
    EXPECT_NEAR(hi, 0.425f, 1e-4f);
    EXPECT_NEAR(lo, 0.272f, 1e-4f);
    // The vertex count with empty hands, and so the index at which a held dish's vertices begin
    // below.
    const size_t empty = dyn.size();

    // a guest drawn next carries no chef style
    VertexList after, fresh;
    Sim::WalkState w;
    w.customer = 5;
    GuestPose pose;
    Kitchen k;
    Builder ba{&after};
    r->DrawGuest(ba, data, k, w, CustomerDef{}, 0, false, &pose);
    // A leftover style byte must have no effect while the flag is off.
    r->chefStyle = 7;
    Builder bf{&fresh};
    r->DrawGuest(bf, data, k, w, CustomerDef{}, 0, false, &pose);
    EXPECT_TRUE(Same(after, fresh));

    // held dishes: one 0.4 straight ahead at 0.84, two 0.2 to its right and left
    Dish d1, d2;
    d1.id = 1, d2.id = 2;
    // Right is forward turned a quarter clockwise seen from above: facing 0 gives forward (1, 0)
    // and right (0, -1).
    const glm::vec2 fwd(std::cos(0.7f), std::sin(0.7f)), right(std::sin(0.7f), -std::cos(0.7f));
    // The expected mesh comes from DishMesh itself, so the comparison tests where DrawChef puts a
    // dish, not what the dish looks like.
    auto dishAt = [&](const Dish& d, glm::vec2 p) {
        VertexList v;
        Builder db{&v};
        r->DishMesh(db, data, d, {p, 0.84f}, 0.7f);
        return v;
    };
    auto tailMatches = [](const VertexList& all, size_t from, const VertexList& want) {
        // The length check comes first because the loop indexes up to from + want.size() - 1.
        if (all.size() < from + want.size()) return false;
        for (size_t i = 0; i < want.size(); ++i)
            if (!Near(all[from + i].position, want[i].position)) return false;
        return true;
    };
    const glm::vec2 ahead = glm::vec2(3, 4) + 0.4f * fwd;
    // A single dish is centred ahead whichever hand slot holds it.
    for (int hand = 0; hand < 2; ++hand) {
        dyn.clear(), over.clear();
        r->handItems = {hand == 0 ? &d1 : nullptr, hand == 1 ? &d1 : nullptr};
        r->DrawChef(b, c, colour, 0, false, false);
        const VertexList one = dishAt(d1, ahead);
        EXPECT_EQ(dyn.size(), empty + one.size());
        EXPECT_TRUE(tailMatches(dyn, empty, one)) << "hand " << hand;
    }
    dyn.clear();
    r->handItems = {&d1, &d2};
    r->DrawChef(b, c, colour, 0, false, false);
    // With both slots filled, slot 0 goes to the right and is appended first, then slot 1 to the
    // left.
    const VertexList first = dishAt(d1, ahead + 0.2f * right), second = dishAt(d2, ahead - 0.2f * right);
    EXPECT_TRUE(tailMatches(dyn, empty, first));
    EXPECT_TRUE(tailMatches(dyn, empty + first.size(), second));

    // without an overlay builder the ring joins the figure
    r->overlayBuilder = nullptr;
    r->handItems = {nullptr, nullptr};
    dyn.clear();
    r->DrawChef(b, c, colour, 0, false, false);
    EXPECT_EQ(dyn.size(), empty + 24 * 6);
}

TEST_F(TamsekPeople, SeatedGuestsFoldAndWalkersFaceTheirPath) {
    Kitchen k;
    k.tables = {{12, 3}};
    CustomerDef type;
    Sim::WalkState w;
    w.customer = 9;
    w.state = 1;
    w.table = 0;
    w.progress = 1;
    const GuestLook look = GuestAppearance(GuestOf(w), type);
    auto lowest = [](const VertexList& v) {
        float z = 9;
        for (const Vertex& x : v) z = std::min(z, x.position.z);
        return z;
    };
    // Sitting folds heights before scaling, so a sole at z = 0 lands at 0.3 x 0 + 0.27 = 0.27
    // times the guest's height; dividing by the height undoes the scale.
    EXPECT_NEAR(lowest(Guest(w, k, type)) / look.height, 0.27f, 0.004f);
    // State 1 without a table leaves the guest standing, feet near the floor.
    w.table = -1;
    EXPECT_LT(lowest(Guest(w, k, type)), 0.03f);
    GuestPose pose;
    pose.seated = false;
    pose.facing = 1.0f;
    EXPECT_LT(lowest(Guest(w, k, type, &pose)), 0.03f);

    // at progress 1 a walking guest still faces along its last path segment: the figure at 1 is
    // the one at 0.995 moved along the path, not turned
    w.state = 0;
    w.progress = 1;
    const VertexList end = Guest(w, k, type);
    const Point pEnd = GuestPathPoint(k, w);
    w.progress = 0.995f;
    const VertexList before = Guest(w, k, type);
    const Point pBefore = GuestPathPoint(k, w);
    ASSERT_EQ(end.size(), before.size());
    const glm::vec3 shift(pEnd.x - pBefore.x, pEnd.y - pBefore.y, 0);
    // Without a real shift the comparison below would say nothing about the path.
    ASSERT_GT(glm::length(shift), 0.001f);
    // A stride of 97 samples the figure and, being prime, lands on different corners of the
    // triangles.
    for (size_t i = 0; i < end.size(); i += 97) EXPECT_TRUE(Near(end[i].position, before[i].position + shift, 2e-4f)) << i;
}

TEST_F(TamsekPeople, EldersWalkAtSeventyTwoHundredths) {
    Kitchen k;
    GuestPose pose;
    // The pose fixes the place, so between two times the gait is what changes.
    pose.walking = true;
    Sim::WalkState w;
    w.customer = 12;
    CustomerDef elder, regular;
    elder.look = "elder";
    // About 0.571 s; an elder needs 0.571 / 0.72 = 0.793 s for the same cycle.
    const float stride = 2 * 3.14159265f / 11;  // one gait period of walkPhase
    auto at = [&](const CustomerDef& type, float t) {
        r->time = t;
        return Guest(w, k, type, &pose);
    };
    auto close = [](const VertexList& a, const VertexList& b) {
        // The looser tolerance absorbs float rounding in the time and phase.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Near(a[i].position, b[i].position, 2e-3f)) return false;
        return true;
    };
    const float t0 = 0.3f;
    EXPECT_TRUE(close(at(elder, t0), at(elder, t0 + stride / 0.72f)));
    // The negative checks matter: a figure that never moved would pass the periodic ones.
    EXPECT_FALSE(close(at(elder, t0), at(elder, t0 + stride)));
    EXPECT_TRUE(close(at(regular, t0), at(regular, t0 + stride)));
    EXPECT_FALSE(close(at(regular, t0), at(regular, t0 + stride / 0.72f)));
}
