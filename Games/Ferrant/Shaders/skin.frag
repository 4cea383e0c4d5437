#version 330 core
// Banded light: three flat levels, no gradients, so figures sit with the pixel art.
in vec2 vUv;
in vec3 vNormal;
uniform sampler2D albedoMap;
uniform int useTexture;
uniform vec3 tint;
uniform vec3 uLight;
uniform vec3 uBands;
uniform vec4 uMul;
uniform vec4 uFlash;
uniform vec3 uCloth;
uniform float uHot;
out vec4 fragColour;
void main() {
    vec4 base = useTexture != 0 ? texture(albedoMap, vUv) : vec4(tint, 1.0);
    float l = dot(normalize(vNormal), normalize(uLight));
    float band = l < 0.0 ? uBands.x : (l < 0.5 ? uBands.y : uBands.z);
    vec3 c = base.rgb * band * uMul.rgb;
    c = mix(c, uCloth, uHot * 0.0);
    c = mix(c, uFlash.rgb, uFlash.a);
    fragColour = vec4(c, base.a * uMul.a);
}
