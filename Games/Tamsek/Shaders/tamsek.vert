#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 material;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec3 color;

uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
uniform float pulse;

out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
out vec2 vMaterial;

void main() {
    vec4 world = model * vec4(position, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * normal;
    vColor = color;
    vMaterial = material;
    gl_Position = projection * view * world;
}
