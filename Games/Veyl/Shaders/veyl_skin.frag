#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec3 tint;
uniform int useTexture;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec4 fragColor;

void main() {
    vec4 tex = useTexture == 1 ? texture(uTexture, vUv) : vec4(1.0);
    vec3 n = normalize(vNormal);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float sun = max(dot(n, normalize(uSunDir)), 0.0);
    fragColor = vec4(tex.rgb * tint * (ambient + uSunColor * sun), tex.a);
}
