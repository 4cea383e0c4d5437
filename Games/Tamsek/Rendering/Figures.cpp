// The person figure built from unit primitives, and the chefs and guests of the kitchen.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

namespace {

// Builds people out of scaled spheres, boxes, cylinders and rods appended to a Builder.
// BuildFigure makes the body that chefs and guests share, and returns early for guests, before the
// hats. DrawChef feeds it from a simulated chef and adds the ground ring and the items in the
// hands. DrawGuest works out a guest's place, heading and gestures, then dresses the body by its
// look. Two pieces of state pass beside the arguments: the chef's build, in members set just
// around the call, and the guest's placement, a pointer in the Builder that has to be restored.
const glm::vec3 kJacket{0.95f, 0.94f, 0.9f};
const glm::vec3 kPattern = kJacket * 0.9f;
const glm::vec3 kDarkCloth{0.15f, 0.22f, 0.21f};
// The flat disc under a figure's feet.
const glm::vec3 kBlob{0.35f, 0.39f, 0.32f};
const glm::vec3 kKnife{0.32f, 0.42f, 0.34f};
const glm::vec3 kCream{0.96f, 0.92f, 0.79f};
const glm::vec3 kChefHair{0.33f, 0.23f, 0.16f};

// Places parts in a figure's frame: centres move with it, "turned" parts also take its heading.
struct Frame {
    // Held by reference, so a Frame must not outlive its builder.
    Builder& b;
    glm::vec3 origin;
    // Heading in radians with its cosine and sine, worked out once for all the parts.
    float h, c, s;
    Frame(Builder& builder, const glm::vec2& at, float heading)
        : b(builder), origin(at.x, at.y, 0), h(heading), c(std::cos(heading)), s(std::sin(heading)) {}
    // Turns a local point by the heading, then moves it to the figure. Local +x is forward, +y the
    // figure's left and z up: at a heading of 90 degrees (1, 0, 0) lands one unit along world +y.
    glm::vec3 At(const glm::vec3& p) const { return origin + glm::vec3(c * p.x - s * p.y, s * p.x + c * p.y, p.z); }
    // The extra angle is added to the heading, or stands alone for a part that is not turned.
    void Box(const glm::vec3& p, const glm::vec3& size, const glm::vec3& col, bool turned = true, float extra = 0) {
        b.Box(PartMatrix(At(p), size, (turned ? h : 0) + extra), col);
    }
    void Sphere(int seg, const glm::vec3& p, const glm::vec3& size, const glm::vec3& col, bool turned = true, float extra = 0) {
        b.Sphere(PartMatrix(At(p), size, (turned ? h : 0) + extra), col, seg);
    }
    // Unlike boxes and spheres, cylinders keep the world's axes unless asked to turn; a clearly
    // oval one needs turned set.
    void Cylinder(int seg, const glm::vec3& p, const glm::vec3& size, const glm::vec3& col, bool turned = false) {
        b.Cylinder(PartMatrix(At(p), size, turned ? h : 0), col, seg);
    }
    // Needs no heading, since its two end points already carry the direction.
    void Rod(const glm::vec3& a, const glm::vec3& z, float d, const glm::vec3& col) { b.Rod(At(a), At(z), d, col); }
};

}  // namespace

void SeatedFold(VertexList& v, size_t first) {
    for (size_t i = first; i < v.size(); ++i) {
        float& z = v[i].position.z;
        z = z < 0.6f ? 0.3f * z + 0.27f : z - 0.15f;
    }
}

glm::vec3 SkinTone(int32_t index) {
    static const glm::vec3 rows[6] = {{0.95f, 0.77f, 0.62f}, {0.86f, 0.64f, 0.46f}, {0.73f, 0.5f, 0.32f},
                                      {0.59f, 0.37f, 0.23f}, {0.43f, 0.26f, 0.17f}, {0.3f, 0.17f, 0.11f}};
    // Out-of-range indices take the nearest end of the table: -1 gives the lightest row and 9 the
    // darkest.
    return rows[std::clamp(index, 0, 5)];
}

