// The editor's state, fly camera, picking and line guides.
#include "Games/Veyl/Editor/WorldEditor.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Input.h"
#include "Engine/Platform/Process.h"
#include "Games/Veyl/World/WorldMap.h"

namespace Veyl {

namespace {

// Turns mouse and key input into camera motion, a selection and small edits of the scene, then
// builds guide lines that show the result. Update samples the window into an EditorPointer, and
// UpdateWith acts on it in the order fly, pick, nudge. The selection is a kind plus an index into
// the matching scene vector, so SelectionValid has to pass before that index is used. PickAt reads
// view, projection, viewport and framebufferSize without setting them, so they must describe the
// frame being clicked. Picking and drawing share the same prop box helpers.
glm::vec3 G(const Vec3& v) { return {v.x, v.y, v.z}; }

// The slab test from 0.05 (nearer hits do not count) up to the best distance so far; the
// earlier box keeps a tie.
struct PickRay {
    glm::vec3 origin, dir;
    float best = 1.0e9f;
    int kind = 0, index = -1;

    // Each axis narrows the span [tmin, tmax] in which the ray is inside the box; an empty span is
    // a miss. With origin z 6, direction (0, 0, -1) and a box of half size 0.5 at zero, z gives
    // 6.5 and 5.5, swapped to 5.5 and 6.5, so best becomes 5.5. That is a distance only because
    // dir has unit length.
    void Test(const glm::vec3& centre, const glm::vec3& half, int boxKind, int boxIndex) {
        const glm::vec3 lo = centre - half, hi = centre + half;
        float tmin = 0.05f, tmax = best;
        for (int axis = 0; axis < 3; ++axis) {
            // A ray parallel to this pair of faces would divide by almost zero. It never crosses
            // them, so it can hit only if it starts between them.
            if (std::fabs(dir[axis]) < 0.000001f) {
                if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return;
                continue;
            }
            float t1 = (lo[axis] - origin[axis]) / dir[axis], t2 = (hi[axis] - origin[axis]) / dir[axis];
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return;
        }
        // A ray that starts inside a box keeps tmin at 0.05, so that box beats whatever lies in
        // front of it.
        if (tmin < best) {
            best = tmin;
            kind = boxKind;
            index = boxIndex;
        }
    }
};

}  // namespace

glm::vec3 PropHalfExtents(const PropDef& prop) {
    const Vec3& c = prop.collider;
    // The collider holds full sizes, hence the halving. One component above 0.01 is enough for all
    // three to be used.
    if (c.x > 0.01f || c.y > 0.01f || c.z > 0.01f) return G(c) * 0.5f;
    const bool model = !prop.model.empty();
    // Without a collider the box follows the scale, with a floor that keeps flat props clickable:
    // a model scaled (1, 0.2, 1) gets (0.65, 0.28, 0.65). The absolute value below covers
    // mirrored, negative scales.
    const float m = model ? 0.65f : 0.5f, floor = model ? 0.28f : 0.15f;
    return {std::max(floor, std::fabs(prop.scale.x) * m), std::max(floor, std::fabs(prop.scale.y) * m),
            std::max(floor, std::fabs(prop.scale.z) * m)};
}

glm::vec3 PropBoxCentre(const PropDef& prop) {
    glm::vec3 c = G(prop.pos);
    // Lifting by the half height puts the bottom of the box at the model's position: at y 2 with
    // half height 0.65, the centre is 2.65.
    if (!prop.model.empty()) c.y += PropHalfExtents(prop).y;
    return c;
}

void WorldEditor::Init(const Vorn::Games::GameSpec& spec) {
    lineBatch.Init();
    ScanModels(spec);
}

void WorldEditor::ScanModels(const Vorn::Games::GameSpec& spec) {
    // Cleared before the folder check, so a missing folder leaves an empty list and not the
    // previous names.
    modelFiles.clear();
    const std::filesystem::path folder = Vorn::Package::AssetPath(spec.dir / "Models");
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    // The error_code overloads report failure without throwing; a failed step ends the scan and
    // keeps the names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec so that one unreadable entry is skipped without ending the loop.
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->path().extension().string() != ".gltf") continue;
        modelFiles.push_back(it->path().stem().string());
    }
    std::sort(modelFiles.begin(), modelFiles.end());
}

