#version 330 core
// A first working world material: texture x colour, sun and ambient, fog, alpha and unlit modes.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
uniform sampler2D uTexture;
uniform vec3 uColor;
uniform vec3 uEmissive;
uniform float uAlpha;
uniform float uAlphaCutoff;
uniform float uUnlit;        // 0 lit, 1 unlit, 2 sky, 3 soundstage sky
uniform float uStaticMode;
uniform int uReceiveShadow;
uniform int uVoidEnable;
uniform int uWet;
uniform float uAoBottom;
uniform float uAoTop;
uniform float uSpec;
uniform float uShininess;
uniform float uBump;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uEye;
out vec4 fragColor;

void main() {
    vec4 tex = texture(uTexture, vUv);
    if (uAlphaCutoff > 0.0 && tex.a < uAlphaCutoff) discard;
    vec3 base = tex.rgb * uColor;
    vec3 colour;
    if (uUnlit > 0.5) {
        colour = base;
    } else {
        vec3 n = normalize(vNormal);
        float hemi = n.y * 0.5 + 0.5;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, hemi) * mix(uAoBottom, uAoTop, hemi);
        float sun = max(dot(n, normalize(uSunDir)), 0.0);
        vec3 view = normalize(uEye - vWorld);
        float spec = uSpec * pow(max(dot(reflect(-normalize(uSunDir), n), view), 0.0), uShininess);
        colour = base * (ambient + uSunColor * sun) + uSunColor * spec * (uWet == 1 ? 1.5 : 1.0);
    }
    colour += uEmissive;
    float fogT = clamp((distance(uEye, vWorld) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    if (uUnlit < 1.5) colour = mix(colour, uFogColor, fogT);
    fragColor = vec4(colour, tex.a * uAlpha);
}
