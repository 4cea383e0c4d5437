#version 330 core
// Skinned and static models in the engine's model layout (0 position, 1 uv, 2 normal, 3 bone
// indices, 4 bone weights); a model without bones is drawn unskinned.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in ivec4 aBones;
layout(location = 4) in vec4 aWeights;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 uLightVP;
uniform mat4 bones[64];
uniform int uBoneCount;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;

void main() {
    mat4 skin = mat4(1.0);
    if (uBoneCount > 0) {
        skin = mat4(0.0);
        for (int i = 0; i < 4; ++i) skin += bones[clamp(aBones[i], 0, 63)] * aWeights[i];
    }
    vec4 world = model * skin * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(mat3(model * skin) * aNormal);
    vUv = aUv;
    vLight = uLightVP * world;
    gl_Position = projection * view * world;
}
