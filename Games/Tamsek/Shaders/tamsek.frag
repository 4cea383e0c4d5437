#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
in vec2 vMaterial;

uniform sampler2DShadow shadowMap;
uniform sampler2D heightMap;
uniform int lighting;
uniform int overlay;
uniform int lightCount;
uniform vec3 sunDir;
uniform vec3 sunTint;
uniform vec3 ambient;
uniform float night;
uniform int toon;
uniform vec3 viewDir;
uniform mat4 shadowVP;
uniform mat4 heightVP;
uniform vec3 heightRange;
uniform vec2 shadowTexel;
uniform float shadowFloor;
uniform vec4 lightPos[6];
uniform vec4 lightColor[6];
uniform float pulse;

out vec4 fragColor;

// Fraction of sunlight reaching this point: five taps, never below the floor.
float SunVisibility() {
    vec4 p = shadowVP * vec4(vWorld, 1.0);
    vec3 q = p.xyz / p.w * 0.5 + 0.5;
    if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0 || q.z > 1.0) return 1.0;
    float lit = 0.0;
    lit += texture(shadowMap, q);
    lit += texture(shadowMap, q + vec3(shadowTexel.x, 0.0, 0.0));
    lit += texture(shadowMap, q - vec3(shadowTexel.x, 0.0, 0.0));
    lit += texture(shadowMap, q + vec3(0.0, shadowTexel.y, 0.0));
    lit += texture(shadowMap, q - vec3(0.0, shadowTexel.y, 0.0));
    return max(lit / 5.0, shadowFloor);
}

// Sky light left under a roof, shelf or wall top recorded in the top-down height map.
float SkyCover() {
    vec4 p = heightVP * vec4(vWorld, 1.0);
    vec3 q = p.xyz / p.w * 0.5 + 0.5;
    if (q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0) return 1.0;
    float top = heightRange.x - texture(heightMap, q.xy).r * heightRange.z;
    float below = top - vWorld.z;
    return below > 0.25 ? mix(1.0, 0.72, clamp((below - 0.25) / 0.6, 0.0, 1.0)) : 1.0;
}

void main() {
    if (overlay == 1) {
        fragColor = vec4(vColor * (1.0 + 0.25 * pulse), 1.0);
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 l = normalize(sunDir);
    float diffuse = max(dot(n, l), 0.0);
    if (toon == 1) diffuse = diffuse > 0.6 ? 1.0 : (diffuse > 0.25 ? 0.6 : 0.3);
    float sun = 1.0;
    float sky = 1.0;
    if (lighting == 1) {
        sun = SunVisibility();
        sky = SkyCover();
    }
    vec3 light = ambient * sky + sunTint * diffuse * sun;
    if (lighting == 1) {
        // lightCount is at most 6. A loop with a constant bound, or one that indexes the arrays
        // with its counter alone, is unrolled by Mesa, and llvmpipe then spends a fifth of a
        // second compiling this shader on a start with an empty shader cache.
        for (int i = 0; i < lightCount; ++i) {
            vec3 d = lightPos[i % 6].xyz - vWorld;
            float r = max(lightPos[i % 6].w, 0.001);
            float fall = clamp(1.0 - length(d) / r, 0.0, 1.0);
            fall = fall * fall * (3.0 - 2.0 * fall);
            light += lightColor[i % 6].rgb * fall * (0.35 + 0.65 * max(dot(n, normalize(d + vec3(0.0, 0.0, 1e-4))), 0.0));
        }
    }
    vec3 c = vColor * light;
    float gloss = vMaterial.x;
    if (gloss > 0.0) {
        vec3 h = normalize(l + normalize(viewDir));
        c += sunTint * sun * gloss * 0.35 * pow(max(dot(n, h), 0.0), 8.0 + 40.0 * gloss);
    }
    float dusk = clamp(night, 0.0, 1.0);
    c *= mix(vec3(1.0), vec3(0.62, 0.66, 0.82), dusk * 0.6);
    c += vColor * vMaterial.y;
    fragColor = vec4(c, 1.0);
}
