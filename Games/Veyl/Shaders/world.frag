#version 330 core
// The world material: texture x colour under sun (shadowed), sky and ground ambient and up to
// eight point lights; fog, the void clip with its rift glow, wet sheen, emissive and unlit modes.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uColor;
uniform vec3 uEmissive;
uniform float uAlpha;
uniform float uAlphaCutoff;
uniform float uUnlit;        // 0 lit, 1 unlit, 2 sky, 3 soundstage sky
uniform float uStaticMode;   // 1 static shown (climax), -1 static hidden
uniform float uTime;
uniform int uReceiveShadow;
uniform int uVoidEnable;     // 0 off, 1 clip, 2 mist
uniform int uWet;
uniform float uAoBottom;
uniform float uAoTop;
uniform float uSpec;
uniform float uShininess;
uniform float uBump;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uHasShadow;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uShadowPcf;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogExp;
uniform float uVoidZ;
uniform float uVoidFade;
uniform vec3 uVoidColor;
uniform vec4 uRiftGlow;
uniform vec3 uRiftTint;
uniform int uLightCount;
uniform vec3 uLightPos[8];
uniform vec3 uLightCol[8];
uniform float uLightRad[8];
out vec4 fragColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

// 0 in shadow, 1 lit; the filter widens with uShadowPcf (0 one tap, 1 a 3x3, 2 a 5x5 box).
float SunVisibility(vec3 n) {
    if (uHasShadow == 0 || uReceiveShadow == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = max(0.0025 * (1.0 - dot(n, normalize(uSunDir))), 0.0008);
    // The map compares in hardware with linear filtering, so one tap is already a 2 x 2 filter.
    // uShadowPcf 0: one tap; 1: two taps; 2: four taps a texel apart.
    int pcf = clamp(uShadowPcf, 0, 2);
    vec3 q = vec3(p.xy, p.z - bias);
    float lit;
    if (pcf == 0) {
        lit = texture(uShadowMap, q);
    } else if (pcf == 1) {
        lit = 0.5 * (texture(uShadowMap, q + vec3(0.5, 0.5, 0.0) * uShadowTexel) +
                     texture(uShadowMap, q - vec3(0.5, 0.5, 0.0) * uShadowTexel));
    } else {
        lit = 0.25 * (texture(uShadowMap, q + vec3(-1.0, -1.0, 0.0) * uShadowTexel) +
                      texture(uShadowMap, q + vec3(1.0, -1.0, 0.0) * uShadowTexel) +
                      texture(uShadowMap, q + vec3(-1.0, 1.0, 0.0) * uShadowTexel) +
                      texture(uShadowMap, q + vec3(1.0, 1.0, 0.0) * uShadowTexel));
    }
    return mix(1.0, lit, clamp(uShadowStrength, 0.0, 1.0));
}

void main() {
    if (uStaticMode < -0.5) discard;
    vec4 tex = texture(uTex, vUv);
    if (uAlphaCutoff > 0.0 && tex.a < uAlphaCutoff) discard;
    float voidMix = 0.0;
    if (uVoidEnable == 1 && vWorld.z < uVoidZ) {
        float depth = (uVoidZ - vWorld.z) / max(uVoidFade, 0.05);
        if (depth > 1.0) discard;
        voidMix = depth;
    } else if (uVoidEnable == 2 && vWorld.z < uVoidZ) {
        voidMix = clamp((uVoidZ - vWorld.z) / max(uVoidFade, 0.05), 0.0, 0.85);
    }
    vec3 base = tex.rgb * uColor;
    vec3 n = normalize(vNormal);
    if (uBump > 0.0) {
        float h = Hash(floor(vUv * 64.0)) - 0.5;
        n = normalize(n + uBump * 0.3 * vec3(h, 0.0, -h));
    }
    vec3 colour;
    if (uUnlit > 2.5) {
        colour = vec3(0.86, 0.87, 0.88) * (0.9 + 0.1 * tex.rgb);  // the bare soundstage behind the set
    } else if (uUnlit > 0.5) {
        colour = base;
    } else {
        float hemi = n.y * 0.5 + 0.5;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, hemi) * mix(uAoBottom, uAoTop, hemi);
        float sunDot = max(dot(n, normalize(uSunDir)), 0.0);
        float sun = sunDot > 0.0 ? sunDot * SunVisibility(n) : 0.0;
        vec3 view = normalize(uCamPos - vWorld);
        float shininess = max(uShininess, 1.0) * (uWet == 1 ? 3.0 : 1.0);
        float specAmount = uSpec + (uWet == 1 ? 0.35 : 0.0);
        float spec = specAmount * pow(max(dot(reflect(-normalize(uSunDir), n), view), 0.0), shininess) * sun;
        vec3 lights = vec3(0.0);
        for (int i = 0; i < uLightCount && i < 8; ++i) {
            vec3 l = uLightPos[i] - vWorld;
            float dist = length(l);
            float fall = clamp(1.0 - dist / max(uLightRad[i], 0.01), 0.0, 1.0);
            lights += uLightCol[i] * fall * fall * max(dot(n, l / max(dist, 1e-4)), 0.0);
        }
        colour = base * (ambient + uSunColor * sun + lights) + uSunColor * spec;
        if (uWet == 1) colour = mix(colour, colour * 0.78 + uAmbientSky * 0.12 * pow(1.0 - max(dot(n, view), 0.0), 3.0), 0.5);
    }
    colour += uEmissive;
    if (uRiftGlow.w > 0.0) {
        float g = clamp(1.0 - distance(vWorld, uRiftGlow.xyz) / uRiftGlow.w, 0.0, 1.0);
        colour += uRiftTint * g * g * (0.8 + 0.2 * sin(uTime * 7.0));
    }
    if (uUnlit < 1.5) {
        float dist = distance(uCamPos, vWorld);
        // Full fog at the finish distance; the exponent shapes the curve between start and finish.
        float fogT = clamp((dist - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
        if (uFogExp > 0.0) fogT = pow(fogT, uFogExp);
        colour = mix(colour, uFogColor, clamp(fogT, 0.0, 1.0));
    }
    colour = mix(colour, uVoidColor, clamp(voidMix, 0.0, 1.0));
    fragColor = vec4(colour, tex.a * uAlpha);
}
