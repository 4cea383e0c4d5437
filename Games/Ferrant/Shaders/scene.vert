#version 330 core
// Quad meshes and baked models: world position = turn · position + offset.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
uniform mat4 uViewProj;
uniform vec3 uOffset;
uniform mat4 uTurn;
out vec2 vUv;
out vec4 vColour;
out vec3 vWorld;
void main() {
    vec3 world = (uTurn * vec4(position, 1.0)).xyz + uOffset;
    vWorld = world;
    vUv = uv;
    vColour = colour;
    gl_Position = uViewProj * vec4(world, 1.0);
}
