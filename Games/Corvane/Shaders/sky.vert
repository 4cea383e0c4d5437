#version 330 core
// The sky box around the eye, pushed to the far plane.
layout(location = 0) in vec3 aPos;

uniform mat4 uViewRot;
uniform mat4 uProj;

out vec3 vDir;

void main() {
    vDir = aPos;
    vec4 p = uProj * uViewRot * vec4(aPos, 1.0);
    gl_Position = p.xyww;
}
