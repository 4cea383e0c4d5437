#version 330 core
// Banded light: three flat levels, no gradients, so figures sit with the pixel art.
//   uMul    rgb multiplies, a is the figure's opacity
//   uFlash  rgb shown over the figure by a (a hit or pick-up flash)
//   uCloth  recolours the cloth texels (blue-dominant ones) when a > 0, keeping their shade
//   uHot    a glow of rgb added by a on the lit side
in vec2 vUv;
in vec3 vNormal;
uniform sampler2D albedoMap;
uniform int useTexture;
uniform vec3 tint;
uniform vec3 uLight;
uniform vec3 uBands;
uniform vec4 uMul;
uniform vec4 uFlash;
uniform vec4 uCloth;
uniform vec4 uHot;
out vec4 fragColour;
void main() {
    vec4 base = useTexture != 0 ? texture(albedoMap, vUv) * vec4(tint, 1.0) : vec4(tint, 1.0);
    if (base.a < 0.5) discard;
    vec3 n = normalize(vNormal);
    float l = dot(n, normalize(uLight));
    float band = l < -0.1 ? uBands.x : (l < 0.45 ? uBands.y : uBands.z);
    vec3 albedo = base.rgb;
    bool cloth = albedo.b > albedo.r + 0.1 && albedo.b > albedo.g + 0.1;
    if (cloth && uCloth.a > 0.0) {
        float shade = max(max(albedo.r, albedo.g), albedo.b);
        albedo = mix(albedo, uCloth.rgb * shade, clamp(uCloth.a, 0.0, 1.0));
    }
    vec3 c = albedo * band * uMul.rgb;
    c += uHot.rgb * clamp(uHot.a, 0.0, 1.0) * (l > 0.45 ? 0.5 : 0.2);
    c = mix(c, uFlash.rgb, clamp(uFlash.a, 0.0, 1.0));
    // The figures target is composed premultiplied.
    float a = clamp(uMul.a, 0.0, 1.0);
    fragColour = vec4(clamp(c, 0.0, 1.0) * a, a);
}
