// Frustum planes, shadow sizes, light factors and picture fitting.
#include "Games/Veyl/Render/Lighting.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace Veyl {

std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
    // glm stores columns, so m[column][i] collects row i.
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is in view when each clip coordinate lies between -w and w; x >= -w is the same as
    // dot(r3 + r0, p) >= 0, and the other five follow alike.
    std::array<glm::vec4, 6> p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& plane : p) {
        const float len = glm::length(glm::vec3(plane));
        // A unit normal makes dot + w a distance, which SphereOutside compares with the radius; a
        // near-zero normal is left alone, not divided by.
        if (len > 1e-6f) plane /= len;
    }
    return p;
}

bool SphereOutside(const std::array<glm::vec4, 6>& planes, const glm::vec3& c, float r, float factor) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -factor * r) return true;
    return false;
}

int ShadowMapSizeFor(int quality) {
    if (quality <= 0) return 0;
    if (quality == 1) return 512;
    if (quality == 2) return 1024;
    return 2048;
}

float LightFactor(float flicker, const std::string& tag, int index, double clock, float dusk, float ringLevel) {
    float k = 1.0f;
    // The index shifts the phase so that lights do not pulse together.
    if (flicker > 0) k = 1.0f + flicker * static_cast<float>(std::sin(54.0 * clock + 2.1 * index));
    // At dusk 0 the lamp keeps 0.05, and from about 0.9 it stays at 1.25.
    if (tag == "dusk_lamp") k *= std::clamp(1.4f * dusk, 0.05f, 1.25f);
    if (tag == "phone") k *= ringLevel;
    return k;
}

FitRect FitPicture(int w, int h, float a, float above, float below) {
    FitRect r{0, 0, w, h};
    // An empty area is returned as it is, before the division by h.
    if (w < 1 || h < 1) return r;
    const float ratio = float(w) / float(h);
    if (ratio > above) {
        r.width = std::max(int(std::lround(a * float(h))), 1);
        r.x = (w - r.width) / 2;
    } else if (ratio < below) {
        r.height = std::max(int(std::lround(float(w) / a)), 1);
        r.y = (h - r.height) / 2;
    }
    return r;
}

glm::mat4 EulerModelMatrix(const glm::vec3& p, const glm::vec3& d) {
    const float k = 3.14159265358979f / 180.0f;
    // The last factor acts first: a point turns about x, then y, then z, and is moved to p at the
    // end.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
    m = glm::rotate(m, d.z * k, glm::vec3(0, 0, 1));
    m = glm::rotate(m, d.y * k, glm::vec3(0, 1, 0));
    m = glm::rotate(m, d.x * k, glm::vec3(1, 0, 0));
    return m;
}

float Smoothstep01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

}  // namespace Veyl