// Appends one standing or walking person at pos. The body colour is the clothing of a guest but
// the apron of a chef, whose torso and sleeves are jacket white. Every part above the feet is
// raised by the same bob, so the upper body moves as one piece.
void Renderer::BuildFigure(Builder& b, const glm::vec2& pos, float h, const glm::vec3& body, float walkPhase, bool walking,
                           bool isChef, bool carrying, float reach, bool working, bool waving, int32_t seed, int32_t hat,
                           int32_t skinTone, int32_t pattern, const glm::vec3& hair, bool cheering) const {
    // Both stay false while no build is set and for builds other than 0 and 1, which gives the
    // plain body.
    const bool slim = isChef && chefStyleSet && chefStyle == 0;
    const bool broad = isChef && chefStyleSet && chefStyle == 1;
    const float t = time, fs = static_cast<float>(seed);
    // The stride, from -1 to 1; legs, free arms and bob all derive from it and so stay in step.
    const float s = walking ? std::sin(11 * walkPhase) : 0.0f;
    // A walker rises twice per stride, since the sign is dropped. A standing figure breathes
    // slowly instead, and the seed shifts the phase so that figures side by side do not breathe
    // together.
    const float bob = walking ? 0.055f * std::fabs(s) : 0.014f * std::sin(2.5f * t + fs);
    const glm::vec3 skin = SkinTone(skinTone), darkSkin = skin * 0.92f;
    const glm::vec3 torso = isChef ? kJacket : body;
    Frame f(b, pos, h);

    if (!kitActive) b.Cylinder(PartMatrix({pos.x, pos.y, 0.015f}, {0.67f, 0.62f, 0.015f}), kBlob, 14);

    for (int side = -1; side <= 1; side += 2) {
        // Only the foot that is forward is lifted. With s at 1 the left foot is at x 0.17 and 0.09
        // high, and the right one at -0.17 on the ground. The hip takes the bob but the ankle does
        // not, so the standing foot stays planted.
        const float sg = static_cast<float>(side), lift = 0.09f * std::max(sg * s, 0.0f);
        const glm::vec3 ankle(0.17f * sg * s, 0.14f * sg, 0.14f + lift), hip(0, 0.13f * sg, bob + 0.52f);
        f.Rod(hip, ankle, 0.18f, kDarkCloth);
        f.Sphere(10, {0.17f * sg * s + 0.055f, 0.14f * sg, 0.1f + lift}, {0.31f, 0.2f, 0.16f}, kDarkCloth);
    }

    if (slim) {
        f.Sphere(16, {0, 0, bob + 0.84f}, {0.4f, 0.48f, 0.38f}, kJacket);
        f.Sphere(16, {0, 0, bob + 0.65f}, {0.36f, 0.38f, 0.4f}, kJacket);
        f.Sphere(16, {0, 0, bob + 0.48f}, {0.43f, 0.51f, 0.24f}, kJacket);
    } else {
        f.Sphere(12, {0, 0, bob + 0.72f}, {0.49f, 0.57f * (broad ? 1.05f : 1.0f), 0.64f}, torso);
    }

    if (isChef) {
        // How far forward the apron's pattern lies, just past the cloth so that the two do not
        // flicker. On the boxed apron the bib's front is at 0.28, and a strip 0.012 thick centred
        // at 0.278 reaches 0.284.
        float X;
        if (slim) {
            const glm::vec3 c0 = f.At({0.222f, 0, bob + 0.59f});
            // The apron's own axes in the world: right runs along the figure's local +y, and n
            // points out of its chest.
            const glm::vec3 right(-f.s, f.c, 0), up(0, 0, 1), n(f.c, f.s, 0);
            auto corner = [&](float y, float z) { return c0 + y * right + z * up; };
            // The corners are already in the figure's frame, so the triangles take identity
            // matrices.
            const glm::mat4 id(1);
            const glm::mat3 nid(1);
            const glm::vec3 q1 = corner(-0.255f, -0.18f), q2 = corner(0.255f, -0.18f), q3 = corner(0.16f, 0.17f),
                            q4 = corner(-0.16f, 0.17f);
            // Two triangles make a skirt 0.51 wide at the hem and 0.32 at the waist. The corners
            // run counter-clockwise seen from the front, which agrees with n.
            b.Triangle(q1, q2, q3, n, id, nid, body);
            b.Triangle(q1, q3, q4, n, id, nid, body);
            f.Box({0.215f, 0, bob + 0.75f}, {0.045f, 0.38f, 0.045f}, body * 0.76f);
            f.Box({0.208f, 0, bob + 0.86f}, {0.04f, 0.24f, 0.22f}, body);
            for (int side = -1; side <= 1; side += 2)
                f.Rod({0.228f, 0.1f * side, bob + 0.85f}, {0.13f, 0.12f * side, bob + 0.98f}, 0.035f, body);
            X = 0.232f;
        } else {
            f.Box({0.23f, 0, bob + 0.68f}, {0.08f, 0.4f, 0.4f}, body);
            f.Box({0.24f, 0, bob + 0.87f}, {0.08f, 0.23f, 0.22f}, body);
            X = 0.278f;
        }
        // 1 gives three bands across, 2 three stripes down and 3 a darker patch; other values
        // leave the apron plain.
        if (pattern == 1) {
            // On the slim apron the bands shrink from 0.46 to 0.36 going up, to stay inside its
            // narrowing skirt.
            for (int i = 0; i < 3; ++i)
                f.Box({X, 0, bob + (slim ? 0.46f : 0.56f) + 0.1f * i}, {0.012f, slim ? 0.46f - 0.05f * i : 0.4f, 0.025f}, kPattern);
        } else if (pattern == 2) {
            for (int j = -1; j <= 1; ++j)
                f.Box({X, 0.1f * j, bob + (slim ? 0.57f : 0.68f)}, {0.012f, 0.028f, slim ? 0.29f : 0.38f}, kPattern);
        } else if (pattern == 3) {
            f.Box({X, 0, bob + (slim ? 0.57f : 0.66f)}, {0.018f, 0.22f, 0.13f}, body * 0.6f);
        }
    }

    for (int side = -1; side <= 1; side += 2) {
        const float sg = static_cast<float>(side);
        // Side 1 is the figure's left, so work and waving are done with the left hand.
        const bool workHand = working && side == 1, waveHand = waving && side == 1;
        const glm::vec3 shoulder(0, sg * (slim ? 0.245f : 0.3f), bob + 0.87f);
        // The first case that holds wins: carrying, working, reaching, then the swing of the walk.
        // Reach counts only as above zero or not; its size does not move the hand further.
        const float hx = carrying ? 0.4f : workHand ? 0.42f : reach > 0 ? 0.36f : 0.18f * sg * s;
        float hy = sg * (carrying ? 0.23f : 0.33f);
        // Cosine here and sine in the height below carry the working hand round a small oval, 0.1
        // to the sides and 0.05 up and down.
        if (workHand) hy += 0.1f * std::cos(12 * t);
        float hz = bob + 0.61f + (carrying ? 0.23f : 0.0f);
        if (workHand) hz += 0.3f + 0.05f * std::sin(12 * t);
        // Cheering wins over waving. It lifts both hands to about 1.28 above the bob, higher than
        // the middle of the head, and the side added to the phase keeps the two hands out of step.
        if (cheering) hz += 0.67f + 0.06f * std::sin(7 * t + fs + sg);
        else if (waveHand) hz += 0.5f + 0.12f * std::sin(12 * t);
        const glm::vec3 hand(hx, hy, hz);
        f.Rod(shoulder, hand, slim ? 0.145f : 0.17f, torso);
        f.Sphere(10, hand, glm::vec3(slim ? 0.16f : 0.18f), skin, false);
        if (workHand) {
            // Already placed by the frame, so the rod goes straight to the builder; f.Rod would
            // apply the figure's position and heading twice.
            const glm::vec3 w = f.At(hand);
            b.Rod(w, w + glm::vec3(0.13f, 0.05f, -0.22f), 0.045f, kKnife);
        }
    }

    if (slim) f.Sphere(16, {0, 0, bob + 1.17f}, {0.43f, 0.4f, 0.45f}, skin);
    else f.Sphere(12, {0, 0, bob + 1.15f}, {0.43f, 0.42f, 0.43f}, skin);
    if (slim) f.Sphere(10, {0.212f, 0, bob + 1.13f}, {0.095f, 0.09f, 0.1f}, darkSkin);
    else f.Sphere(10, {0.23f, 0, bob + 1.13f}, {0.15f, 0.12f, 0.13f}, darkSkin);
    for (int side = -1; side <= 1; side += 2) {
        const float sg = static_cast<float>(side);
        // The slim build has whites, pupils and brows; the other bodies have a single dark eye on
        // each side.
        if (slim) {
            f.Sphere(12, {0.19f, 0.091f * sg, bob + 1.21f}, {0.042f, 0.064f, 0.058f}, kJacket);
            f.Sphere(10, {0.212f, 0.091f * sg, bob + 1.21f}, {0.022f, 0.033f, 0.041f}, kDarkCloth);
            f.Rod({0.177f, 0.118f * sg, bob + 1.25f}, {0.181f, 0.071f * sg, bob + 1.263f}, 0.016f, hair);
        } else {
            f.Sphere(8, {0.192f, 0.091f * sg, bob + 1.21f}, {0.036f, 0.052f, 0.053f}, kDarkCloth);
        }
    }
    if (broad) f.Box({0.215f, 0, bob + 1.075f}, {0.05f, 0.17f, 0.035f}, hair * 0.8f);
    if (slim) {
        f.Sphere(16, {-0.072f, 0, bob + 1.295f}, {0.4f, 0.44f, 0.29f}, hair);
        f.Sphere(14, {-0.18f, 0, bob + 1.22f}, {0.19f, 0.39f, 0.25f}, hair);
        for (int side = -1; side <= 1; side += 2) f.Sphere(12, {-0.014f, 0.185f * side, bob + 1.19f}, {0.22f, 0.1f, 0.25f}, hair);
        f.Sphere(14, {0.104f, 0.078f, bob + 1.335f}, {0.25f, 0.26f, 0.12f}, hair, true, -0.3f);
        // Trails the stride by 0.4 radians, so the tied hair swings a little after the body.
        const float g = walking ? 0.025f * std::sin(11 * walkPhase - 0.4f) : 0.0f;
        f.Sphere(14, {-0.3f, g, bob + 1.16f}, {0.28f, 0.29f, 0.27f}, hair);
        f.Cylinder(12, {-0.27f, g, bob + 1.18f}, {0.14f, 0.3f, 0.05f}, body, true);
        f.Sphere(12, {-0.31f, g - 0.075f, bob + 0.995f}, {0.2f, 0.2f, 0.29f}, hair);
    }

    // Guests get a cap of hair and no hat; DrawGuest adds what they wear.
    if (!isChef) {
        f.Sphere(10, {-0.03f, 0, bob + 1.32f}, {0.43f, 0.44f, 0.17f}, hair);
        return;
    }
    switch (hat) {
    case 1: {
        const glm::vec3 red(0.55f, 0.16f, 0.14f);
        f.Cylinder(12, {0, 0, bob + 1.34f}, {0.36f, 0.34f, 0.13f}, red);
        f.Cylinder(12, {0, 0, bob + 1.46f}, {0.28f, 0.26f, 0.06f}, red);
        f.Sphere(8, {0.1f, 0, bob + 1.5f}, {0.05f, 0.05f, 0.1f}, {0.25f, 0.2f, 0.12f}, false);
        break;
    }
    case 2:
        f.Sphere(12, {0, 0, bob + 1.36f}, {0.42f, 0.42f, 0.16f}, {0.8f, 0.3f, 0.22f}, false);
        f.Box({-0.3f, 0.05f, bob + 1.3f}, {0.16f, 0.1f, 0.08f}, {0.8f, 0.3f, 0.22f}, true, 0.4f);
        break;
    case 3:
        f.Cylinder(12, {0, 0, bob + 1.36f}, {0.42f, 0.42f, 0.1f}, {0.3f, 0.32f, 0.3f});
        f.Cylinder(10, {0.3f, 0, bob + 1.32f}, {0.26f, 0.3f, 0.045f}, {0.26f, 0.28f, 0.26f});
        break;
    case 4:
        f.Cylinder(12, {0, 0, bob + 1.4f}, {0.38f, 0.38f, 0.2f}, kJacket);
        // Three puffs sit slightly back and the fourth forward, at sideways offsets from -0.15 to
        // 0.15.
        for (int i = 0; i < 4; ++i)
            f.Sphere(12, {i == 3 ? 0.1f : -0.05f, (i - 1.5f) * 0.1f, bob + 1.56f}, {0.3f, 0.29f, 0.28f}, kJacket, false);
        break;
    case 5:
        // This choice is a bare head. The slim build already has its full hair, so only the others
        // need the cap.
        if (!slim) f.Sphere(12, {0, 0, bob + 1.34f}, {0.42f, 0.43f, 0.19f}, hair);
        break;
    // Takes 0 and any unknown number, so a chef with an unexpected hat still wears the tall white
    // one.
    default:
        f.Cylinder(12, {0, 0, bob + 1.37f}, {0.4f, 0.4f, 0.15f}, kJacket);
        for (int k = 0; k < 3; ++k)
            f.Sphere(12, {k == 2 ? 0.12f : -0.06f, (k - 1) * 0.115f, bob + 1.49f}, {0.32f, 0.31f, 0.3f}, kJacket, false);
        break;
    }
}

