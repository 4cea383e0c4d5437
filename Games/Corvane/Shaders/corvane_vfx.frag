#version 330 core
// The atlas cell's brightness and coverage tinted by the vertex colour.
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uAtlas, vUv);
    fragColor = vec4(vColor.rgb * texel.rgb, vColor.a * texel.a);
}
