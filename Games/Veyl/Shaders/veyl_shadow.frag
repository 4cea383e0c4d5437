#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform int useTexture;
uniform float uAlphaCutoff;

void main() {
    if (useTexture == 1 && texture(uTexture, vUv).a < uAlphaCutoff) discard;
}
