#version 330 core
// The same toon light, shadow and fog as the blocks, for models.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;

uniform sampler2D albedoMap;
uniform int useTexture;
uniform vec3 tint;
uniform float uForceEmissive;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uShadowBounce;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec4 uToonParams;
uniform sampler2D uShadowMap;
uniform int uHasShadow;
uniform int uHolo;
uniform float uAlpha;
uniform float uTime;

out vec4 fragColor;

float Shadow(vec3 n) {
    if (uHasShadow == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - max(dot(n, uSunDir), 0.0));
    return p.z - bias > texture(uShadowMap, p.xy).r ? 0.0 : 1.0;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = tint;
    float alpha = uAlpha;
    if (useTexture == 1) {
        vec4 t = texture(albedoMap, vUv);
        base *= t.rgb;
        alpha *= t.a;
    }
    float ndl = dot(n, uSunDir);
    float band = smoothstep(uToonParams.x, uToonParams.y, ndl * 0.5 + 0.5);
    float light = mix(uToonParams.z, 1.0, min(band, Shadow(n)));
    vec3 colour = base * (uSunColor * light + uShadowBounce * (0.35 + 0.25 * n.z));
    colour = mix(colour, base, clamp(uForceEmissive, 0.0, 1.0));
    if (uHolo == 1) colour += vec3(0.1, 0.5, 0.6) * (0.5 + 0.5 * sin(vWorld.z * 20.0 + uTime * 6.0));
    float distance = length(vWorld - uEye);
    float fog = clamp((distance - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    colour = mix(colour, uFogColor, fog * fog * (3.0 - 2.0 * fog));
    fragColor = vec4(colour, alpha);
}
