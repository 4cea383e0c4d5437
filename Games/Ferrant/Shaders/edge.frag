#version 330 core
// Ink over the scene's depth: where the linear depth steps by more than uK of its distance
// within uPx pixels, a premultiplied line of uInk, fading out from uFade.x to uFade.y.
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
    float raw = texture(tex, vUv).r;
    float centre = Linear(raw);
    vec2 off = uTexel * max(uPx, 1.0);
    // Only the nearer side of a step is inked, so lines sit on the silhouettes.
    float far = 0.0;
    far = max(far, Linear(texture(tex, vUv + vec2(off.x, 0.0)).r) - centre);
    far = max(far, Linear(texture(tex, vUv - vec2(off.x, 0.0)).r) - centre);
    far = max(far, Linear(texture(tex, vUv + vec2(0.0, off.y)).r) - centre);
    far = max(far, Linear(texture(tex, vUv - vec2(0.0, off.y)).r) - centre);
    if (raw >= 1.0) far = 0.0;
    float fade = 1.0 - clamp((centre - uFade.x) / max(uFade.y - uFade.x, 0.0001), 0.0, 1.0);
    float a = step(uK * centre, far) * clamp(uA, 0.0, 1.0) * fade * vColour.a;
    fragColour = vec4(uInk * a, a);
}