// Yaw 0 and pitch 0 give (0, 0, -1); yaw of a quarter turn gives (-1, 0, 0), so growing yaw turns
// left and positive pitch looks up.
glm::vec3 WorldEditor::Forward() const {
    return glm::normalize(
        glm::vec3(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)));
}

void WorldEditor::SetStatus(const std::string& text) {
    status = text;
    statusTimer = 4.5f;
}

void WorldEditor::ClearSelection() {
    selectionKind = 0;
    selectionIndex = -1;
}

// An index can outlive its entry when the scene's vectors shrink, so both kind and range are
// checked against the scene as it is now.
bool WorldEditor::SelectionValid(const SceneData& scene) const {
    if (selectionIndex < 0) return false;
    const size_t i = static_cast<size_t>(selectionIndex);
    switch (selectionKind) {
        case 1: return i < scene.props.size();
        case 2: return i < scene.npcs.size();
        case 3: return i < scene.triggers.size();
        case 4: return i < scene.lights.size();
        default: return false;
    }
}

void WorldEditor::Update(float dt, GLFWwindow* window, SceneData& scene) {
    // This path returns before UpdateWith, which does its own countdown, so the timer drops once
    // per call either way.
    if (!open || !window) {
        statusTimer = std::max(0.0f, statusTimer - dt);
        return;
    }
    EditorPointer p;
    glfwGetCursorPos(window, &p.x, &p.y);
    p.right = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS;
    p.left = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    glfwGetWindowSize(window, &p.windowWidth, &p.windowHeight);
    // ImGui::GetIO needs a live context; without one both flags stay false and the editor takes
    // all input.
    if (ImGui::GetCurrentContext()) {
        p.uiWantsMouse = ImGui::GetIO().WantCaptureMouse;
        p.uiWantsKeyboard = ImGui::GetIO().WantCaptureKeyboard;
    }
    UpdateWith(dt, p, scene);
}

void WorldEditor::UpdateWith(float dt, const EditorPointer& p, SceneData& scene) {
    statusTimer = std::max(0.0f, statusTimer - dt);
    if (!open) return;
    Vorn::Input::InputState& in = Vorn::Input::State();
    // Fly: right button held over the scene.
    if (p.right && !p.uiWantsMouse) {
        // The frame of the press turns nothing, so cursor motion from before the button went down
        // is ignored. After that, 100 units to the right change yaw by -0.42.
        if (rightDown) {
            yaw -= static_cast<float>(p.x - lastCursor[0]) * 0.0042f;
            pitch -= static_cast<float>(p.y - lastCursor[1]) * 0.0042f;
            // Stays short of straight up or down (about 1.571), where Forward has no horizontal
            // part and normalizing R below would yield NaN and spoil flyPos.
            pitch = std::clamp(pitch, -1.42f, 1.42f);
        }
        const float s = (in.keyDown[GLFW_KEY_LEFT_SHIFT] ? 14.0f : 5.5f) * dt;
        const glm::vec3 F = Forward();
        const glm::vec3 R = glm::normalize(glm::vec3(-F.z, 0.0f, F.x));
        if (in.keyDown[GLFW_KEY_W]) flyPos += F * s;
        if (in.keyDown[GLFW_KEY_S]) flyPos -= F * s;
        if (in.keyDown[GLFW_KEY_D]) flyPos += R * s;
        if (in.keyDown[GLFW_KEY_A]) flyPos -= R * s;
        if (in.keyDown[GLFW_KEY_E]) flyPos.y += s;
        if (in.keyDown[GLFW_KEY_Q]) flyPos.y -= s;
    }
    // Pick on the press of the left button.
    if (p.left && !leftDown && !p.uiWantsMouse) PickAt(p.x, p.y, p.windowWidth, p.windowHeight, scene);
    lastCursor[0] = p.x;
    lastCursor[1] = p.y;
    leftDown = p.left;
    rightDown = p.right;

    // Nudges of the selection; the presses are taken so the game does not see them.
    if (p.uiWantsKeyboard || selectionKind == 0 || selectionIndex < 0) return;
    const bool shift = in.keyDown[GLFW_KEY_LEFT_SHIFT];
    const float step = shift ? 0.02f : 0.15f, turn = shift ? 1.0f : 5.0f;
    // Reads and clears the press in one go. The keys are consumed even if the selection then
    // proves out of range.
    auto take = [&](int key) {
        const bool pressed = in.keyPressed[key];
        in.keyPressed[key] = false;
        return pressed;
    };
    // Offsets run along world axes whatever way the camera faces, and opposite keys cancel.
    float dx = 0, dy = 0, dz = 0, dyaw = 0;
    if (take(GLFW_KEY_LEFT)) dx -= step;
    if (take(GLFW_KEY_RIGHT)) dx += step;
    if (take(GLFW_KEY_UP)) dz -= step;
    if (take(GLFW_KEY_DOWN)) dz += step;
    if (take(GLFW_KEY_PAGE_UP)) dy += step;
    if (take(GLFW_KEY_PAGE_DOWN)) dy -= step;
    if (take(GLFW_KEY_LEFT_BRACKET)) dyaw -= turn;
    if (take(GLFW_KEY_RIGHT_BRACKET)) dyaw += turn;
    if (!SelectionValid(scene)) return;
    const size_t i = static_cast<size_t>(selectionIndex);
    auto move = [&](Vec3& v) {
        v.x += dx;
        v.y += dy;
        v.z += dz;
    };
    switch (selectionKind) {
        case 1:
            move(scene.props[i].pos);
            scene.props[i].rot.y += dyaw;
            break;
        case 2:
            move(scene.npcs[i].pos);
            scene.npcs[i].yaw += dyaw;
            break;
        case 3: move(scene.triggers[i].pos); break;
        case 4: move(scene.lights[i].pos); break;
        default: break;
    }
}

