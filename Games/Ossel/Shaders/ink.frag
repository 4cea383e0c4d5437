#version 330 core
// Lit by the low sun from (43, 27, 51), with a shadow map and a fog veil toward the horizon.
uniform sampler2D albedo;
uniform sampler2DShadow sun;
uniform vec3 eye;
uniform float veyl;
uniform float struck;
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 uv;
in vec4 sunPosition;
out vec4 colour;

float Sunlight(vec3 n, vec3 toSun) {
    vec3 s = sunPosition.xyz / sunPosition.w * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.0015 * (1.0 - max(dot(n, toSun), 0.0));
    // The shadow sampler filters linearly, so one lookup already blends four depth tests.
    return texture(sun, vec3(s.xy, s.z - bias));
}

void main() {
    vec3 toSun = normalize(vec3(43.0, 27.0, 51.0));
    vec3 n = normalize(worldNormal);
    float lambert = max(dot(n, toSun), 0.0);
    float light = lambert * Sunlight(n, toSun);
    light = smoothstep(0.0, 0.08, light) * 0.6 + light * 0.4;  // a soft two-tone print
    vec3 base = texture(albedo, uv).rgb;
    vec3 c = base * (vec3(0.26, 0.27, 0.40) + vec3(1.05, 0.88, 0.70) * light);
    c = mix(c, vec3(1.0, 0.96, 0.82), clamp(struck, 0.0, 1.0) * 0.8);
    float fog = 1.0 - exp(-veyl * distance(eye, worldPosition));
    c = mix(c, vec3(0.62, 0.50, 0.52), clamp(fog, 0.0, 1.0));
    colour = vec4(c, 1.0);
}