// Turns a simulated chef into BuildFigure's flags. The pose follows the chef's hands, while the
// items drawn come from handItems, which has to be filled before the call.
void Renderer::DrawChef(Builder& b, const Chef& chef, const glm::vec3& colour, float actionHold, bool toolInHand, bool atCue) {
    // A negative entry is an empty hand.
    const bool holding = chef.hands[0] >= 0 || chef.hands[1] >= 0;
    const glm::vec2 p(chef.position.x, chef.position.y);
    // Passed through members that BuildFigure reads: 0 is slim, 1 broad and anything else plain.
    chefStyle = chef.build;
    chefStyleSet = true;
    // Speeds up to 0.2 count as standing, so a chef drifting to a stop does not step on the spot.
    BuildFigure(b, p, chef.facing, colour, chef.walkTime, glm::length(glm::vec2(chef.velocity.x, chef.velocity.y)) > 0.2f,
                true, holding || toolInHand, actionHold, chef.work != 0 || atCue || (toolInHand && actionHold > 0), false,
                chef.seat, chef.look[0], chef.look[2], chef.look[3], kChefHair, false);
    // Cleared so that a chef figure built later without a build of its own does not inherit this
    // one.
    chefStyleSet = false;

    // The ring goes to the overlay builder when there is one, otherwise in with the figure.
    Builder& ring = overlayBuilder ? *overlayBuilder : b;
    ring.RingArc(PartMatrix({p.x, p.y, 0.025f}, {0.85f, 0.85f, 1}), colour, 1, 24);

    const float h = chef.facing;
    const glm::vec2 fwd(std::cos(h), std::sin(h)), right(std::sin(h), -std::cos(h));
    // A single item is held in the middle; two are moved 0.2 to either side, the first to the
    // right.
    const float d = handItems[0] && handItems[1] ? 0.2f : 0.0f;
    for (int k = 0; k < 2; ++k) {
        if (!handItems[k] || !data) continue;
        const glm::vec2 at = p + 0.4f * fwd + (k == 0 ? d : -d) * right;
        // The height 0.84 is that of carrying hands, 0.61 plus 0.23, without the bob.
        DishMesh(b, *data, *handItems[k], {at.x, at.y, 0.84f}, h);
    }
}

