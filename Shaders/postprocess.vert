#version 330 core
// One triangle that covers the viewport, made from the vertex index alone (no attributes):
// vertices (-1,-1), (3,-1), (-1,3); uv runs 0..1 across the viewport.
out vec2 uv;

void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
