/*
 * Turns simple shapes into lists of coloured triangles and sends those lists to OpenGL. The shape
 * methods of Builder move their corners and normals through a model matrix and pass each vertex to
 * Put, which appends it to the builder's output list, by way of PutPlaced when a placement is set.
 * The material is copied from the builder at that moment, so it must be set before a shape is
 * added. Mesh::Upload then copies a finished list into a vertex buffer and records the count that
 * Draw uses. Vertices are not shared between triangles, which gives every facet its own flat
 * normal.
 */
#include "Games/Tamsek/Rendering/Mesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Tamsek {

namespace {
constexpr float TwoPi = 6.2831855f;
constexpr float Pi = 3.1415925f;
}  // namespace

// Needs a current OpenGL context, and so does the destructor, which deletes both names.
Mesh::Mesh() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
}

Mesh::~Mesh() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
}

void Mesh::Upload(const VertexList& verts) {
    // Each upload replaces the whole buffer, so a mesh can be refilled at will. Draw relies on
    // this count matching the buffer's contents.
    count = static_cast<int32_t>(verts.size());
    // The vertex array must be bound first because it records the attribute setup below, and each
    // pointer call takes its buffer from the current GL_ARRAY_BUFFER binding.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Tamsek::Vertex)),
                 verts.empty() ? nullptr : verts.data(), GL_STATIC_DRAW);
    for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
    const GLsizei stride = sizeof(Tamsek::Vertex);
    // The location numbers are fixed here and must agree with the shaders: 0 position, 1 material,
    // 2 normal, 3 colour. Offsets come from offsetof, so the struct's fields may be reordered
    // without touching these calls.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Tamsek::Vertex, position)));
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Tamsek::Vertex, normal)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Tamsek::Vertex, material)));
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Tamsek::Vertex, color)));
    // This releases the vertex array only, and vbo stays bound to GL_ARRAY_BUFFER.
    glBindVertexArray(0);
}

void Mesh::Draw() const {
    if (count == 0) return;
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, count);
    glBindVertexArray(0);
}

// Applied to a point, the matrix scales first, then turns about z, then moves. Size is therefore
// measured along the part's own axes, and the turn does not shift its centre.
glm::mat4 PartMatrix(const glm::vec3& centre, const glm::vec3& size, float angle) {
    glm::mat4 m = glm::translate(glm::mat4(1), centre);
    if (angle != 0) m = glm::rotate(m, angle, glm::vec3(0, 0, 1));
    return glm::scale(m, size);
}

namespace {

// The frame lists hold hundreds of thousands of vertices: each is appended as a copy of a blank
// record (a few wide moves) and filled in place; a triangle's shared normal is turned once.
const Tamsek::Vertex kBlank{};

__attribute__((noinline)) void PutPlaced(const Builder& b, glm::vec3 p, const glm::vec3& n, const glm::vec3& color) {
    const Builder::Placement& q = *b.place;
    // Folding squeezes everything below 0.6 and lowers the rest by 0.15. Both formulas give 0.45
    // at 0.6, so the shape does not tear there; 0 goes to 0.27 and 1 to 0.85.
    if (q.fold) p.z = p.z < 0.6f ? 0.3f * p.z + 0.27f : p.z - 0.15f;
    const float cw = q.c * q.w, sw = q.s * q.w;
    // The last turned normal is kept in the placement, so the vertices of one triangle compute it
    // once. The check looks at n alone, so the stored result holds only while c, s, w and h stay
    // the same.
    if (n != q.lastIn) {
        // Widths scale by w and heights by h, so a normal needs the inverse scale. Multiplying
        // through by w leaves x and y alone and gives z the factor w / h, which requires a nonzero
        // h.
        const glm::vec3 m(q.c * n.x - q.s * n.y, q.s * n.x + q.c * n.y, q.w / q.h * n.z);
        const float l2 = glm::dot(m, m);
        q.lastIn = n;
        // A normal of zero length is passed through unchanged, which avoids dividing by zero.
        q.lastOut = l2 > 0 ? m * (1 / std::sqrt(l2)) : n;
    }
    b.out->push_back(kBlank);
    Tamsek::Vertex& v = b.out->back();
    v.position = {cw * p.x - sw * p.y + q.x, sw * p.x + cw * p.y + q.y, q.h * p.z};
    v.normal = q.lastOut;
    v.material = b.material;
    v.color = color;
}

inline void Put(const Builder& b, const glm::vec3& p, const glm::vec3& n, const glm::vec3& color) {
    // The placement comes on top of the model matrix, since p has already been through Apply.
    if (b.place) return PutPlaced(b, p, n, color);
    b.out->push_back(kBlank);
    Tamsek::Vertex& v = b.out->back();
    v.position = p;
    v.normal = n;
    v.material = b.material;
    v.color = color;
}

// model x (p, 1) without its w row, in glm's own order of operations
inline glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) {
    return {(m[0][0] * p.x + m[1][0] * p.y) + (m[2][0] * p.z + m[3][0]),
            (m[0][1] * p.x + m[1][1] * p.y) + (m[2][1] * p.z + m[3][1]),
            (m[0][2] * p.x + m[1][2] * p.y) + (m[2][2] * p.z + m[3][2])};
}

