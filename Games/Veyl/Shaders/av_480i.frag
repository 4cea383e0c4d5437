#version 330 core
// The camcorder look: chroma bleed, scanlines, grain and vignette over the scene colour.
in vec2 uv;
uniform sampler2D uScene;
uniform sampler2D uSsao;
uniform vec2 uTexel;
uniform float uBlur;
uniform float uChroma;
uniform float uLines;
uniform float uGrain;
uniform float uVignette;
uniform float uTime;
uniform vec2 uResolution;
out vec4 fragColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    vec3 c = texture(uScene, uv).rgb;
    vec3 blurred = (texture(uScene, uv + vec2(uTexel.x, 0.0)).rgb + texture(uScene, uv - vec2(uTexel.x, 0.0)).rgb) * 0.5;
    c = mix(c, blurred, uBlur);
    c.r = mix(c.r, texture(uScene, uv + vec2(uTexel.x * uChroma, 0.0)).r, 0.5);
    c *= texture(uSsao, uv).r;
    float line = mod(floor(uv.y * uResolution.y), 2.0);
    c *= 1.0 - uLines * 0.25 * line;
    c += (Hash(uv * uResolution + uTime) - 0.5) * uGrain * 0.1;
    vec2 v = uv - 0.5;
    c *= 1.0 - uVignette * dot(v, v) * 1.5;
    fragColor = vec4(c, 1.0);
}
