#version 330 core
// Composes outlined figures: the figure's pixels in bands, with a ring of ink where the figure
// meets empty pixels, uEdge.a texels wide.
in vec2 vUv;
in vec4 vColour;
uniform sampler2D tex;
uniform sampler2D uNearTex;
uniform vec2 uTexel;
uniform float uPx;
uniform vec3 uInk;
uniform vec4 uEdge;
uniform float uNear;
uniform float uBlock;
out vec4 fragColour;
void main() {
    vec4 c = texture(tex, vUv);
    float reach = max(uEdge.a, 0.0) * uPx;
    float around = 0.0;
    if (reach > 0.0) {
        for (int i = 0; i < 8; ++i) {
            float a = float(i) * 0.7853982;
            around = max(around, texture(tex, vUv + vec2(cos(a), sin(a)) * uTexel * reach).a);
        }
    }
    if (uBlock > 0.0) around = max(around, texture(uNearTex, vUv).a * uNear);
    vec4 edge = vec4(uEdge.rgb * uInk, 1.0) * around * (1.0 - c.a);
    fragColour = (c + edge) * vColour.a;
}
