#version 330 core
// Level blocks and primitives: the 88-byte mesh vertex (0 position, 1 uv, 2 normal).
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec3 aNormal;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat4 uLightVP;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
flat out vec3 vCentre;  // a block's centre and size (blocks are unrotated scaled unit boxes)
flat out vec3 vSize;

void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(mat3(transpose(inverse(uModel))) * aNormal);
    vUv = aUv;
    vLight = uLightVP * world;
    vCentre = uModel[3].xyz;
    vSize = abs(vec3(uModel[0][0], uModel[1][1], uModel[2][2]));
    gl_Position = uProj * uView * world;
}