// Picks at once, without the press and interface checks that UpdateWith makes.
void WorldEditor::PickUnderCursor(GLFWwindow* window, const SceneData& scene) {
    if (!window) return;
    double cx = 0, cy = 0;
    int w = 1, h = 1;
    glfwGetCursorPos(window, &cx, &cy);
    glfwGetWindowSize(window, &w, &h);
    PickAt(cx, cy, w, h, scene);
}

void WorldEditor::PickAt(double cx, double cy, int w, int h, const SceneData& scene) {
    if (viewport.width <= 0 || viewport.height <= 0) return;
    // Guards the divisions below against a window of zero size.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const double fbw = framebufferSize.width, fbh = framebufferSize.height;
    // Converts window units with y down to framebuffer pixels with y up. With a window 480 high
    // and a framebuffer 960 high, cy 120 becomes 960 - 240 = 720.
    const double px = fbw / w * cx, py = fbh - fbh / h * cy;
    // A click outside the viewport keeps the selection, whereas one inside that hits nothing
    // clears it.
    if (px < viewport.x || px > viewport.x + viewport.width || py < viewport.y || py > viewport.y + viewport.height)
        return;
    const float nx = static_cast<float>((px - viewport.x) / viewport.width * 2 - 1);
    const float ny = static_cast<float>((py - viewport.y) / viewport.height * 2 - 1);
    const glm::mat4 M = glm::inverse(projection * view);
    // Unprojects the cursor at clip depths -1 and 1; the divide by w turns the results into world
    // points, and the ray runs from near to far.
    glm::vec4 nearPoint = M * glm::vec4(nx, ny, -1, 1), farPoint = M * glm::vec4(nx, ny, 1, 1);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    PickRay ray{glm::vec3(nearPoint), glm::normalize(glm::vec3(farPoint - nearPoint))};
    for (size_t i = 0; i < scene.props.size(); ++i) {
        const PropDef& prop = scene.props[i];
        // These two shapes are skipped so that clicks reach what lies behind them.
        if (prop.shape == "shadow" || prop.shape == "halo") continue;
        ray.Test(PropBoxCentre(prop), PropHalfExtents(prop), 1, static_cast<int>(i));
    }
    // The position is at the feet: the box spans from there to 1.76 above.
    for (size_t i = 0; i < scene.npcs.size(); ++i)
        ray.Test(G(scene.npcs[i].pos) + glm::vec3(0, 0.88f, 0), {0.38f, 0.88f, 0.38f}, 2, static_cast<int>(i));
    // Hidden triggers and lights cannot be picked.
    if (showTriggers)
        for (size_t i = 0; i < scene.triggers.size(); ++i)
            ray.Test(G(scene.triggers[i].pos) + glm::vec3(0, 0.9f, 0), {0.55f, 0.9f, 0.55f}, 3, static_cast<int>(i));
    if (showLights)
        for (size_t i = 0; i < scene.lights.size(); ++i)
            ray.Test(G(scene.lights[i].pos), {0.28f, 0.28f, 0.28f}, 4, static_cast<int>(i));
    selectionKind = ray.kind;
    selectionIndex = ray.index;
    // Kinds 1 to 4 map to tabs 0 to 3; a miss leaves the tab alone.
    if (ray.kind != 0) outlinerTab = ray.kind - 1;
}

