#version 330 core
// Level blocks and primitives: the 88-byte mesh vertex (0 position, 1 uv, 2 normal).
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec3 aNormal;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat4 uLightVP;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;

void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(mat3(transpose(inverse(uModel))) * aNormal);
    vUv = aUv;
    vLight = uLightVP * world;
    gl_Position = uProj * uView * world;
}