// Adds a pack on the back in the guest's local frame, so it relies on the placement DrawGuest has
// set and on the bob of the body it hangs on. With box set it is a larger carrier with cream marks
// and a lid, otherwise a rucksack with a pocket.
void Renderer::BuildGuestPack(Builder& b, const glm::vec3& c, bool box, float bob) const {
    const glm::vec3 dark(0.15f, 0.22f, 0.21f);
    BoxAt(b, {-0.38f, 0, bob + 0.8f}, box ? glm::vec3(0.42f, 0.68f, 0.77f) : glm::vec3(0.42f, 0.49f, 0.5f), c * 0.76f);
    BoxAt(b, {-0.43f, 0, bob + 0.85f}, box ? glm::vec3(0.38f, 0.64f, 0.67f) : glm::vec3(0.38f, 0.46f, 0.42f), c);
    for (int side = -1; side <= 1; side += 2) BoxAt(b, {0.245f, 0.17f * side, bob + 0.83f}, {0.045f, 0.065f, 0.32f}, dark);
    if (!box) {
        BoxAt(b, {-0.645f, 0, bob + 0.72f}, {0.035f, 0.3f, 0.15f}, c * 0.7f);
        return;
    }
    // The carrier's back face is at -0.62, so marks centred at -0.63 stand just proud of it; those
    // on the sides do the same at 0.345 against 0.335.
    BoxAt(b, {-0.63f, 0, bob + 0.82f}, {0.022f, 0.075f, 0.28f}, kCream);
    BoxAt(b, {-0.63f, 0, bob + 0.92f}, {0.024f, 0.28f, 0.065f}, kCream);
    for (int side = -1; side <= 1; side += 2) {
        BoxAt(b, {-0.42f, 0.345f * side, bob + 0.82f}, {0.065f, 0.018f, 0.25f}, kCream);
        BoxAt(b, {-0.42f, 0.345f * side, bob + 0.91f}, {0.24f, 0.018f, 0.06f}, kCream);
    }
    BoxAt(b, {-0.39f, 0, bob + 1.19f}, {0.45f, 0.69f, 0.07f}, dark);
}

