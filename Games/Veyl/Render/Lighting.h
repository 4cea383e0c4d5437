#pragma once
// Pure pieces of the lighting and the render passes: frustum planes, shadow sizes, light
// factors, picture fitting and the camera's distances.
#include <glm/glm.hpp>

#include <array>
#include <string>

namespace Veyl {

// Left, right, bottom, top, near, far; p is inside a plane when dot(abc, p) + d >= 0.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& viewProj);
// A sphere is outside when it lies beyond any plane by more than factor * radius.
bool SphereOutside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius, float factor);

// Shadow-map texels for a quality 1..3 (0 for off).
int ShadowMapSizeFor(int quality);

// Brightness of light i: flicker, the dusk lamp and the ringing phone.
float LightFactor(float flicker, const std::string& tag, int index, double clock, float dusk, float ringLevel);

struct FitRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// A picture of aspect a inside w x h, centred; the tolerances are above and below a.
FitRect FitPicture(int w, int h, float a, float above, float below);
inline FitRect FitPicture(int w, int h, float a) { return FitPicture(w, h, a, a + 0.002f, a - 0.002f); }
inline FitRect Fit43(int w, int h) { return FitPicture(w, h, 4.0f / 3.0f, 1.3353333f, 1.3313334f); }

// translate(p) * Rz * Ry * Rx of degrees.
glm::mat4 EulerModelMatrix(const glm::vec3& position, const glm::vec3& degrees);

float Smoothstep01(float x);

}  // namespace Veyl
