#version 330 core
// Glazed clay: the mesh's texture, a matcap from the "enamel" page and a warm glow for charged bones.
uniform sampler2D albedo;
uniform sampler2D enamel;
uniform vec3 tint;
uniform int useTexture;
uniform int outline;
in vec2 uv;
in vec3 viewNormal;
in float glow;
out vec4 colour;

void main() {
    if (outline == 1) {
        colour = vec4(0.05, 0.03, 0.05, 1.0);
        return;
    }
    vec3 base = tint * (useTexture == 1 ? texture(albedo, uv).rgb : vec3(1.0));
    vec3 n = normalize(viewNormal);
    float light = 0.5 + 0.5 * max(dot(n, normalize(vec3(-0.4, 0.5, 0.8))), 0.0);
    vec3 glaze = texture(enamel, n.xy * 0.5 + 0.5).rgb;
    vec3 c = base * light * mix(vec3(1.0), glaze, 0.35) + clamp(glow, 0.0, 1.0) * vec3(0.9, 0.6, 0.25);
    colour = vec4(c, 1.0);
}
