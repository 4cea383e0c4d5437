#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec3 normal;
uniform mat4 clip;
uniform mat4 model;
uniform mat4 solar;
out vec3 worldPosition;
out vec3 worldNormal;
out vec2 uv;
out vec4 sunPosition;

void main() {
    vec4 world = model * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = transpose(inverse(mat3(model))) * normal;
    uv = texCoord;
    sunPosition = solar * world;
    gl_Position = clip * world;
}