void WorldEditor::BuildGizmos(const SceneData& scene, const WorldMap* map) {
    lineBatch.Clear();
    if (showMapWalls && map && map->loaded)
        for (const WallBox& box : map->wallBoxes)
            AddBox((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f, 0.0f,
                   box.layer2020 ? glm::vec4(1.0f, 0.35f, 0.85f, 0.75f) : glm::vec4(0.85f, 0.55f, 0.2f, 0.45f));
    if (showColliders)
        for (const PropDef& prop : scene.props)
            if (prop.solid)
                AddBox(PropBoxCentre(prop), PropHalfExtents(prop), prop.rot.y, {0.96f, 0.82f, 0.18f, 0.65f});
    // Checked once here, so a stale index highlights nothing and the function stops before
    // indexing with it.
    const bool valid = SelectionValid(scene);
    auto selected = [&](int kind, size_t i) { return valid && selectionKind == kind && selectionIndex == int(i); };
    const glm::vec4 picked{0.2f, 1.0f, 0.95f, 1.0f};
    if (showTriggers)
        for (size_t i = 0; i < scene.triggers.size(); ++i) {
            const TriggerDef& t = scene.triggers[i];
            const glm::vec4 colour = selected(3, i) ? picked : glm::vec4(0.2f, 0.95f, 0.38f, 0.9f);
            const float r = t.radius, y = t.pos.y + 0.05f;
            // The radius is drawn as 24 chords of 15 degrees each, 0.05 above the trigger's
            // position.
            for (int j = 0; j < 24; ++j) {
                const float a0 = j * 6.2831853f / 24, a1 = (j + 1) * 6.2831853f / 24;
                AddLine({t.pos.x + r * std::cos(a0), y, t.pos.z + r * std::sin(a0)},
                        {t.pos.x + r * std::cos(a1), y, t.pos.z + r * std::sin(a1)}, colour);
            }
            AddBox(G(t.pos) + glm::vec3(0, 1, 0), {0.35f, 1.0f, 0.35f}, 0.0f, colour);
        }
    if (showLights)
        for (size_t i = 0; i < scene.lights.size(); ++i)
            AddBox(G(scene.lights[i].pos), {0.18f, 0.18f, 0.18f}, 45.0f,
                   selected(4, i) ? picked : glm::vec4(1.0f, 0.78f, 0.25f, 0.85f));
    if (!valid) return;
    const size_t i = static_cast<size_t>(selectionIndex);
    const glm::vec4 sel{0.15f, 0.95f, 1.0f, 1.0f};
    switch (selectionKind) {
        case 1: {
            const PropDef& prop = scene.props[i];
            // Grown by 0.03 on each side so it does not coincide with the collider box drawn from
            // the same helpers.
            AddBox(PropBoxCentre(prop), PropHalfExtents(prop) + glm::vec3(0.03f), prop.rot.y, sel);
            AddAxes(G(prop.pos), 1.15f);
            break;
        }
        case 2: {
            const NpcDef& npc = scene.npcs[i];
            AddBox(G(npc.pos) + glm::vec3(0, 0.9f, 0), {0.4f, 0.9f, 0.4f}, npc.yaw, sel);
            AddAxes(G(npc.pos), 1.15f);
            break;
        }
        // Triggers and lights get just axes here, as their own guides already change colour when
        // selected; the axes appear even with those guides hidden.
        case 3: AddAxes(G(scene.triggers[i].pos), 1.15f); break;
        case 4: AddAxes(G(scene.lights[i].pos), 0.95f); break;
        default: break;
    }
}

void WorldEditor::DrawGizmos(const glm::mat4& viewProj, const SceneData& scene, const WorldMap* map) {
    if (!open) return;
    BuildGizmos(scene, map);
    lineBatch.Draw(viewProj);
}

}  // namespace Veyl
