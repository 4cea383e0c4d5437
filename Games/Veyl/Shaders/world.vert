#version 330 core
// Map meshes, primitives, wires and clock hands: position, normal, texture coordinate.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
uniform int uUvMode;     // 0 mesh coordinates, 1 world coordinates
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(mat3(uModel) * aNormal);
    vec2 uv = uUvMode == 1 ? (abs(vNormal.y) > 0.5 ? world.xz : vec2(world.x + world.z, world.y)) : aUv;
    vUv = uv * uUvScale;
    vLight = uLightVP * world;
    gl_Position = uViewProj * world;
}
