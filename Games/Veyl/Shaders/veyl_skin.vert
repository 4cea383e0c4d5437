#version 330 core
// Every model: the engine's skinned vertex (position, uv, normal, bone ids, weights).
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec3 normal;
layout(location = 3) in ivec4 boneIndices;
layout(location = 4) in vec4 boneWeights;
uniform mat4 model;
uniform mat3 uNormalMat;
uniform mat4 bones[64];
uniform int uHasBones;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;

void main() {
    mat4 skin = mat4(1.0);
    if (uHasBones == 1) {
        ivec4 b = clamp(boneIndices, ivec4(0), ivec4(63));
        skin = boneWeights.x * bones[b.x] + boneWeights.y * bones[b.y] + boneWeights.z * bones[b.z] +
               boneWeights.w * bones[b.w];
    }
    vec4 world = model * (skin * vec4(position, 1.0));
    vWorld = world.xyz;
    vNormal = normalize(uNormalMat * (mat3(skin) * normal));
    vUv = texCoord;
    vLight = uLightVP * world;
    gl_Position = uViewProj * world;
}
