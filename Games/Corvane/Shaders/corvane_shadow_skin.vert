#version 330 core
// Models into the sun's depth map, skinned when they have bones.
layout(location = 0) in vec3 aPos;
layout(location = 3) in ivec4 aBones;
layout(location = 4) in vec4 aWeights;

uniform mat4 uLightVP;
uniform mat4 model;
uniform mat4 bones[64];
uniform int uBoneCount;

void main() {
    mat4 skin = mat4(1.0);
    if (uBoneCount > 0) {
        skin = mat4(0.0);
        for (int i = 0; i < 4; ++i) skin += bones[clamp(aBones[i], 0, 63)] * aWeights[i];
    }
    gl_Position = uLightVP * model * skin * vec4(aPos, 1.0);
}
