#version 330 core
// Toon-banded sun light with a shadow map, a bounce fill, distance fog and the town materials.
// Materials: 1 plaster walls, 2 stone ground (paved when the level names a paving picture),
// 3 roof tiles, 4 water, 5 metal, 6 and 7 solid props, 8 unlit trim, 9 glowing and unshadowed,
// 10 blob shadows, 11 pads and rings, 12 spinning pad ring, 13 pad sign, 14 turf decals.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
flat in vec3 vCentre;
flat in vec3 vSize;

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
uniform int uFacade;         // a building's look 0..3 on plaster blocks, -1 for plain ones

float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

// 1 inside [a, b] along t, with edges softened over one pixel.
float Band(float t, float a, float b) {
    float w = max(fwidth(t), 1e-4);
    return smoothstep(a - w, a + w, t) * (1.0 - smoothstep(b - w, b + w, t));
}

// A building's façade: bays of windows on every storey, a door or shopfront on the ground, a
// string course at each floor line and a cornice; flat roofs of tar felt behind a coping.
vec3 Facade(vec3 base, vec3 n) {
    int look = uFacade;
    vec3 lo = vCentre - 0.5 * vSize;
    if (n.z > 0.5) {
        // Roof: felt strips with gravel, a lighter coping round the edge.
        vec2 e = min(vWorld.xy - lo.xy, lo.xy + vSize.xy - vWorld.xy);
        float edge = 1.0 - smoothstep(0.3, 0.34, min(e.x, e.y));
        float strip = 0.9 + 0.1 * Band(fract(vWorld.x / 0.9), 0.0, 0.06);
        float grit = 0.9 + 0.1 * Hash(floor(vWorld.xy * 6.0));
        vec3 felt = vec3(0.36, 0.35, 0.37) * strip * grit;
        if (look == 1) felt = vec3(0.52, 0.3, 0.24) * (0.85 + 0.15 * step(0.5, fract(vWorld.y * 2.5)));  // clay tiles
        return mix(felt, base * 1.08, edge);
    }
    if (n.z < -0.5) return base;
    // Along the face: x on faces that look along y, y on faces that look along x.
    float u = abs(n.x) > abs(n.y) ? vWorld.y - lo.y : vWorld.x - lo.x;
    float width = abs(n.x) > abs(n.y) ? vSize.y : vSize.x;
    // A long face is a terrace: a house every 6 m or so, each two looks on from its neighbour.
    float houses = width >= 12.0 ? floor(width / 6.0) : 1.0;
    float house = min(floor(u / (width / houses)), houses - 1.0);
    u -= house * width / houses;
    width /= houses;
    look = int(mod(float(look) + 2.0 * house, 4.0));
    float h = vWorld.z - lo.z;
    float storey = look == 2 ? 3.4 : 3.0;
    float bays = max(1.0, floor(width / (look == 3 ? 2.4 : 3.2)));
    float bay = width / bays;
    float bu = fract(u / bay), bi = floor(u / bay);
    float floorNo = floor(h / storey), sv = fract(h / storey) * storey;
    vec3 wall = base;
    if (look == 1) {
        // Brick: running bond courses, lighter mortar.
        vec2 b = vec2(u / 0.5 + 0.5 * mod(floor(h / 0.18), 2.0), h / 0.18);
        float mortar = max(Band(fract(b.x), 0.0, 0.06), Band(fract(b.y), 0.0, 0.1));
        wall = mix(base * vec3(1.05, 0.72, 0.6) * (0.9 + 0.12 * Hash(floor(b))), base * 1.15, mortar * 0.8);
    } else if (look == 3) {
        // Boarded: vertical planks.
        wall = base * (0.92 + 0.08 * Hash(vec2(floor(u / 0.3), 3.0))) * (1.0 - 0.25 * Band(fract(u / 0.3), 0.0, 0.07));
    } else {
        wall = base * (0.97 + 0.03 * Hash(floor(vec2(u, h) * 1.5)));
    }
    vec3 trim = mix(base, vec3(0.95, 0.9, 0.8), 0.55);
    // String course at each floor line and a cornice at the top.
    float course = Band(sv, 0.0, 0.16) * step(0.5, floorNo);
    float cornice = Band(h, vSize.z - 0.35, vSize.z + 1.0);
    vec3 c = mix(wall, trim, max(course, cornice));
    float top = vSize.z - 0.35;
    float lit = step(0.62, Hash(vec2(bi, floorNo) + vCentre.xy));
    vec3 glass = mix(vec3(0.1, 0.14, 0.2), vec3(0.34, 0.42, 0.52), clamp((sv - 0.9) / 1.6, 0.0, 1.0));
    glass = mix(glass, vec3(1.0, 0.78, 0.42), lit * 0.8);
    if (floorNo < 0.5 && look != 3) {
        // Ground storey: a door in the middle bay, shopfronts (look 2) or windows in the others.
        bool door = bi == floor(bays * 0.5);
        if (door && h < 2.3) {
            float frame = Band(bu, 0.3, 0.7) * Band(h, 0.0, 2.3);
            float leaf = Band(bu, 0.35, 0.65) * Band(h, 0.0, 2.2);
            c = mix(c, trim, frame);
            c = mix(c, vec3(0.3, 0.18, 0.12) * (0.9 + 0.1 * Band(fract(h / 0.55), 0.0, 0.1)), leaf);
            return c;
        }
        if (look == 2) {
            float shop = Band(bu, 0.08, 0.92) * Band(h, 0.5, 2.5);
            c = mix(c, trim, Band(bu, 0.05, 0.95) * Band(h, 0.4, 2.6));
            c = mix(c, glass, shop);
            c = mix(c, vec3(0.7, 0.2, 0.16), Band(h, 2.6, 3.0) * Band(bu, 0.0, 1.0));  // awning band
            return c;
        }
    }
    if (h < top - 0.2 && sv > 0.7 && sv < 2.5) {
        float ww = look == 3 ? 0.22 : 0.28;
        float frame = Band(bu, 0.5 - ww - 0.05, 0.5 + ww + 0.05) * Band(sv, 0.85, 2.45);
        float pane = Band(bu, 0.5 - ww, 0.5 + ww) * Band(sv, 0.9, 2.4);
        float bars = max(Band(bu, 0.485, 0.515), Band(sv, 1.78, 1.84));
        float sill = Band(bu, 0.5 - ww - 0.1, 0.5 + ww + 0.1) * Band(sv, 0.76, 0.88);
        c = mix(c, trim, max(frame, sill));
        c = mix(c, mix(glass, trim, bars), pane);
        if (look == 0) c = mix(c, vec3(0.2, 0.38, 0.32), Band(bu, 0.5 - ww - 0.2, 0.5 - ww - 0.06) * Band(sv, 0.9, 2.4));  // shutters
        if (look == 0) c = mix(c, vec3(0.2, 0.38, 0.32), Band(bu, 0.5 + ww + 0.06, 0.5 + ww + 0.2) * Band(sv, 0.9, 2.4));
    }
    return c;
}