inline glm::vec3 TurnNormal(const glm::mat3& normalMatrix, const glm::vec3& normal) {
    // The result has length 1 whatever the model's scale, but the turned normal must not be zero,
    // as there is no check before the division.
    const glm::vec3 n = normalMatrix * normal;
    return n / std::sqrt(glm::dot(n, n));
}

}  // namespace

void Builder::Vertex(const glm::vec3& position, const glm::vec3& normal, const glm::mat4& model, const glm::mat3& normalMatrix,
                     const glm::vec3& color) {
    Put(*this, Apply(model, position), TurnNormal(normalMatrix, normal), color);
}

void Builder::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& normal,
                       const glm::mat4& model, const glm::mat3& normalMatrix, const glm::vec3& color) {
    // One normal serves all three corners, so it is turned once here, where Vertex would turn it
    // for each.
    const glm::vec3 n = TurnNormal(normalMatrix, normal);
    Put(*this, Apply(model, a), n, color);
    Put(*this, Apply(model, b), n, color);
    Put(*this, Apply(model, c), n, color);
}

void Builder::Box(const glm::mat4& model, const glm::vec3& color) {
    const glm::mat3 nm(model);
    static const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    static const float vs[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (int d = 0; d < 3; ++d) {
        // d is the axis the face looks along, and u and w are the other two in cyclic order: d = 2
        // gives u = 0 and w = 1, the top and bottom faces. The cube has side 1 around the origin,
        // so the model's scale is the finished size.
        const int u = (d + 1) % 3, w = (d + 2) % 3;
        for (int s = -1; s <= 1; s += 2) {
            glm::vec3 n(0);
            n[d] = static_cast<float>(s);
            glm::vec3 c[4];
            for (int k = 0; k < 4; ++k) {
                c[k][d] = 0.5f * s;
                c[k][u] = us[k];
                c[k][w] = vs[k];
            }
            const glm::vec3 tn = TurnNormal(nm, n);
            const glm::vec3 p0 = Apply(model, c[0]), p1 = Apply(model, c[1]), p2 = Apply(model, c[2]), p3 = Apply(model, c[3]);
            // Corners 0, 1, 2 and 0, 2, 3 split the face along one diagonal, which makes 6
            // vertices per face and 36 per box.
            Put(*this, p0, tn, color);
            Put(*this, p1, tn, color);
            Put(*this, p2, tn, color);
            Put(*this, p0, tn, color);
            Put(*this, p2, tn, color);
            Put(*this, p3, tn, color);
        }
    }
}

void Builder::Cylinder(const glm::mat4& model, const glm::vec3& color, int32_t segments) {
    const glm::mat3 nm(model);
    // Fewer than 3 segments would enclose no volume, so the request is raised to 3, and
    // maxSegments caps it. Each segment adds 12 vertices: 8 segments make 96.
    const int n = std::max(3, std::min(segments, maxSegments));
    // the caps' normals and centres are the same for every segment
    const glm::vec3 topN = TurnNormal(nm, {0, 0, 1}), bottomN = TurnNormal(nm, {0, 0, -1});
    const glm::vec3 top = Apply(model, {0, 0, 0.5f}), bottom = Apply(model, {0, 0, -0.5f});
    for (int i = 0; i < n; ++i) {
        const float a0 = i * TwoPi / n, a1 = (i + 1) * TwoPi / n;
        const glm::vec3 b0(0.5f * std::cos(a0), 0.5f * std::sin(a0), -0.5f), b1(0.5f * std::cos(a1), 0.5f * std::sin(a1), -0.5f);
        const glm::vec3 t1(b1.x, b1.y, 0.5f), t0(b0.x, b0.y, 0.5f);
        // The side normal is taken halfway between the two edges, so each side is shaded as one
        // flat strip.
        const float m = (a0 + a1) / 2;
        const glm::vec3 sideN = TurnNormal(nm, {std::cos(m), std::sin(m), 0});
        const glm::vec3 B0 = Apply(model, b0), B1 = Apply(model, b1), T0 = Apply(model, t0), T1 = Apply(model, t1);
        Put(*this, B0, sideN, color);
        Put(*this, B1, sideN, color);
        Put(*this, T1, sideN, color);
        Put(*this, B0, sideN, color);
        Put(*this, T1, sideN, color);
        Put(*this, T0, sideN, color);
        Put(*this, top, topN, color);
        Put(*this, T0, topN, color);
        Put(*this, T1, topN, color);
        Put(*this, bottom, bottomN, color);
        Put(*this, B1, bottomN, color);
        Put(*this, B0, bottomN, color);
    }
}

void Builder::Sphere(const glm::mat4& model, const glm::vec3& color, int32_t segments) {
    const glm::mat3 nm(model);
    const int n = std::max(4, std::min(segments, maxSegments));
    const int rings = n / 2;
    // Kept as floats so that the latitudes are centred on the equator. With n = 12 there are 6
    // rings, quarter is 3 and half is 6, so the rows run from -90 to 90 degrees in steps of 30.
    const float quarter = n / 4.0f, half = n / 2.0f;
    // the corner grid once per sphere, local and placed: each corner is shared by four quads
    constexpr int kMax = 65;
    glm::vec2 around[kMax];  // (cos, sin) of the longitude
    glm::vec2 up[kMax];      // (cos, sin) of the latitude
    for (int j = 0; j <= n; ++j) {
        const float t = j * TwoPi / n;
        around[j] = {std::cos(t), std::sin(t)};
    }
    for (int i = 0; i <= rings; ++i) {
        const float p = (i - quarter) * Pi / half;
        up[i] = {std::cos(p), std::sin(p)};
    }
    // These buffers keep their memory between calls, so a frame with many spheres does not
    // allocate for each. Each thread has its own pair, and every call overwrites the entries it
    // uses.
    static thread_local std::vector<glm::vec3> local, placed;
    // A row has one corner more than there are segments. The last repeats the first longitude, so
    // the quad loop can step to k00 + 1 without wrapping round.
    const size_t stride = static_cast<size_t>(n + 1);
    local.resize(stride * static_cast<size_t>(rings + 1));
    placed.resize(local.size());
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= n; ++j) {
            const glm::vec3 q(0.5f * around[j].x * up[i].x, 0.5f * around[j].y * up[i].x, 0.5f * up[i].y);
            local[i * stride + j] = q;
            placed[i * stride + j] = Apply(model, q);
        }
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < n; ++j) {
            const size_t k00 = i * stride + j, k10 = k00 + 1, k01 = k00 + stride, k11 = k01 + 1;
            // The middle of the quad's diagonal, taken from the local sphere around the origin,
            // points outwards and serves as the normal for both triangles.
            const glm::vec3 mid = (local[k00] + local[k11]) / 2.0f;
            const glm::vec3 normal = TurnNormal(nm, mid / glm::length(mid));
            Put(*this, placed[k00], normal, color);
            Put(*this, placed[k10], normal, color);
            Put(*this, placed[k11], normal, color);
            Put(*this, placed[k00], normal, color);
            Put(*this, placed[k11], normal, color);
            Put(*this, placed[k01], normal, color);
        }
    }
}

