// The staged scene drawn in place of the live kitchen: the scene's camera track, the actors as
// figures with their props, the credits' still backdrop and the tutorial's hand-over to play.
#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Session/Session.h"

namespace Tamsek {

namespace {

// Smoothstep: 0 and 1 map to themselves and the slope is zero at both, so a camera move starts and
// stops gently. For example 0.25 gives (3 - 0.5) * 0.0625 = 0.156. Values outside 0..1 are not
// clamped here, so callers clamp first.
float Smooth(float x) { return (3 - 2 * x) * x * x; }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

const glm::vec3 kKidColour{0.96f, 0.47f, 0.17f};
const glm::vec3 kSecondary{0.16f, 0.11f, 0.07f};
const glm::vec3 kCloth{0.92f, 0.89f, 0.71f};
const glm::vec3 kTray{0.42f, 0.27f, 0.16f};
const glm::vec3 kBall{0.94f, 0.9f, 0.73f};

// The design rectangle of a letterboxed 1600 x 900 screen in window pixels.
UI::Rect Letterboxed(const UI::Rect& frame, float x, float y, float w, float h) {
    // The smaller ratio keeps the whole design inside the frame, and the spare space is split
    // evenly. In a 1920 x 1200 frame the scale is 1.2 with 60 pixels above and below, so y = 120
    // lands at 60 + 144 = 204.
    const float s = std::min(frame.width / 1600.0f, frame.height / 900.0f);
    return {frame.x + (frame.width - 1600 * s) / 2 + x * s, frame.y + (frame.height - 900 * s) / 2 + y * s, w * s,
            h * s};
}

// Index of the last key whose time has been reached, or 0 before the second key and for an empty
// list. With keys at 0, 4 and 9, t = 4 gives 1 and t = 20 gives 2.
size_t KeyIndex(const std::vector<CinematicScene::Key>& keys, float t) {
    size_t i = 0;
    while (i + 1 < keys.size() && t >= keys[i + 1].time) ++i;
    return i;
}

void AddTray(Builder& b, const glm::vec3& at) { b.Box(PartMatrix(at, {0.62f, 0.43f, 0.035f}), kTray); }
void AddBall(Builder& b, const glm::vec3& at) { b.Sphere(PartMatrix(at, glm::vec3(0.29f)), kBall, 12); }

}  // namespace

void Session::AddTeaCup(Builder& b, const glm::vec3& q) {
    b.Cylinder(PartMatrix(q, {0.15f, 0.15f, 0.22f}), {0.88f, 0.8f, 0.59f}, 12);
    b.Cylinder(PartMatrix(q + glm::vec3(0, 0, 0.115f), {0.125f, 0.125f, 0.012f}), {0.27f, 0.12f, 0.055f}, 12);
}

// Works out one camera from the scene's keys, lets the credits or the tutorial's ending override
// it, then draws the stage with its own renderer. The viewport is both input and output: it is
// changed only by those two overrides, and otherwise the caller's rectangle is used as passed.
void Session::RenderStory(int width, int height, UI::Rect& viewport) {
    if (!story.stage || !story.renderer) return;
    const StudioPreview& st = *story.stage;
    const CinematicScene& scene = st.scene;
    const float t = story.time;
    const std::vector<CinematicScene::Key>& keys = scene.camera;
    if (keys.empty()) return;

    // On the last key n equals i and the blend stays 0, so the camera rests there after the track
    // ends. The division below needs neighbouring keys to have different times.
    const size_t i = KeyIndex(keys, t), n = std::min(i + 1, keys.size() - 1);
    const float e = i + 1 < keys.size() ? std::clamp((t - keys[i].time) / (keys[i + 1].time - keys[i].time), 0.0f, 1.0f)
                                        : 0.0f;
    const float g = Smooth(e);
    // Anchors are looked up for both keys and blended as finished floor points, so a move between
    // two different anchors is a straight line. The z value has no anchor part.
    const Point ai = CinematicScene::ResolveAnchor(st, keys[i].anchor), an = CinematicScene::ResolveAnchor(st, keys[n].anchor);
    glm::vec3 look((1 - g) * (ai.x + keys[i].x) + g * (an.x + keys[n].x), (1 - g) * (ai.y + keys[i].y) + g * (an.y + keys[n].y),
                   (1 - g) * keys[i].z + g * keys[n].z);
    float camHeight = Mix(keys[i].height, keys[n].height, g), tilt = Mix(keys[i].tilt, keys[n].tilt, g);
    float clockNow = t;
    const UI::Rect window{0, 0, float(width), float(height)};

    // The credits ignore the scripted camera and look at the patio from a fixed height and tilt.
    // While the Studio is open this is skipped, so the scene's own camera track stays visible
    // there.
    if (screen == Screen::Credits && !studioState.studioOpen) {
        if (compact) {
            viewport = story.roll.viewport.width > 0 ? story.roll.viewport
                                                 : UI::Rect{0.5f * width, 0.04f * height, 0.44f * width, 0.9f * height};
        } else {
            // An unset safe area has zero size and would collapse the picture, so the full window
            // stands in for it.
            const bool safe = safeRect.width > 0 && safeRect.height > 0;
            viewport = Letterboxed(safe ? safeRect : window, 728, 120, 800, 520);
        }
        const Point patio = CinematicScene::ResolveAnchor(st, "patio");
        look = {patio.x, patio.y, 0.4f};
        camHeight = 3.6f;
        tilt = 0.85f;
        // BuildStoryActors adds the same roll clock to its figure animation, so the renderer's
        // time and the figures stay in step.
        clockNow = t + story.roll.clock;
    } else if (screen == Screen::Story && story.record && st.data.shift.tutorial && !studioState.studioOpen && sim) {
        // The last three seconds blend into the play camera, so play starts from the same view.
        const float b = std::clamp((t - (scene.duration - 3)) / 3, 0.0f, 1.0f), E = Smooth(b);
        // This is the live game's kitchen, not the staged one, because the blend has to end on the
        // view that play will use.
        const Kitchen& k = sim->Layout();
        // Until the last three seconds E is 0 and each Mix returns the scene's own value. With a
        // duration of 25, t = 23.5 gives b = 0.5 and E = 0.5, halfway between the two cameras.
        look.x = Mix(look.x, (k.cameraX0 + k.cameraX1) / 2 - 0.6f, E);
        look.y = Mix(look.y, (k.cameraY0 + k.cameraY1) / 2 - 0.6f, E);
        look.z = Mix(look.z, 0, E);
        // The longer side of the camera area decides the height. An area of 10 x 8 gives 10 * 0.54
        // + 2.05 = 7.45 at zoom 1, and half that at zoom 2.
        const float playHeight =
            (std::max(k.cameraX1 - k.cameraX0, k.cameraY1 - k.cameraY0) * 0.54f + 2.05f) / settingValues.viewZoom;
        camHeight = Mix(camHeight, playHeight, E);
        tilt = Mix(tilt, settingValues.viewTilt, E);
        const UI::Rect play = Letterboxed(safeRect.width > 0 && safeRect.height > 0 ? safeRect : window, 8, 70, 1584, 810);
        // Starts as the full window and shrinks to the play rectangle on the same curve as the
        // camera, so picture and view arrive together.
        viewport = {Mix(0, play.x, E), Mix(0, play.y, E), Mix(float(width), play.width, E),
                    Mix(float(height), play.height, E)};
    }

    Renderer& r = *story.renderer;
    r.fixedCamera = true;
    r.fixedTarget = look;
    r.fixedSize = camHeight;
    r.eyeHeight = tilt;
    r.fixedEvening = scene.night;
    r.time = clockNow;
    // The story has a separate renderer, so the player's lighting and palette choices are copied
    // on each draw; otherwise a changed setting would show only in play.
    r.softLighting = renderer.softLighting;
    r.palette = renderer.palette;
    Renderer::Rect rect;
    rect.x = viewport.x;
    rect.y = viewport.y;
    // Rounded rather than cut off, so a scaled width of 959.9999 becomes 960 instead of losing a
    // pixel column.
    rect.width = int32_t(std::lround(viewport.width));
    rect.height = int32_t(std::lround(viewport.height));
    r.Render(st.data, st.sim->Layout(), *st.sim, width, height, 0, rect, [this](Builder& b) { BuildStoryActors(b); });
}

// Draws each actor's body, then what it holds, then what it has already put down. Everything is
// derived from the story time alone, with no memory between frames, so jumping to another time
// gives the right picture.
void Session::BuildStoryActors(Builder& b) {
    if (!story.stage || !story.renderer) return;
    const StudioPreview& st = *story.stage;
    Renderer& r = *story.renderer;
    const Kitchen& kitchen = st.sim->Layout();
    const float t = story.time;
    const float anim = t + (screen == Screen::Credits ? story.roll.clock : 0.0f);
    const Builder::Placement* before = b.place;

    // Actors and routes are matched by index, so the loop stops at the shorter list.
    for (size_t a = 0; a < st.scene.actors.size() && a < st.routes.size(); ++a) {
        const CinematicScene::Actor& actor = st.scene.actors[a];
        const CinematicScene::Pose p = CinematicScene::ActorAt(st, a, t);
        // Sitting and waving apply only to an actor standing still; one that is walking away from
        // a "sit" key is drawn upright.
        const bool seated = p.pose == "sit" && !p.moving, waving = p.pose == "wave" && !p.moving;
        const int32_t kind = st.routes[a].kind;
        const bool chef = actor.kind == "chef", kid = actor.kind == "kid";
        if (!chef && !kid) {
            // A kind that is not in the level's customer list is skipped entirely, held props
            // included, since there is no customer record to draw from.
            if (kind < 0 || size_t(kind) >= st.data.customers.size()) continue;
            Sim::WalkState w = st.data.shift.tutorial ? st.guestTemplate : Sim::WalkState{};
            w.kind = kind;
            w.state = 1;
            w.slot = int32_t(a);
            GuestPose pose;
            pose.position = {p.position.x, p.position.y};
            pose.facing = p.facing;
            pose.walking = p.moving;
            pose.seated = seated;
            pose.cheering = waving;
            r.DrawGuest(b, st.data, kitchen, w, st.data.customers[size_t(kind)], 0, false, &pose);
        } else {
            // The figure is built at the origin with no turn, and this placement supplies its
            // position, facing and size. The kid is the same figure at 0.7 scale.
            Builder::Placement place;
            place.x = p.position.x;
            place.y = p.position.y;
            place.c = std::cos(p.facing);
            place.s = std::sin(p.facing);
            place.w = place.h = kid ? 0.7f : 1.0f;
            place.fold = seated;
            b.place = &place;
            const Chef& look = st.chef;
            const uint8_t colour = look.look[1];
            // The high bit selects colour 0 whatever the rest holds; otherwise the low three bits
            // are the index. So 0x85 gives 0 and 0x0A gives 2.
            const glm::vec3 main = kid ? kKidColour : ChefColors[(colour & 0x80) ? 0 : (colour & 7)];
            if (chef) {
                r.chefStyle = look.build;
                r.chefStyleSet = true;
            }
            r.BuildFigure(b, {0, 0}, 0, main, anim, p.moving, chef, !p.prop.empty(), p.pose == "talk" ? 0.25f : 0.0f,
                          p.pose == "work", waving, 0, kid ? 0 : look.look[0], kid ? 2 : look.look[2],
                          kid ? 0 : look.look[3], kSecondary, false);
            // Cleared after each figure so that one chef's build does not carry over to the next
            // figure.
            r.chefStyleSet = false;
            // The placement is a local about to go out of scope, so the pointer must be put back.
            // The props below also use world positions and would be moved a second time if it
            // stayed.
            b.place = before;
        }

        // What it holds, in front of it at hand height.
        const glm::vec2 f(p.position.x + 0.4f * std::cos(p.facing), p.position.y + 0.4f * std::sin(p.facing));
        // Hand height: 0.87 for a standing adult, 0.72 seated, 0.6 for a standing kid and 0.45 for
        // a seated one.
        const float h = (kid ? 0.6f : 0.87f) - (seated ? 0.15f : 0.0f);
        if (p.prop == "tea") {
            AddTeaCup(b, {f, h});
        } else if (p.prop == "cloth") {
            b.Box(PartMatrix({f, h}, {0.25f, 0.2f, 0.025f}, p.facing), kCloth);
        } else if (p.prop == "tray") {
            AddTray(b, {f, h});
            AddTeaCup(b, {f.x + 0.17f, f.y, h + 0.12f});
            AddTeaCup(b, {f.x - 0.17f, f.y, h + 0.12f});
        } else if (p.prop == "ball") {
            AddBall(b, {f, h});
        }

        // What it set down stays where it was put.
        const std::vector<CinematicScene::Key>& keys = actor.keys;
        const size_t j = KeyIndex(keys, t);
        // Finds the first key, up to the current one, where the prop gives way to something else;
        // that key is where the actor had carried it. For tray, tray, none it returns the third
        // key once its time comes. While the actor holds the prop again it returns null, so the
        // prop is never drawn twice.
        auto setDown = [&](const char* prop) -> const CinematicScene::Key* {
            if (p.prop == prop) return nullptr;
            for (size_t k = 1; k <= j && k < keys.size(); ++k)
                if (keys[k - 1].prop == prop && keys[k].prop != prop) return &keys[k];
            return nullptr;
        };
        // Before the second key no change of prop can have happened yet.
        if (j == 0) continue;
        if (chef) {
            if (const CinematicScene::Key* k = setDown("tray")) {
                const Point at = CinematicScene::ResolveAnchor(st, k->anchor);
                AddTray(b, {at.x, at.y, 0.9f});
                // The cup keeps the 0.12 lift it has on a carried tray: 0.9 + 0.12 = 1.02.
                AddTeaCup(b, {at.x + 0.17f, at.y, 1.02f});
            }
        } else if (kid) {
            if (const CinematicScene::Key* k = setDown("tea")) {
                const Point at = CinematicScene::ResolveAnchor(st, k->anchor);
                AddTeaCup(b, {at.x + 0.35f, at.y + 0.25f, 0.99f});
            }
            if (const CinematicScene::Key* k = setDown("ball")) {
                const Point at = CinematicScene::ResolveAnchor(st, k->anchor);
                // Unlike the tray and the tea, which rest at the anchor itself, the ball adds the
                // key's own offset because it stays on the floor beside where the kid stood. Its
                // height of 0.15 is about half its 0.29 size.
                AddBall(b, {at.x + k->x + 0.25f, at.y + k->y, 0.15f});
            }
        }
    }
}

}  // namespace Tamsek
