#version 330 core
// Sky above the horizon, sea below it: the upper half of the "sea" page is the sky band (dark at
// the zenith, warm at the horizon), the lower half the water.
uniform sampler2D page;
uniform float bearing;
in vec4 ray;
out vec4 colour;

void main() {
    vec3 d = normalize(ray.xyz / ray.w);
    float u = (atan(d.x, d.y) + bearing) * 0.6366198;
    float h = clamp(d.z, -1.0, 1.0);
    float v = h >= 0.0 ? 0.5 + 0.49 * sqrt(h) : 0.5 - 0.49 * sqrt(-h);
    vec3 c = texture(page, vec2(u, v)).rgb;
    c = mix(c, vec3(0.96, 0.72, 0.55), exp(-abs(h) * 40.0) * 0.35);
    colour = vec4(c, 1.0);
}
