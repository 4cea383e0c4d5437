/*
 * Appends food and dish shapes to a Builder as coloured boxes, cylinders and spheres. DishMesh
 * picks a shape by container id and puts the contents in or on it; a dish without a container goes
 * to FoodMesh, which picks a small model by component id. Both take a base point at the bottom of
 * the item, with z up. DishMesh also reads time and boxToggles, so a recent boxing or unboxing
 * shows as a short movement.
 */
#include <algorithm>
#include <cmath>

#include "Games/Tamsek/Rendering/Parts.h"
#include "Games/Tamsek/Rendering/Renderer.h"

namespace Tamsek {

namespace {
glm::vec3 Tint(const Color& c) { return {c.r, c.g, c.b}; }

// One food part: the offset scales with the food but does not turn with its yaw.
struct FoodParts {
    // A reference, so a FoodParts must not outlive the Builder it was made with.
    Builder& b;
    glm::vec3 base;
    float scale, yaw;
    void Box(const glm::vec3& off, const glm::vec3& size, const glm::vec3& c) {
        BoxAt(b, base + scale * off, scale * size, c, yaw);
    }
    void Cylinder(const glm::vec3& off, const glm::vec3& size, const glm::vec3& c, int seg) {
        CylinderAt(b, base + scale * off, scale * size, c, seg, yaw);
    }
    void Sphere(const glm::vec3& off, const glm::vec3& size, const glm::vec3& c, int seg) {
        SphereAt(b, base + scale * off, scale * size, c, seg, yaw);
    }
};
}  // namespace

// A negative component is allowed and ends in the plain fallback shape; any other value must be a
// valid index into data.components, as it is not checked here.
void Renderer::FoodMesh(Builder& b, const DataSet& data, int32_t component, const glm::vec3& base, float scale, float yaw) {
    std::string id;
    glm::vec3 T(0.8f);
    if (component >= 0) {
        const ComponentDef& c = data.components[static_cast<size_t>(component)];
        id = c.id;
        T = Tint(c.tint);
    }
    FoodParts f{b, base, scale, yaw};
    auto tray = [&] {
        MaterialScope m(b, 0.62f, 0);
        f.Box({0, 0, 0.05f}, {0.46f, 0.34f, 0.08f}, palette.steel);
    };
    if (id == "tea") {
        f.Box({0, 0, 0.13f}, {0.4f, 0.32f, 0.26f}, {0.5f, 0.1f, 0.1f});
        f.Box({0, 0, 0.22f}, {0.42f, 0.34f, 0.06f}, {0.16f, 0.42f, 0.22f});
        // At 0.335 deep against the carton's 0.32, the label stands out 0.0075 on both faces and
        // does not share a plane with them.
        f.Box({0, 0, 0.13f}, {0.15f, 0.335f, 0.11f}, {0.93f, 0.88f, 0.7f});
    } else if (id == "pasta") {
        f.Box({0, 0, 0.13f}, {0.42f, 0.3f, 0.26f}, {0.72f, 0.16f, 0.1f});
        f.Box({0, 0, 0.15f}, {0.44f, 0.32f, 0.1f}, {0.9f, 0.72f, 0.38f});
    } else if (id == "sauce") {
        f.Box({0, 0, 0.1f}, {0.44f, 0.36f, 0.2f}, {0.6f, 0.44f, 0.24f});
        f.Box({0, 0, 0.19f}, {0.46f, 0.38f, 0.04f}, {0.55f, 0.38f, 0.2f});
        // The remainder gives the column and the whole-number division the row of a 2 by 2 grid: j
        // = 3 lands at (0.1, 0.08), j = 0 at (-0.1, -0.08).
        for (int j = 0; j < 4; ++j)
            f.Sphere({((j % 2) - 0.5f) * 0.2f, ((j / 2) - 0.5f) * 0.16f, 0.24f}, {0.15f, 0.15f, 0.13f}, {0.8f, 0.18f, 0.1f}, 8);
    } else if (id == "pickles") {
        {
            // The inner braces limit this material to the jar, so the contents and lid keep the
            // outer one.
            MaterialScope m(b, 0.8f, 0);
            f.Cylinder({0, 0, 0.15f}, {0.3f, 0.3f, 0.3f}, {0.86f, 0.92f, 0.88f}, 10);
        }
        f.Cylinder({0, 0, 0.11f}, {0.26f, 0.26f, 0.2f}, T, 10);
        f.Cylinder({0, 0, 0.31f}, {0.32f, 0.32f, 0.05f}, {0.72f, 0.55f, 0.2f}, 10);
        f.Sphere({0.07f, 0.04f, 0.25f}, {0.09f, 0.09f, 0.07f}, {0.9f, 0.45f, 0.55f}, 8);
    } else if (id == "falafel") {
        f.Cylinder({0, 0, 0.13f}, {0.34f, 0.34f, 0.26f}, {0.82f, 0.85f, 0.8f}, 10);
        // Centred on the rim at 0.26, so half of its 0.05 height shows above the tub.
        f.Cylinder({0, 0, 0.26f}, {0.3f, 0.3f, 0.05f}, T, 10);
    } else if (id == "kofta") {
        tray();
        // Three skewers at y = -0.12, 0 and 0.12. The bar is 0.52 long and the meat 0.36, so bare
        // metal shows at both ends.
        for (int i = -1; i <= 1; ++i) {
            {
                MaterialScope m(b, 0.62f, 0);
                f.Cylinder({0, 0.12f * i, 0.15f}, {0.52f, 0.03f, 0.03f}, {0.8f, 0.82f, 0.85f}, 6);
            }
            f.Cylinder({-0.02f, 0.12f * i, 0.16f}, {0.36f, 0.07f, 0.07f}, {0.42f, 0.24f, 0.15f}, 8);
        }
    } else if (id == "salad" || id == "molokhia") {
        const bool molokhia = id == "molokhia";
        f.Box({0, 0, 0.08f}, {0.42f, 0.36f, 0.16f}, {0.58f, 0.42f, 0.24f});
        for (int i = 0; i < 5; ++i) {
            // Molokhia uses the component tint throughout; salad uses it for i = 1 and 3 and a
            // fixed red for 0, 2 and 4.
            const glm::vec3 c = molokhia || (i % 2 == 1) ? T : glm::vec3(0.6f, 0.22f, 0.12f);
            // Three blobs in the first row and two in the second, with odd ones raised by 0.05 to
            // break up the surface.
            f.Sphere({((i % 3) - 1) * 0.14f, ((i / 3) - 0.5f) * 0.16f, 0.2f + 0.05f * (i % 2)}, {0.17f, 0.16f, 0.13f}, c, 8);
        }
        if (molokhia) f.Box({0, 0, 0.16f}, {0.1f, 0.38f, 0.05f}, {0.8f, 0.7f, 0.45f});
    } else if (id == "filling") {
        tray();
        for (int i = 0; i < 4; ++i)
            f.Sphere({((i % 2) - 0.5f) * 0.24f, ((i / 2) - 0.5f) * 0.18f, 0.13f}, {0.2f, 0.16f, 0.1f}, {0.55f, 0.22f, 0.16f}, 10);
    } else if (id == "dessert") {
        tray();
        f.Box({0, 0, 0.1f}, {0.4f, 0.28f, 0.04f}, {0.93f, 0.88f, 0.8f});
        f.Box({-0.04f, 0.02f, 0.12f}, {0.16f, 0.12f, 0.02f}, {0.75f, 0.55f, 0.3f});
    } else if (id == "onions") {
        f.Box({0, 0, 0.12f}, {0.34f, 0.34f, 0.24f}, {0.75f, 0.55f, 0.25f});
        for (int i = 0; i < 3; ++i)
            f.Sphere({(i - 1) * 0.11f, ((i % 2) - 0.5f) * 0.1f, 0.27f}, {0.13f, 0.13f, 0.11f}, {0.85f, 0.62f, 0.3f}, 8);
    } else {
        // Reached by ids without a model of their own and by component -1, whose tint is the 0.8
        // grey set at the top.
        f.Box({0, 0, 0.14f}, {0.34f, 0.34f, 0.28f}, T);
        f.Sphere({0, 0, 0.29f}, {0.22f, 0.22f, 0.07f}, T * 1.12f, 8);
    }
}

void Renderer::DishMesh(Builder& b, const DataSet& data, const Dish& dish, const glm::vec3& B, float Y) {
    if (dish.container < 0) {
        FoodMesh(b, data, dish.contents.empty() ? -1 : dish.contents[0].component, B, 1, Y);
        return;
    }
    const ContainerDef& c = data.containers[static_cast<size_t>(dish.container)];
    // Small containers are drawn no smaller than 0.9, so a scale of 0.5 gives 0.9. The bread
    // shapes below use fixed sizes instead.
    const float f = std::max(c.scale, 0.9f);
    float a = 0;
    bool n = true;
    if (auto it = boxToggles.find(dish.id); it != boxToggles.end()) {
        const float dt = time - it->second.time;
        if (dt >= 0 && dt < 0.22f) {
            // Falls from 1 to 0 over 0.22 seconds, fast at first: halfway, at 0.11, it is 0.25.
            a = (1 - dt / 0.22f) * (1 - dt / 0.22f);
            n = it->second.boxed;
        }
    }
    // Boxing shrinks the box from 1.35 to full size as it drops; unboxing shrinks it to nothing as
    // it rises by 0.3. With no running toggle this gives size 1 and no lift.
    const float k = n ? 1 + 0.35f * a : a;
    const float lift = n ? 0.25f * a : 0.3f * (1 - a);
    // After unboxing dish.boxed is already false, so a keeps the box drawn until its exit ends.
    const bool showBox = dish.boxed || a > 0;
    const glm::vec3 tint = Tint(c.tint);
    // A lambda so that contents[0] is read on demand, after the caller has checked that contents
    // is not empty.
    auto firstTint = [&] { return Tint(data.components[static_cast<size_t>(dish.contents[0].component)].tint); };

    if (c.id == "can") {
        MaterialScope m(b, 0.62f, 0);
        CylinderAt(b, B + glm::vec3(0, 0, 0.17f * f), {0.23f * f, 0.23f * f, 0.34f * f}, tint, 8, Y);
        return;
    }
    if (c.id == "cup") {
        {
            MaterialScope m(b, 0.8f, 0);
            CylinderAt(b, B + glm::vec3(0, 0, 0.15f * f), {0.26f * f, 0.26f * f, 0.3f * f}, tint, 8, Y);
        }
        if (!dish.contents.empty()) CylinderAt(b, B + glm::vec3(0, 0, 0.3f * f), {0.22f * f, 0.22f * f, 0.02f * f}, firstTint(), 8);
        return;
    }
    if (c.id == "roll" || c.id == "bread_loaf") {
        SphereAt(b, B + glm::vec3(0, 0, 0.1f), {0.52f, 0.32f, 0.2f}, {0.78f, 0.47f, 0.19f}, 12, Y);
        if (!dish.contents.empty()) SphereAt(b, B + glm::vec3(0, 0, 0.17f), {0.46f, 0.3f, 0.1f}, firstTint(), 10, Y);
        // The top half moves up by 0.08 to make room for the filling.
        SphereAt(b, B + glm::vec3(0, 0, dish.contents.empty() ? 0.15f : 0.23f), {0.54f, 0.33f, 0.18f}, {0.92f, 0.66f, 0.32f}, 12, Y);
        if (showBox) BoxAt(b, B + glm::vec3(0, 0, 0.2f + lift), {0.58f * k, 0.37f * k, 0.35f * k}, {0.95f, 0.94f, 0.90f}, Y);
        return;
    }
    const float r = 0.3f * f, h = 0.1f * f;
    {
        MaterialScope m(b, 0.3f, 0);
        CylinderAt(b, B + glm::vec3(0, 0, h / 2), {2 * r, 2 * r, h}, tint, 10, Y);
    }
    // Running top of the stack. With f = 1 the plate ends at 0.1, and a piece with count 3 is
    // 0.084 thick, so the next starts at 0.184.
    float z = h;
    for (const Dish::Piece& piece : dish.contents) {
        const float t = 0.028f * piece.count;
        CylinderAt(b, B + glm::vec3(0, 0, z + t / 2), {1.8f * r, 1.8f * r, t},
                   Tint(data.components[static_cast<size_t>(piece.component)].tint), 10, Y);
        z += t;
    }
    if (dish.mods != 0) CylinderAt(b, B + glm::vec3(0, 0, z + 0.015f), {1.5f * r, 1.5f * r, 0.03f}, {0.55f, 0.1f, 0.05f}, 8, Y);
    // The lid's underside rests at z + 0.02, below the top of the mods disc at z + 0.03, so the
    // disc does not show through the lid.
    if (showBox) BoxAt(b, B + glm::vec3(0, 0, z + 0.05f + lift), {2.2f * r * k, 2.2f * r * k, 0.06f * k}, {0.95f, 0.9f, 0.8f}, Y);
}

}  // namespace Tamsek
