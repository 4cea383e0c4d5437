#version 330 core
// One triangle over the whole screen, built from the vertex index alone.
uniform mat4 rays;
out vec4 ray;

void main() {
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
    ray = rays * vec4(corner, 1.0, 1.0);
}
