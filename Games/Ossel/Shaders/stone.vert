#version 330 core
// The posed figure, skinned on at most 24 bones; the outline pass is the hull pushed out along
// the normal and drawn from behind.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec3 normal;
layout(location = 3) in ivec4 boneIndices;
layout(location = 4) in vec4 boneWeights;
uniform mat4 projection;
uniform mat4 model;
uniform mat3 uNormalMat;
uniform mat4 bones[24];
uniform float charge[24];
uniform int outline;
out vec2 uv;
out vec3 viewNormal;
out float glow;

void main() {
    ivec4 b = clamp(boneIndices, ivec4(0), ivec4(23));
    mat4 skin = boneWeights.x * bones[b.x] + boneWeights.y * bones[b.y] + boneWeights.z * bones[b.z] +
                boneWeights.w * bones[b.w];
    vec4 p = skin * vec4(position, 1.0);
    vec3 n = normalize(mat3(skin) * normal);
    if (outline == 1) p.xyz += n * 0.009;
    gl_Position = projection * (model * p);
    viewNormal = normalize(uNormalMat * n);
    uv = texCoord;
    glow = boneWeights.x * charge[b.x] + boneWeights.y * charge[b.y] + boneWeights.z * charge[b.z] +
           boneWeights.w * charge[b.w];
}