// Blocks without a façade: pitched faces are clay tiles in staggered courses down the slope;
// flat tops are coping stones and the sides ashlar courses, so ledges and low walls read as
// masonry rather than flat paint. Each block lays its stones from its own corner, so two equal
// blocks look alike wherever they stand.
vec3 Masonry(vec3 base, vec3 n) {
    vec3 lo = vCentre - 0.5 * vSize;
    vec3 p = vWorld - lo;
    if (abs(n.z) > 0.2 && abs(n.z) < 0.97) {
        vec2 across = normalize(vec2(-n.y, n.x) + vec2(1e-4, 0.0));
        float v = p.z / 0.22;
        float row = floor(v);
        float cu = dot(p.xy, across) / 0.32 + 0.5 * mod(row, 2.0);
        float shade = 0.8 + 0.2 * smoothstep(0.0, 0.85, fract(v));  // each course shades the next's foot
        float joint = Band(fract(cu), 0.0, 0.06);
        float tile = 0.92 + 0.08 * Hash(vec2(floor(cu), row));
        return base * shade * tile * (1.0 - 0.25 * joint);
    }
    if (n.z >= 0.97) {
        vec2 q = p.xy / vec2(1.2, 0.6) + 0.5;
        float shift = 0.5 * mod(floor(q.y), 2.0);
        float joint = max(Band(fract(q.x + shift), 0.0, 0.04), Band(fract(q.y), 0.0, 0.05));
        float stone = 0.95 + 0.05 * Hash(floor(vec2(q.x + shift, q.y)));
        return base * 1.02 * stone * (1.0 - 0.15 * joint);
    }
    if (n.z <= -0.97) return base;
    float u = abs(n.x) > abs(n.y) ? p.y : p.x;
    float row = floor(p.z / 0.45);
    float cu = u / 0.9 + 0.5 * mod(row, 2.0);
    float joint = max(Band(fract(p.z / 0.45), 0.0, 0.07), Band(fract(cu), 0.0, 0.035));
    float stone = 0.95 + 0.05 * Hash(vec2(floor(cu), row));
    return base * stone * (1.0 - 0.15 * joint);
}

// Open water: two trains of waves in the normal and sun glints on their crests; the tint deepens
// away from the shore line.
vec3 Sea(vec3 base) {
    vec2 p = vWorld.xy;
    float a = sin(p.x * 0.55 + p.y * 0.18 + uTime * 1.4);
    float b = sin(p.x * -0.21 + p.y * 0.73 + uTime * 1.1 + 1.7);
    float c = sin(p.x * 1.7 + p.y * 1.3 - uTime * 2.3);
    vec3 wn = normalize(vec3(0.16 * a + 0.06 * c, 0.18 * b + 0.05 * c, 1.0));
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(v + uSunDir);
    float glint = pow(max(dot(wn, h), 0.0), 90.0);
    float crest = smoothstep(0.55, 1.0, 0.5 * (a + b)) * 0.5 + 0.5 * smoothstep(0.7, 1.0, c) * 0.3;
    float deep = clamp((vWorld.y - uShore.z) / 40.0, 0.0, 1.0);
    vec3 water = mix(vec3(0.1, 0.36, 0.5), vec3(0.05, 0.22, 0.36), deep);
    water = mix(water, vec3(0.36, 0.6, 0.7), crest * 0.45);
    water *= 0.86 + 0.14 * dot(wn, normalize(vec3(0.3, 0.2, 1.0)));
    return mix(water, base, 0.15) + vec3(1.0, 0.86, 0.62) * glint * 0.9;
}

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
    } else if (uMaterial == 1 && uFacade >= 0) {
        base = Facade(base, n);
    } else if (uMaterial == 1) {
        base = Masonry(base, n);
    } else if (uMaterial == 3) {
        base *= 0.86 + 0.14 * step(0.5, fract(vWorld.z * 3.0 + vWorld.x * 0.5));
    } else if (uMaterial == 4) {
        base = mix(base, vec3(0.5, 0.75, 0.9), 0.18 + 0.08 * sin(uTime * 1.3 + vWorld.x * 0.7 + vWorld.y * 0.4));
    }
    if (inWater) base = Sea(mix(base, vec3(0.08, 0.3, 0.46), 0.85));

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
