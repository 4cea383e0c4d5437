#version 330 core
// The presented target, shown as it is: nearest texels, whole-factor scale.
in vec2 vUv;
in vec4 vColour;
uniform sampler2D tex;
out vec4 fragColour;
void main() {
    fragColour = vec4(texture(tex, vUv).rgb, 1.0) * vColour;
}
