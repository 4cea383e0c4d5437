#version 330 core
// Texture x vertex colour x tint, fogged by distance from the eye. Solid meshes cut their
// see-through texels (so pixel-art cut-outs write no depth); glass keeps every texel's alpha.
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
    if (uGlass > 0.5 && c.a <= 0.0) discard;
    float span = max(uFogRange.y - uFogRange.x, 0.0001);
    float fog = clamp((distance(vWorld, uEye) - uFogRange.x) / span, 0.0, 1.0);
    // Fog in steps, like the figures' light bands.
    fog = floor(fog * 4.0 + 0.5) / 4.0;
    vec3 rgb = mix(c.rgb, uFog, fog);
    fragColour = uGlass > 0.5 ? vec4(rgb, c.a) : vec4(rgb, 1.0);
}
