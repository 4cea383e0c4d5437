#version 330 core
// Sky above the horizon, sea below it: the upper half of the "sea" page is the sky by elevation
// (dark at the zenith, warm at the horizon), the lower half the water. The retro pass keeps 32
// levels a channel, which would cut the slow gradient into rings of flat bands; a dither of one
// such level mixes neighbouring levels in proportion instead.
uniform sampler2D page;
uniform float bearing;
in vec4 ray;
out vec4 colour;

const float kLevelStep = 1.0 / 31.0;

// Interleaved gradient noise: an even spread of thresholds in [0, 1) over neighbouring pixels.
float Threshold(vec2 p) {
    return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}

void main() {
    vec3 d = normalize(ray.xyz / ray.w);
    float u = (atan(d.x, d.y) + bearing) * 0.6366198;
    float h = clamp(d.z, -1.0, 1.0);
    float v = h >= 0.0 ? 0.5 + 0.49 * sqrt(h) : 0.5 - 0.49 * sqrt(-h);
    vec3 c = texture(page, vec2(u, v)).rgb;
    c = mix(c, vec3(0.96, 0.72, 0.55), exp(-abs(h) * 40.0) * 0.35);
    c += (Threshold(gl_FragCoord.xy) - 0.5) * kLevelStep;
    colour = vec4(c, 1.0);
}
