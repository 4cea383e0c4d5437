#version 330 core
// The camcorder and VHS look: blur and chroma bleed, scan lines, grain and vignette over the
// scene colour darkened by ambient occlusion; the VCR pause, tape play wobble, the negative
// view, the TV switching off, rewind static, the censor box over the observer, fades and the
// suspicion pulse.
in vec2 uv;
uniform sampler2D uScene;
uniform sampler2D uDepth;
uniform sampler2D uSsao;
uniform int uHasSsao;
uniform vec2 uInternalSize;
uniform float uNear;
uniform float uFar;
uniform float uAoStrength;
uniform int uAoSamples;
uniform float uTime;
uniform float uBlur;
uniform float uChromaBleed;
uniform float uScanlines;
uniform float uGrain;
uniform float uVignette;
uniform float uFade;
uniform float uSuspicion;
uniform int uPauseVcr;
uniform int uTapePlay;
uniform int uNegative;
uniform float uTvOff;
uniform float uStaticBurst;
uniform vec4 uCensorRect;
uniform float uCensorStrength;
uniform float uCensorDepth;
out vec4 fragColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

float Linear(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * uNear * uFar / (uFar + uNear - z * (uFar - uNear));
}

vec3 Sample(vec2 p, vec2 texel) {
    vec3 c = texture(uScene, p).rgb;
    if (uBlur > 0.0) {
        vec3 side = texture(uScene, p + vec2(texel.x, 0.0)).rgb + texture(uScene, p - vec2(texel.x, 0.0)).rgb +
                    texture(uScene, p + vec2(0.0, texel.y)).rgb + texture(uScene, p - vec2(0.0, texel.y)).rgb;
        c = mix(c, side * 0.25, clamp(uBlur, 0.0, 1.0));
    }
    if (uChromaBleed > 0.0) {
        // Colour smears to the right as on a tape: chroma from the left, luma kept.
        vec3 bleed = texture(uScene, p - vec2(texel.x * 3.0 * uChromaBleed, 0.0)).rgb;
        float luma = dot(c, vec3(0.299, 0.587, 0.114));
        vec3 chroma = bleed - vec3(dot(bleed, vec3(0.299, 0.587, 0.114)));
        c = mix(c, vec3(luma) + chroma, clamp(uChromaBleed, 0.0, 1.0) * 0.7);
    }
    return c;
}

void main() {
    vec2 texel = 1.0 / max(uInternalSize, vec2(1.0));
    vec2 p = uv;
    float t = uTime;
    if (uTvOff > 0.0) {
        // The picture collapses to a line, then a dot, which goes out once the collapse is over
        // (it would sit in the ending's titles).
        if (uTvOff >= 1.0) { fragColor = vec4(0.0, 0.0, 0.0, 1.0); return; }
        float sy = max(1.0 - uTvOff * 1.6, 0.004), sx = max(1.0 - max(uTvOff - 0.55, 0.0) * 2.2, 0.003);
        p = (uv - 0.5) / vec2(sx, sy) + 0.5;
        if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) { fragColor = vec4(0.0, 0.0, 0.0, 1.0); return; }
    }
    if (uTapePlay == 1) p.x += 0.0018 * sin(p.y * 40.0 + t * 3.0) + (Hash(vec2(floor(p.y * 120.0), floor(t * 20.0))) - 0.5) * 0.0012;
    if (uPauseVcr == 1) {
        // The paused tape's rolling band jolts sideways as one piece, so the menu text it crosses
        // stays legible instead of tearing line by line.
        float roll = p.y * 1.5 - t * 0.11;
        float band = step(0.93, fract(roll));
        p.x += band * (Hash(vec2(floor(roll), floor(t * 30.0))) - 0.5) * 0.008;
    }
    vec3 c = Sample(p, texel);
    if (uHasSsao == 1) c *= texture(uSsao, p).r;
    if (uCensorStrength > 0.0) {
        vec2 d = abs(p - uCensorRect.xy);
        if (d.x < uCensorRect.z && d.y < uCensorRect.w) {
            float near = Linear(texture(uDepth, p).r);
            // Only what stands about as deep as the observer's body: someone in front is not boxed.
            if (near > uCensorDepth - 0.6) {
                // Coarse blocks with a noise crawl, as a camcorder's privacy box.
                vec2 cell = vec2(0.012, 0.016);
                vec2 q = (floor(p / cell) + 0.5) * cell;
                vec3 block = texture(uScene, q).rgb;
                float crawl = Hash(floor(p / cell) + floor(t * 12.0));
                c = mix(c, block * 0.6 + vec3(crawl * 0.25), uCensorStrength);
            }
        }
    }
    if (uNegative == 1) c = vec3(1.0) - c.bgr * vec3(0.9, 1.0, 0.95);
    float lum = dot(c, vec3(0.299, 0.587, 0.114));
    if (uTapePlay == 1) c = mix(c, vec3(lum) * vec3(1.05, 1.0, 0.9), 0.25);
    if (uSuspicion > 0.0) c = mix(c, c * vec3(1.25, 0.75, 0.72), clamp(uSuspicion, 0.0, 1.0) * (0.55 + 0.45 * sin(t * 9.0)));
    if (uScanlines > 0.0) c *= 1.0 - uScanlines * 0.35 * (0.5 + 0.5 * sin(gl_FragCoord.y * 3.14159));
    if (uGrain > 0.0) c += (Hash(gl_FragCoord.xy + fract(t) * 91.0) - 0.5) * uGrain * 0.16;
    if (uStaticBurst > 0.0) {
        float s = Hash(floor(gl_FragCoord.xy * 0.5) + floor(t * 60.0));
        float tear = step(0.8, Hash(vec2(floor(uv.y * 60.0), floor(t * 24.0))));
        c = mix(c, vec3(s), clamp(uStaticBurst * (0.6 + 0.4 * tear), 0.0, 1.0));
    }
    if (uPauseVcr == 1) c = mix(c, vec3(lum), 0.35);
    vec2 v = uv - 0.5;
    c *= 1.0 - uVignette * dot(v, v) * 1.8;
    c *= 1.0 - clamp(uFade, 0.0, 1.0);
    if (uTvOff > 0.0) c += vec3(smoothstep(0.4, 1.0, uTvOff)) * 0.6 * (1.0 - uTvOff);
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
