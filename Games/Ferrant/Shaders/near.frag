#version 330 core
// The blocky-outline reduction: one sample per block of uBlock device pixels.
in vec2 vUv;
in vec4 vColour;
uniform sampler2D tex;
uniform float uBlock;
out vec4 fragColour;
void main() {
    vec2 size = vec2(textureSize(tex, 0));
    float block = max(uBlock, 1.0);
    vec2 cell = (floor(vUv * size / block) + 0.5) * block / size;
    fragColour = texture(tex, cell) * vColour;
}
