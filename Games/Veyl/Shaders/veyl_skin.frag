#version 330 core
// Models: albedo x tint x colour under the same sun, shadow, lights and fog as the world, with a
// rim light, emissive masks, the void clip, the watch lying in the world and the negative TV.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
uniform sampler2D albedoMap;
uniform sampler2DShadow uShadowMap;
uniform int useTexture;
uniform vec3 tint;
uniform vec3 uColor;
uniform vec3 uEmissive;
uniform float uEmissiveMaskGain;
uniform float uUnlit;        // 0 lit, 1 unlit, 2 unlit and free of the void
uniform float uAlphaCutoff;
uniform int uReceiveShadow;
uniform float uSpec;
uniform float uRim;
uniform int uVoidEnable;
uniform int uNoNegative;
uniform int uNegativeCrt;
uniform int uWatch;
uniform mat4 uGlassFromWorld;
uniform vec3 uWatchFace;
uniform vec3 uWatchInk;
uniform vec3 uWatchSeconds;
uniform float uWristTime;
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
uniform int uLightCount;
uniform vec3 uLightPos[8];
uniform vec3 uLightCol[8];
uniform float uLightRad[8];
out vec4 fragColor;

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

// A hand on the glass: distance from the segment at angle a (clockwise from 12) of length len.
float HandMask(vec2 p, float a, float len, float width) {
    vec2 dir = vec2(sin(a), cos(a));
    float t = clamp(dot(p, dir), -0.08, len);
    return 1.0 - smoothstep(width * 0.5, width * 0.5 + 0.02, length(p - dir * t));
}

void main() {
    vec4 tex = useTexture == 1 ? texture(albedoMap, vUv) : vec4(1.0);
    if (uAlphaCutoff > 0.0 && tex.a < uAlphaCutoff) discard;
    if (uVoidEnable == 1 && uUnlit < 1.5 && vWorld.z < uVoidZ - max(uVoidFade, 0.05)) discard;
    vec3 base = tex.rgb * tint * uColor;
    if (uNegativeCrt == 1) base = vec3(1.0) - base * vec3(0.8, 0.95, 0.9);
    vec3 n = normalize(vNormal);
    vec3 colour;
    if (uUnlit > 0.5) {
        colour = base;
    } else {
        float hemi = n.y * 0.5 + 0.5;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, hemi);
        float sunDot = max(dot(n, normalize(uSunDir)), 0.0);
        float sun = sunDot > 0.0 ? sunDot * SunVisibility(n) : 0.0;
        vec3 view = normalize(uCamPos - vWorld);
        float spec = uSpec * pow(max(dot(reflect(-normalize(uSunDir), n), view), 0.0), 24.0) * sun;
        float rim = uRim * pow(1.0 - max(dot(n, view), 0.0), 2.5);
        vec3 lights = vec3(0.0);
        for (int i = 0; i < uLightCount && i < 8; ++i) {
            vec3 l = uLightPos[i] - vWorld;
            float dist = length(l);
            float fall = clamp(1.0 - dist / max(uLightRad[i], 0.01), 0.0, 1.0);
            lights += uLightCol[i] * fall * fall * max(dot(n, l / max(dist, 1e-4)), 0.0);
        }
        colour = base * (ambient + uSunColor * sun + lights) + uSunColor * spec + (uAmbientSky + uSunColor) * rim;
    }
    // Bright texels of an emissive model glow by the mask gain.
    float mask = clamp((max(tex.r, max(tex.g, tex.b)) - 0.6) * 2.5, 0.0, 1.0);
    colour += uEmissive * (1.0 + uEmissiveMaskGain * mask);
    if (uWatch == 1) {
        vec3 g = (uGlassFromWorld * vec4(vWorld, 1.0)).xyz;
        vec2 p = vec2(g.x, -g.z);
        float r = length(p);
        if (r < 1.0 && abs(g.y) < 0.35) {
            float hours = mod(uWristTime, 43200.0) / 43200.0, minutes = mod(uWristTime, 3600.0) / 3600.0,
                  seconds = mod(uWristTime, 60.0) / 60.0;
            vec3 face = r > 0.9 ? uWatchInk : uWatchFace;
            face = mix(face, uWatchInk, HandMask(p, 6.2831853 * hours, 0.45, 0.09));
            face = mix(face, uWatchInk, HandMask(p, 6.2831853 * minutes, 0.7, 0.06));
            face = mix(face, uWatchSeconds, HandMask(p, 6.2831853 * seconds, 0.8, 0.03));
            // The glass: a soft highlight across the upper left.
            float glint = smoothstep(0.5, 0.0, length(p - vec2(-0.35, 0.4))) * 0.25;
            colour = face * (uAmbientSky + uSunColor * 0.6) + vec3(glint);
        }
    }
    if (uUnlit < 1.5) {
        float dist = distance(uCamPos, vWorld);
        // Full fog at the finish distance; the exponent shapes the curve between start and finish.
        float fogT = clamp((dist - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
        if (uFogExp > 0.0) fogT = pow(fogT, uFogExp);
        colour = mix(colour, uFogColor, clamp(fogT, 0.0, 1.0));
    }
    if (uVoidEnable == 1 && uUnlit < 1.5 && vWorld.z < uVoidZ)
        colour = mix(colour, uVoidColor, clamp((uVoidZ - vWorld.z) / max(uVoidFade, 0.05), 0.0, 1.0));
    fragColor = vec4(colour, tex.a);
}
