#version 330 core
// Zenith-to-horizon gradient, the painted cloud band drifting round the town, and the sun.
in vec3 vDir;

uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uCloudColor;
uniform vec3 uSunDir;
uniform sampler2D uSky;
uniform int uHasSky;
uniform float uDrift;

out vec4 fragColor;

// The retro pass keeps 32 levels a channel, which cuts the slow gradients and the cloud band's
// soft edges into flat contour bands; a dither of one level spreads neighbouring levels instead.
const float kLevelStep = 1.0 / 31.0;

// Interleaved gradient noise: an even spread of thresholds in [0, 1) over neighbouring pixels.
float Threshold(vec2 p) {
    return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}

void main() {
    vec3 d = normalize(vDir);
    float up = clamp(d.z, -1.0, 1.0);
    vec3 colour = mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.55));
    if (up < 0.0) colour = mix(uHorizon, uHorizon * 0.8, clamp(-up * 3.0, 0.0, 1.0));
    if (uHasSky == 1) {
        float u = atan(d.y, d.x) / 6.2831853 + 0.5 + uDrift;
        float v = clamp(up * 1.6, 0.0, 1.0);
        vec4 paint = texture(uSky, vec2(u, v));
        colour = mix(colour, paint.rgb * uCloudColor * 1.1, paint.a * 0.85 * (1.0 - smoothstep(0.55, 1.0, v)));
    }
    float sun = max(dot(d, normalize(uSunDir)), 0.0);
    colour += vec3(1.0, 0.9, 0.7) * (pow(sun, 600.0) * 2.0 + pow(sun, 12.0) * 0.18);
    colour += (Threshold(gl_FragCoord.xy) - 0.5) * kLevelStep;
    fragColor = vec4(colour, 1.0);
}
