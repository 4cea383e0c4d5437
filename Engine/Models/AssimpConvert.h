#pragma once
// Assimp values as glm values. Assimp's matrices are row-major, so they are transposed here;
// its quaternions are w, x, y, z and glm stores x, y, z, w.
#include <assimp/matrix4x4.h>
#include <assimp/quaternion.h>
#include <assimp/vector3.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Vorn::Models {

inline glm::mat4 ToGlm(const aiMatrix4x4& m) {
    return glm::mat4(m.a1, m.b1, m.c1, m.d1,   // first column
                     m.a2, m.b2, m.c2, m.d2,
                     m.a3, m.b3, m.c3, m.d3,
                     m.a4, m.b4, m.c4, m.d4);  // translation column
}

inline glm::vec3 ToGlm(const aiVector3D& v) { return {v.x, v.y, v.z}; }

inline glm::quat ToGlm(const aiQuaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }

}  // namespace Vorn::Models
