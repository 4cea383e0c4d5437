#version 330 core
// Ambient occlusion from the scene depth at half size: samples on a spiral around the pixel that
// lie in front of it (in linear depth, within a range) darken it.
in vec2 uv;
uniform sampler2D uDepth;
uniform vec2 uInternalSize;
uniform float uNear;
uniform float uFar;
uniform float uAoStrength;
uniform int uAoSamples;
out float occlusion;

float Linear(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * uNear * uFar / (uFar + uNear - z * (uFar - uNear));
}

void main() {
    float raw = texture(uDepth, uv).r;
    if (raw >= 1.0) { occlusion = 1.0; return; }
    float depth = Linear(raw);
    vec2 texel = 1.0 / max(uInternalSize, vec2(1.0));
    float radius = clamp(28.0 / depth, 2.0, 24.0);
    float sum = 0.0;
    int n = max(uAoSamples, 1);
    float spin = fract(sin(dot(floor(uv * uInternalSize), vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
    for (int i = 0; i < n; ++i) {
        float f = (float(i) + 0.5) / float(n);
        float a = spin + float(i) * 2.3999632;
        vec2 offset = vec2(cos(a), sin(a)) * texel * radius * (0.3 + 0.7 * f);
        float d = Linear(texture(uDepth, uv + offset).r);
        float diff = depth - d;
        sum += clamp(diff / 0.35, 0.0, 1.0) * (1.0 - smoothstep(0.6, 1.6, diff));
    }
    occlusion = clamp(1.0 - uAoStrength * sum / float(n), 0.0, 1.0);
}
