#version 330 core
// Ambient occlusion from the scene depth: nearby samples in front of the pixel darken it.
in vec2 uv;
uniform sampler2D uDepth;
uniform vec2 uTexel;
uniform float uRadius;
uniform float uStrength;
out float occlusion;

void main() {
    float depth = texture(uDepth, uv).r;
    float sum = 0.0;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.785398;
        vec2 offset = vec2(cos(a), sin(a)) * uTexel * uRadius * (1.0 + float(i & 1));
        float d = texture(uDepth, uv + offset).r;
        sum += clamp((depth - d) * 400.0, 0.0, 1.0);
    }
    occlusion = 1.0 - uStrength * sum / 8.0;
}
