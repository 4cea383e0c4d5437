#version 330 core
// Outline pass over the scene's depth: ink where the linear depth jumps.
in vec2 vUv;
in vec4 vColour;
uniform sampler2D tex;
uniform vec2 uTexel;
uniform float uPx;
uniform vec3 uInk;
uniform float uA;
uniform vec2 uNearFar;
uniform vec2 uFade;
uniform float uK;
out vec4 fragColour;
float Linear(float z) {
    float n = uNearFar.x, f = uNearFar.y;
    return n * f / (f - z * (f - n));
}
void main() {
    float centre = Linear(texture(tex, vUv).r);
    float jump = 0.0;
    vec2 off = uTexel * max(uPx, 1.0);
    jump = max(jump, abs(Linear(texture(tex, vUv + vec2(off.x, 0.0)).r) - centre));
    jump = max(jump, abs(Linear(texture(tex, vUv - vec2(off.x, 0.0)).r) - centre));
    jump = max(jump, abs(Linear(texture(tex, vUv + vec2(0.0, off.y)).r) - centre));
    jump = max(jump, abs(Linear(texture(tex, vUv - vec2(0.0, off.y)).r) - centre));
    float fade = 1.0 - clamp((centre - uFade.x) / max(uFade.y - uFade.x, 0.0001), 0.0, 1.0);
    float a = step(uK * centre, jump) * uA * fade;
    fragColour = vec4(uInk * a, a) * vColour.a;
}
