#version 330 core
// The scene pass: chunky pixels, colour and depth outlines, warmth, saturation, palette snap,
// colour levels and brightness. Every effect is neutral at its default value.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D scene;
uniform sampler2D sceneDepth;
uniform int colorLevels;     // 0 = no quantisation
uniform float brightness;
uniform float pixelSize;     // scene texels per chunky pixel; 1 = off
uniform float outline;
uniform float depthOutline;
uniform float depthEdge;
uniform vec3 outlineColor;
uniform float warmth;
uniform float saturation;
uniform int paletteSize;
uniform float paletteMix;
uniform vec3 palette[32];

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

void main() {
    vec2 size = vec2(textureSize(scene, 0));
    vec2 texel = 1.0 / size;
    vec2 at = uv;
    if (pixelSize > 1.0) {
        vec2 cell = floor(uv * size / pixelSize) * pixelSize + 0.5 * pixelSize;
        at = min(cell, size - 0.5) * texel;
    }
    vec3 colour = texture(scene, at).rgb;
    vec2 step = texel * max(pixelSize, 1.0);

    if (outline > 0.0) {
        float centre = dot(colour, kLuma);
        float edge = 0.0;
        edge = max(edge, abs(centre - dot(texture(scene, at + vec2(step.x, 0.0)).rgb, kLuma)));
        edge = max(edge, abs(centre - dot(texture(scene, at - vec2(step.x, 0.0)).rgb, kLuma)));
        edge = max(edge, abs(centre - dot(texture(scene, at + vec2(0.0, step.y)).rgb, kLuma)));
        edge = max(edge, abs(centre - dot(texture(scene, at - vec2(0.0, step.y)).rgb, kLuma)));
        colour = mix(colour, outlineColor, clamp(smoothstep(0.08, 0.3, edge) * outline, 0.0, 1.0));
    }
    if (depthOutline > 0.0) {
        float d = texture(sceneDepth, at).r;
        float far = max(max(texture(sceneDepth, at + vec2(step.x, 0.0)).r, texture(sceneDepth, at - vec2(step.x, 0.0)).r),
                        max(texture(sceneDepth, at + vec2(0.0, step.y)).r, texture(sceneDepth, at - vec2(0.0, step.y)).r));
        float near = min(min(texture(sceneDepth, at + vec2(step.x, 0.0)).r, texture(sceneDepth, at - vec2(step.x, 0.0)).r),
                         min(texture(sceneDepth, at + vec2(0.0, step.y)).r, texture(sceneDepth, at - vec2(0.0, step.y)).r));
        float diff = max(far - d, d - near);
        if (diff > depthEdge) colour = mix(colour, outlineColor, clamp(depthOutline, 0.0, 1.0));
    }
    if (warmth != 0.0) {
        colour += warmth * vec3(0.08, 0.02, -0.08);
    }
    if (saturation != 0.0) {
        float grey = dot(colour, kLuma);
        colour = mix(vec3(grey), colour, 1.0 + saturation);
    }
    colour = clamp(colour, 0.0, 1.0);
    if (paletteSize > 0) {
        vec3 best = palette[0];
        float bestDistance = 1e9;
        // Indexed through a mask (paletteSize is at most 32): a loop that indexes the array with
        // its counter alone is unrolled 32 times by Mesa, which costs llvmpipe most of a second
        // of compiling on a start with an empty shader cache.
        for (int i = 0; i < paletteSize; ++i) {
            vec3 d = colour - palette[i & 31];
            float distance = dot(d, d);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = palette[i & 31];
            }
        }
        colour = mix(colour, best, paletteMix);
    }
    if (colorLevels > 1) {
        float steps = float(colorLevels - 1);
        colour = floor(colour * steps + 0.5) / steps;
    }
    fragColor = vec4(clamp(colour * brightness, 0.0, 1.0), 1.0);
}
