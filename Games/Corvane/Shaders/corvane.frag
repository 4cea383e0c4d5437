#version 330 core
// Toon-banded sun light with a shadow map, a bounce fill, distance fog and the town materials.
// Materials: 1 plaster walls, 2 stone ground (paved when the level names a paving picture),
// 3 roof tiles, 4 water, 5 metal, 6 and 7 solid props, 8 unlit trim, 9 glowing and unshadowed,
// 10 blob shadows, 11 pads and rings, 12 spinning pad ring, 13 pad sign, 14 turf decals.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;

uniform vec3 uTint;
uniform int uMaterial;
uniform float uAlpha;
uniform int uIsHero;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uShadowBounce;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec4 uToonParams;  // lo, hi, shadow floor, hero rim
uniform float uTime;
uniform vec4 uShore;       // x min, x max, y min, y max of the water
uniform vec4 uHull;
uniform float uPavingScale;
uniform sampler2D uPaving;
uniform int uHasPaving;
uniform sampler2D uShadowMap;
uniform int uHasShadow;
uniform sampler2D uBooster;  // pad and ring art (material 11)
uniform sampler2D uDecal;    // a graffiti decal (material 14), revealed left to right
uniform float uReveal;

out vec4 fragColor;

float Shadow(vec3 n) {
    if (uHasShadow == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0006 + 0.0015 * (1.0 - max(dot(n, uSunDir), 0.0));
    vec2 texel = vec2(1.0 / 2048.0);
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += p.z - bias > texture(uShadowMap, p.xy + vec2(x, y) * texel).r ? 0.0 : 1.0;
    return lit / 9.0;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = uTint;
    bool inWater = vWorld.z < 0.05 && vWorld.x > uShore.x && vWorld.x < uShore.y && vWorld.y > uShore.z &&
                   vWorld.y < uShore.w;
    if (uMaterial == 2) {
        // The paving picture tiles the ground at its size in metres (it repeats, mipmapped).
        if (uHasPaving == 1 && uPavingScale > 0.0 && !inWater) {
            base *= texture(uPaving, vWorld.xy / uPavingScale).rgb * 1.2;
        } else {
            vec2 cell = floor(vWorld.xy * 1.25);
            base *= 0.94 + 0.06 * fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
        }
    } else if (uMaterial == 3) {
        base *= 0.86 + 0.14 * step(0.5, fract(vWorld.z * 3.0 + vWorld.x * 0.5));
    } else if (uMaterial == 4) {
        base = mix(base, vec3(0.5, 0.75, 0.9), 0.18 + 0.08 * sin(uTime * 1.3 + vWorld.x * 0.7 + vWorld.y * 0.4));
    }
    if (inWater) base = mix(base, vec3(0.08, 0.3, 0.46), 0.85);

    vec3 colour;
    if (uMaterial == 11) {
        vec4 art = texture(uBooster, vUv);
        fragColor = vec4(base * mix(vec3(0.55), art.rgb * 1.3, art.a), uAlpha);
        return;
    }
    if (uMaterial == 14) {
        vec4 art = texture(uDecal, vUv);
        float shown = step(vUv.x, uReveal);
        fragColor = vec4(art.rgb * base, art.a * shown * uAlpha);
        return;
    }
    if (uMaterial == 8) {
        colour = base;
    } else if (uMaterial == 9 || uMaterial == 12 || uMaterial == 13) {
        float ndl = max(dot(n, uSunDir), 0.0);
        colour = base * (0.75 + 0.35 * ndl) + base * 0.25;
    } else if (uMaterial == 10) {
        // A soft round blob on its quad: darkest in the middle, nothing at the rim or the corners.
        float r = length(vUv * 2.0 - 1.0);
        float soft = 1.0 - smoothstep(0.12, 1.0, r);
        fragColor = vec4(uTint * 0.25, 0.8 * uAlpha * soft * soft);
        return;
    } else {
        float ndl = dot(n, uSunDir);
        float band = smoothstep(uToonParams.x, uToonParams.y, ndl * 0.5 + 0.5);
        float lit = min(band, Shadow(n));
        float light = mix(uToonParams.z, 1.0, lit);
        vec3 fill = uShadowBounce * (0.35 + 0.25 * n.z);
        colour = base * (uSunColor * light + fill);
        if (uIsHero == 1) {
            vec3 v = normalize(uEye - vWorld);
            colour += uToonParams.w * pow(1.0 - max(dot(n, v), 0.0), 3.0);
        }
    }
    float distance = length(vWorld - uEye);
    float fog = clamp((distance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    colour = mix(colour, uFogColor, fog * fog * (3.0 - 2.0 * fog));
    fragColor = vec4(colour, uAlpha);
}
