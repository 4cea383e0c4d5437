#version 330 core
// CRT look over the finished window image: dark scan lines every lineHeight rows and a faint
// aperture-grille mask. fade 0 is the full effect, 1 leaves the image as it was.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D screen;
uniform vec2 screenSize;
uniform float lineHeight;
uniform float fade;

void main() {
    vec3 colour = texture(screen, uv).rgb;
    float row = mod(floor(gl_FragCoord.y), lineHeight);
    float scan = row >= lineHeight - 1.0 ? 0.55 : 1.0;
    int column = int(mod(floor(gl_FragCoord.x), 3.0));
    vec3 mask = vec3(0.9);
    mask[column] = 1.0;
    vec3 crt = colour * scan * mask;
    fragColor = vec4(mix(crt, colour, clamp(fade, 0.0, 1.0)), 1.0);
}