void Builder::RingArc(const glm::mat4& model, const glm::vec3& color, float fraction, int32_t segments) {
    const glm::mat3 nm(model);
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    const float sweep = f * TwoPi;
    // At least one segment is made, so a fraction of 0 gives two triangles without area and no
    // division by zero. A fraction of 0.25 with 20 segments gives 5 segments over a quarter turn.
    const int n = std::max(1, static_cast<int>(segments * fraction));
    for (int k = 0; k < n; ++k) {
        // The arc starts at -90 degrees, the -y side, and runs anticlockwise seen from +z, so a
        // quarter ends at +x.
        const float a0 = k * sweep / n - 1.5708f, a1 = (k + 1) * sweep / n - 1.5708f;
        const glm::vec3 d0(std::cos(a0), std::sin(a0), 0), d1(std::cos(a1), std::sin(a1), 0);
        Triangle(0.32f * d0, 0.5f * d0, 0.5f * d1, {0, 0, 1}, model, nm, color);
        Triangle(0.32f * d0, 0.5f * d1, 0.32f * d1, {0, 0, 1}, model, nm, color);
    }
}

void Builder::Quad(const glm::vec3& center, const glm::vec3& axisU, const glm::vec3& axisV, float width, float height,
                   const glm::vec3& color) {
    const glm::vec3 u = axisU * (width / 2), v = axisV * (height / 2);
    // The quad faces the way the cross product points: +x and +y give +z, and swapping the axes
    // turns it over. The axes should have length 1, as width and height set the size, and must not
    // be parallel, or the normal would be zero.
    const glm::vec3 n = glm::cross(axisU, axisV);
    const glm::mat4 id(1);
    const glm::mat3 nid(1);
    Triangle(center - u - v, center + u - v, center + u + v, n, id, nid, color);
    Triangle(center - u - v, center + u + v, center - u + v, n, id, nid, color);
}

void Builder::Rod(const glm::vec3& from, const glm::vec3& to, float diameter, const glm::vec3& color) {
    const glm::vec3 delta = to - from;
    const float len = glm::length(delta);
    glm::mat4 m = glm::translate(glm::mat4(1), (from + to) * 0.5f);
    if (len > 0.001f) {
        const glm::vec3 d = delta / len;
        // This is the z axis crossed with d, the axis that swings an upright cylinder onto the
        // rod's direction.
        const glm::vec3 axis(-d.y, d.x, 0);
        const float al = glm::length(axis);
        // A rod along z has no such axis and needs no turn. That also holds for one pointing
        // straight down, because the cylinder is the same at both ends.
        if (al > 0.001f) m = glm::rotate(m, std::acos(std::clamp(d.z, -1.0f, 1.0f)), axis / al);
    }
    // The scale is applied last here, so it acts first on a point: the cylinder gets its length
    // along z before it is turned.
    m = glm::scale(m, glm::vec3(diameter, diameter, len));
    Cylinder(m, color, 8);
}

}  // namespace Tamsek
