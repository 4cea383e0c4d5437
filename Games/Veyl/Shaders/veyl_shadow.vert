#version 330 core
// Shadow casters of both layouts: map meshes and primitives keep their uv at 2 (uIsSkin 0),
// models at 1 (uIsSkin 1, skinned when uHasBones).
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 skinUv;
layout(location = 2) in vec2 worldUv;
layout(location = 3) in ivec4 boneIndices;
layout(location = 4) in vec4 boneWeights;
uniform mat4 model;
uniform mat4 bones[64];
uniform int uIsSkin;
uniform int uHasBones;
uniform mat4 uLightVP;
out vec2 vUv;

void main() {
    mat4 skin = mat4(1.0);
    if (uIsSkin == 1 && uHasBones == 1) {
        ivec4 b = clamp(boneIndices, ivec4(0), ivec4(63));
        skin = boneWeights.x * bones[b.x] + boneWeights.y * bones[b.y] + boneWeights.z * bones[b.z] +
               boneWeights.w * bones[b.w];
    }
    vUv = uIsSkin == 1 ? skinUv : worldUv;
    gl_Position = uLightVP * (model * (skin * vec4(position, 1.0)));
}
