#version 330 core
in vec2 vUv;
in vec4 vColour;
in vec3 vWorld;
uniform sampler2D tex;
uniform vec3 uEye;
uniform vec4 uMul;
uniform vec3 uFog;
uniform vec2 uFogRange;
uniform float uGlass;
out vec4 fragColour;
void main() {
    vec4 c = texture(tex, vUv) * vColour * uMul;
    if (uGlass < 0.5 && c.a < 0.5) discard;
    float fog = clamp((distance(vWorld, uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.0001), 0.0, 1.0);
    fragColour = vec4(mix(c.rgb, uFog, fog), c.a);
}
