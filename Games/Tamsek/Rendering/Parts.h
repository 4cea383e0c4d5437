#pragma once
// Shorthands for one primitive under translate(centre) x rotate(angle about +z) x scale(size).
#include "Games/Tamsek/Rendering/Mesh.h"

namespace Tamsek {

inline void BoxAt(Builder& b, const glm::vec3& c, const glm::vec3& size, const glm::vec3& color, float angle = 0) {
    b.Box(PartMatrix(c, size, angle), color);
}
inline void CylinderAt(Builder& b, const glm::vec3& c, const glm::vec3& size, const glm::vec3& color, int segments,
                       float angle = 0) {
    b.Cylinder(PartMatrix(c, size, angle), color, segments);
}
inline void SphereAt(Builder& b, const glm::vec3& c, const glm::vec3& size, const glm::vec3& color, int segments,
                     float angle = 0) {
    b.Sphere(PartMatrix(c, size, angle), color, segments);
}

}  // namespace Tamsek
