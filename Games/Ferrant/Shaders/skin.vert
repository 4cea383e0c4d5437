#version 330 core
// Skinned figures: at most 48 bones.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec3 normal;
layout(location = 3) in ivec4 boneIndices;
layout(location = 4) in vec4 boneWeights;
uniform mat4 uViewProj;
uniform mat4 model;
uniform mat3 uNormalMat;
uniform mat4 bones[48];
out vec2 vUv;
out vec3 vNormal;
void main() {
    mat4 skin = mat4(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i) {
        int b = boneIndices[i];
        if (b >= 0 && b < 48 && boneWeights[i] > 0.0) {
            skin += bones[b] * boneWeights[i];
            total += boneWeights[i];
        }
    }
    if (total <= 0.0) skin = mat4(1.0);
    vec4 world = model * skin * vec4(position, 1.0);
    vNormal = normalize(uNormalMat * mat3(skin) * normal);
    vUv = texCoord;
    gl_Position = uViewProj * world;
}
