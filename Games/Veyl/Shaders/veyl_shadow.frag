#version 330 core
// Depth only; cut-out textures punch holes in the shadow.
in vec2 vUv;
uniform sampler2D albedoMap;
uniform int useTexture;
uniform float uAlphaCutoff;

void main() {
    if (useTexture == 1 && uAlphaCutoff > 0.0 && texture(albedoMap, vUv).a < uAlphaCutoff) discard;
}