// Draws a guest either from the walk state or, when a pose is given, from the pose's place,
// heading, walking, cheering and seat. Waving still comes from the walk state in both cases. The
// body and its clothes are built at the origin facing +x, and the builder's placement carries them
// into the kitchen.
void Renderer::DrawGuest(Builder& b, const DataSet&, const Kitchen& kitchen, const Sim::WalkState& w, const CustomerDef& type,
                         int64_t tick, bool goal, const GuestPose* pose) {
    const Point path = pose ? Point{pose->position.x, pose->position.y} : GuestPathPoint(kitchen, w);
    const GuestLook look = GuestAppearance(GuestOf(w), type);
    // A served guest gives thanks until the tick it leaves on.
    const bool thanking = w.served && tick < w.leaveTick;
    const bool waving = thanking || (goal && w.state == 1);
    const bool walking = pose ? pose->walking : !(w.state == 1 || waving);
    const bool cheering = pose ? pose->cheering : goal && w.state == 1;
    // The slot shifts the phase so that guests do not march in step; variant 3 moves at 0.72 of
    // the pace.
    const float walkPhase = (static_cast<float>(w.slot) + time) * (look.variant == 3 ? 0.72f : 1.0f);
    // The same stride and bob as in BuildFigure, from the same phase and seed. Clothes added below
    // use them, so a change to one formula must be made in both or the clothes slide over the
    // body.
    const float s = walking ? std::sin(11 * walkPhase) : 0.0f;
    const float bob = walking ? 0.055f * std::fabs(s) : 0.014f * std::sin(2.5f * time + static_cast<float>(look.seed));
    const bool seatedAtTable = !pose && w.state == 1 && w.table >= 0;
    float facing;
    if (pose) {
        facing = pose->facing;
    } else if (seatedAtTable) {
        facing = -1.5707964f;
    } else if (w.state == 1 || thanking) {
        facing = (w.slot % 2 != 0) ? 0.0f : 1.5707964f;
    } else {
        // The heading is the direction between two points on the path, 0.01 of progress apart. In
        // state 2 the guest walks it backwards, so the step is negative.
        Sim::WalkState ahead = w;
        const float step = w.state == 2 ? -0.01f : 0.01f;
        ahead.progress = w.progress + step;
        Point q = GuestPathPoint(kitchen, ahead);
        float dx = q.x - path.x, dy = q.y - path.y;
        // Less than a millimetre apart gives no usable direction, as where the path stops. The
        // point behind is taken instead and the difference reversed, so the guest still faces the
        // way it was going.
        if (dx * dx + dy * dy < 0.001f * 0.001f) {
            ahead.progress = w.progress - step;
            q = GuestPathPoint(kitchen, ahead);
            dx = path.x - q.x, dy = path.y - q.y;
        }
        facing = std::atan2(dy, dx);
    }
    // built at the origin facing +x, every vertex placed as it is appended
    Builder::Placement place;
    // For a quarter turn c is 0 and s is 1. Width and height scale the whole guest, clothes
    // included.
    place.x = path.x, place.y = path.y, place.c = std::cos(facing), place.s = std::sin(facing);
    place.w = look.width, place.h = look.height;
    place.fold = (pose && pose->seated) || seatedAtTable;
    // Kept so that a placement set by the caller is back in force afterwards.
    const Builder::Placement* saved = b.place;
    b.place = &place;
    const glm::vec3 shirt(look.body.r, look.body.g, look.body.b), hair(look.hair.r, look.hair.g, look.hair.b);
    // Position and heading are zero because the placement applies them; giving them here too would
    // move and turn the guest twice. The look's style picks the skin tone, and the hat is not read
    // for guests.
    BuildFigure(b, {0, 0}, 0, shirt, walkPhase, walking, false, false, 0, false, waving, look.seed, 0, look.style, 0, hair,
                cheering);

    const glm::vec3 dark(0.15f, 0.22f, 0.21f);
    switch (look.variant) {
    case 0:
        for (int j = 0; j < 3; ++j) BoxAt(b, {0.235f, 0, bob + 0.61f + 0.1f * j}, {0.045f, 0.39f, 0.038f}, kCream * 0.92f);
        // Odd seeds get hair below the nose, others a ball of hair behind the head.
        if (look.seed % 2 == 1) SphereAt(b, {0.204f, 0, bob + 1.07f}, {0.08f, 0.22f, 0.065f}, hair, 12);
        else SphereAt(b, {-0.23f, 0, bob + 1.31f}, {0.22f, 0.22f, 0.23f}, hair, 12);
        break;
    case 1:
        BuildGuestPack(b, {0.31f, 0.32f, 0.51f}, false, bob);
        BoxAt(b, {0.25f, 0, bob + 0.77f}, {0.04f, 0.19f, 0.16f}, kCream * 0.88f);
        SphereAt(b, {-0.1f, 0, bob + 1.37f}, {0.43f, 0.44f, 0.2f}, hair, 12);
        break;
    case 2:
        BoxAt(b, {0.21f, 0, bob + 1.0f}, {0.08f, 0.37f, 0.08f}, kCream);
        BoxAt(b, {0.265f, 0, bob + 0.82f}, {0.025f, 0.065f, 0.25f}, {0.39f, 0.22f, 0.2f});
        for (int side = -1; side <= 1; side += 2) BoxAt(b, {0.27f, 0.18f * side, bob + 0.79f}, {0.018f, 0.022f, 0.26f}, kCream * 0.8f);
        // The bag moves by -0.18 times the stride, exactly like the right hand above it, so it
        // seems to be carried.
        BoxAt(b, {-0.18f * s, -0.36f, bob + 0.36f}, {0.39f, 0.14f, 0.32f}, {0.32f, 0.22f, 0.15f});
        BoxAt(b, {-0.18f * s, -0.36f, bob + 0.55f}, {0.18f, 0.08f, 0.1f}, dark);
        break;
    case 3:
        CylinderAt(b, {0, 0, bob + 0.43f}, {0.5f, 0.59f, 0.63f}, shirt, 12);
        BoxAt(b, {0.245f, 0, bob + 0.72f}, {0.023f, 0.036f, 0.41f}, kCream * 0.85f);
        SphereAt(b, {0.195f, 0, bob + 1.065f}, {0.11f, 0.27f, 0.09f}, hair, 12);
        CylinderAt(b, {-0.04f, 0, bob + 1.415f}, {0.4f, 0.41f, 0.12f}, kCream, 12);
        // The top of the stick rises with the bob, but its foot stays at 0.04 so that it rests on
        // the ground.
        b.Rod({0.14f, -0.38f, bob + 0.64f}, {0.22f, -0.38f, 0.04f}, 0.045f, {0.37f, 0.24f, 0.13f});
        break;
    case 4:
        BuildGuestPack(b, {1, 0.36f, 0.055f}, true, bob);
        // The helmet has the same orange as the carrier on the back.
        SphereAt(b, {-0.015f, 0, bob + 1.4f}, {0.55f, 0.55f, 0.3f}, {1, 0.36f, 0.055f}, 12);
        BoxAt(b, {0.26f, 0, bob + 1.29f}, {0.055f, 0.42f, 0.075f}, dark);
        for (int side = -1; side <= 1; side += 2)
            b.Rod({0.12f, 0.21f * side, bob + 1.3f}, {0.13f, 0.14f * side, bob + 1.04f}, 0.035f, dark);
        BoxAt(b, {0.246f, 0, bob + 0.71f}, {0.025f, 0.43f, 0.045f}, kCream);
        BoxAt(b, {0.245f, -0.1f, bob + 0.91f}, {0.027f, 0.12f, 0.09f}, kCream);
        break;
    case 5: {
        const glm::vec3 scarf(0.76f, 0.66f, 0.49f);
        // The long garment covers most of the legs, so the stride shows mainly at the feet.
        CylinderAt(b, {0, 0, bob + 0.43f}, {0.49f, 0.6f, 0.59f}, shirt * 0.83f, 12);
        SphereAt(b, {-0.13f, 0, bob + 1.23f}, {0.4f, 0.49f, 0.47f}, scarf, 12);
        SphereAt(b, {-0.025f, 0, bob + 1.385f}, {0.46f, 0.49f, 0.17f}, scarf, 12);
        BoxAt(b, {-0.2f, 0, bob + 1.0f}, {0.18f, 0.39f, 0.36f}, scarf);
        BoxAt(b, {-0.08f, -0.38f, bob + 0.55f}, {0.32f, 0.15f, 0.33f}, {0.36f, 0.24f, 0.18f});
        break;
    }
    // Unknown variants keep the plain figure.
    default:
        break;
    }

    // The placement is a local of this call, so the builder must not keep pointing at it; parts
    // appended later would also be moved to this guest.
    b.place = saved;
}

}  // namespace Tamsek
