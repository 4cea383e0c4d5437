/*
 * Turns a map file into drawable GPU meshes plus two plain collision lists, and answers movement
 * and ray queries with simple geometry. Load reads the file through LoadMap, picks each mesh's
 * kind from its name, then fills the meshes and, by kind, the floor triangles or wall boxes that
 * FloorHeight and PushOutOfWalls later scan from end to end. The queries touch no GL, but a
 * context must be current wherever a GpuMesh is made, filled or destroyed. The primitives and
 * wires are built as plain vertex and index lists first, so their shapes can be checked without a
 * context.
 */
#include "Games/Veyl/World/WorldMap.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Models/ModelFiles.h"
#include "Games/Veyl/World/Textures.h"

namespace Veyl {

// Needs a current GL context. WorldMap holds its wire mesh by value, so merely constructing a
// WorldMap needs one too.
GpuMesh::GpuMesh() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
}

GpuMesh::~GpuMesh() {
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
}

// Replaces whatever the buffers held, so a mesh can be filled again. Empty lists leave an index
// count of 0.
void GpuMesh::Upload(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices) {
    indexCount = static_cast<int>(indices.size());
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The element buffer binding is stored in the vertex array, so this must happen while that
    // array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // The offsets 12 and 24 follow the layout of MeshVertex: two vec3 fields of 12 bytes each,
    // then the uv. A change to that struct must be matched here.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
    glBindVertexArray(0);
}

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

MapMeshKind KindFromName(const std::string& name) {
    if (StartsWith(name, "floor_")) return MapMeshKind::floor;
    if (StartsWith(name, "wall_")) return MapMeshKind::wall;
    if (StartsWith(name, "layer2020_")) return MapMeshKind::layer2020;
    if (StartsWith(name, "voidsolid_")) return MapMeshKind::voidSolid;
    if (StartsWith(name, "voidclimax_")) return MapMeshKind::voidClimax;
    // Must be tested before the shorter "glass_", which would match these names as well and cost
    // them their wall box.
    if (StartsWith(name, "glass_solid_")) return MapMeshKind::glassSolid;
    if (StartsWith(name, "glass_")) return MapMeshKind::glass;
    return MapMeshKind::plain;
}

MapImport LoadMap(const std::filesystem::path& path) {
    const std::filesystem::path full = Vorn::Package::AssetPath(path).lexically_normal();
    const std::string name = full.string();
    Assimp::Importer importer;
    // The importer takes ownership of the handler and deletes it.
    importer.SetIOHandler(new Assets::ModelFiles());
    // Together with the sort by primitive type below, this drops points and lines. With
    // triangulation, the indices that remain come in threes, as the floor loop in Load expects.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene* scene = importer.ReadFile(name, aiProcess_Triangulate | aiProcess_GenNormals | aiProcess_SortByPType);
    // Assimp itself refuses a file whose every mesh the primitive sort removed.
    const std::string error = importer.GetErrorString();
    // Comes before the general check, which would also catch this null scene and report it as a
    // file that cannot be loaded.
    if (!scene && error.find("No meshes remaining") != std::string::npos)
        throw std::runtime_error("Map file contains no meshes: " + name);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode)
        throw std::runtime_error("Cannot load map file: " + name + " (" + importer.GetErrorString() + ")");
    MapImport out;
    Vorn::Models::CollectNodeMeshes(scene, scene->mRootNode, glm::mat4(1.0f), out.set);
    if (out.set.meshes.empty()) throw std::runtime_error("Map file contains no meshes: " + name);
    // Starts from a real mesh instead of zero, so the origin is not drawn into the bounds: meshes
    // spanning x 5 to 6 and 8 to 9 give 5 to 9.
    out.boundsMin = out.set.meshes[0].boundsMin;
    out.boundsMax = out.set.meshes[0].boundsMax;
    for (const auto& m : out.set.meshes) {
        out.boundsMin = glm::min(out.boundsMin, m.boundsMin);
        out.boundsMax = glm::max(out.boundsMax, m.boundsMax);
    }
    return out;
}

// A failure midway keeps the meshes already added, with loaded left false, so callers must go by
// the result and not by whether the lists are empty. The wires are not touched.
bool WorldMap::Load(const std::filesystem::path& path) {
    meshes.clear();
    floorTriangles.clear();
    wallBoxes.clear();
    loaded = false;
    try {
        MapImport imported = LoadMap(path);
        meshes.reserve(imported.set.meshes.size());
        for (const Vorn::Models::MeshData& data : imported.set.meshes) {
            if (data.positions.empty() || data.indices.empty()) continue;
            MapMesh mesh;
            mesh.name = data.name;
            mesh.color = data.colour;
            mesh.boundsMin = data.boundsMin;
            mesh.boundsMax = data.boundsMax;
            mesh.kind = KindFromName(data.name);
            ParseMaterialName(data.materialName, mesh);
            // Set after the material name is parsed, so the floor rule has the last word.
            if (mesh.kind == MapMeshKind::floor) mesh.castShadow = false;

            std::vector<MeshVertex> vertices(data.positions.size());
            for (size_t i = 0; i < data.positions.size(); ++i) {
                vertices[i].position = data.positions[i];
                vertices[i].normal = i < data.normals.size() ? data.normals[i] : glm::vec3(0, 1, 0);
                vertices[i].uv = i < data.texCoords.size() ? data.texCoords[i] : glm::vec2(0);
            }
            mesh.gpu = std::make_unique<GpuMesh>();
            mesh.gpu->Upload(vertices, data.indices);

            if (mesh.kind == MapMeshKind::floor) {
                // Written as i + 2 < size because size() - 2 would wrap around for a short
                // unsigned size. A trailing incomplete triple is ignored.
                for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
                    const uint32_t ia = data.indices[i], ib = data.indices[i + 1], ic = data.indices[i + 2];
                    if (ia >= data.positions.size() || ib >= data.positions.size() || ic >= data.positions.size())
                        continue;
                    const glm::vec3 a = data.positions[ia], b = data.positions[ib], c = data.positions[ic];
                    // Twice the signed area of the triangle seen from above. An upright triangle
                    // gives 0 and cannot be stood on; the sign only tells the winding, hence the
                    // fabs below.
                    const float area = (b.z - a.z) * (c.x - a.x) - (c.z - a.z) * (b.x - a.x);
                    if (std::fabs(area) < 0.00001f) continue;
                    FloorTriangle t{a, b, c, std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}),
                                    std::min({a.z, b.z, c.z}), std::max({a.z, b.z, c.z}), std::max({a.y, b.y, c.y})};
                    floorTriangles.push_back(t);
                }
            } else if (mesh.kind == MapMeshKind::wall || mesh.kind == MapMeshKind::glassSolid ||
                       mesh.kind == MapMeshKind::layer2020 || mesh.kind == MapMeshKind::voidSolid) {
                // One mesh makes one axis-aligned box from its bounds, whatever its real shape, so
                // an L-shaped wall in a single mesh also blocks its inner corner.
                WallBox box{mesh.boundsMin, mesh.boundsMax, mesh.kind == MapMeshKind::layer2020,
                            mesh.kind == MapMeshKind::voidSolid};
                // Thickens only the collision box; the bounds kept in the mesh stay as imported.
                // Height is never changed.
                if (box.max.x - box.min.x < 0.08f) {
                    box.min.x -= 0.05f;
                    box.max.x += 0.05f;
                }
                if (box.max.z - box.min.z < 0.08f) {
                    box.min.z -= 0.05f;
                    box.max.z += 0.05f;
                }
                wallBoxes.push_back(box);
            }
            // The move empties the local mesh, so everything that reads it has to come earlier.
            meshes.push_back(std::move(mesh));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[veyl] Map load failed (%s): %s\n", path.string().c_str(), e.what());
        return false;
    }
    loaded = true;
    return true;
}

float WorldMap::FloorHeight(float x, float z, float y) const {
    const float reach = y + 0.36f;
    // Stands for "nothing found". The final test compares with a much higher limit, so floors must
    // lie above -100000.
    float best = -1000000.0f;
    for (const FloorTriangle& t : floorTriangles) {
        // A cheap rejection with some slack; the exact edge test is the one on w and v.
        if (x < t.minX - 0.01f || x > t.maxX + 0.01f || z < t.minZ - 0.01f || z > t.maxZ + 0.01f) continue;
        // Goes by the highest corner, not by the height at this point.
        if (t.maxY > reach) continue;
        // Solves p = v * e1 + w * e2 in the xz plane, so v is the weight of corner b and w that of
        // c. With e1 = (2, 0), e2 = (0, 2) and p = (0.5, 1), v is 0.25 and w is 0.5; their sum is
        // below 1, so p is inside.
        const glm::vec2 e1(t.b.x - t.a.x, t.b.z - t.a.z), e2(t.c.x - t.a.x, t.c.z - t.a.z), p(x - t.a.x, z - t.a.z);
        const float d11 = glm::dot(e1, e1), d22 = glm::dot(e2, e2), d12 = glm::dot(e1, e2);
        const float den = d11 * d22 - d12 * d12;
        if (std::fabs(den) < 1e-8f) continue;
        const float w = (d11 * glm::dot(e2, p) - d12 * glm::dot(e1, p)) / den;
        const float v = (d22 * glm::dot(e1, p) - d12 * glm::dot(e2, p)) / den;
        // The small tolerance keeps a point on the edge shared by two triangles from missing both
        // through rounding.
        if (w < -0.00001f || v < -0.00001f || v + w > 1.00001f) continue;
        const float h = t.a.y + (t.c.y - t.a.y) * w + (t.b.y - t.a.y) * v;
        if (h <= reach) best = std::max(best, h);
    }
    return best > -100000.0f ? best : y;
}

// Treats the body as an upright cylinder of radius r. The boxes are taken in list order, each one
// working from the position the previous push left.
void WorldMap::PushOutOfWalls(glm::vec3& position, float r, bool skipLayer2020, bool skipVoidSolid) const {
    for (const WallBox& box : wallBoxes) {
        if ((box.layer2020 && skipLayer2020) || (box.voidSolid && skipVoidSolid)) continue;
        // The body counts from 0.16 to 1.72 above its feet: lower boxes are stepped over, higher
        // ones pass overhead.
        if (position.y + 0.16f > box.max.y || box.min.y > position.y + 1.72f) continue;
        // The nearest point of the box in plan. It equals the position itself when the centre is
        // inside, which makes d2 zero.
        const float cx = std::clamp(position.x, box.min.x, box.max.x);
        const float cz = std::clamp(position.z, box.min.z, box.max.z);
        const float dx = position.x - cx, dz = position.z - cz;
        const float d2 = dx * dx + dz * dz;
        if (d2 >= r * r) continue;
        // Keeps the direction and sets the distance to r: with the face at x = 1, the centre at
        // 1.3 and r = 0.5, x becomes 1.5. The limit avoids dividing by zero.
        if (d2 > 0.000001f) {
            const float d = std::sqrt(d2);
            position.x = cx + dx / d * r;
            position.z = cz + dz / d * r;
            continue;
        }
        // The centre is inside, so it leaves through the nearest face; a tie goes to z. In a box 0
        // to 4 in x and 0 to 1 in z, the point (1, 0.8) has gx = 1 and gz = 0.2 and ends at z = 1
        // + r.
        const float gz = std::min(position.z - box.min.z, box.max.z - position.z);
        const float gx = std::min(position.x - box.min.x, box.max.x - position.x);
        if (gz > gx)
            position.x = position.x < (box.min.x + box.max.x) * 0.5f ? box.min.x - r : box.max.x + r;
        else
            position.z = position.z < (box.min.z + box.max.z) * 0.5f ? box.min.z - r : box.max.z + r;
    }
}

// Narrows the range tmin to tmax by each axis's pair of planes. The result is in multiples of d,
// so it is a distance only for a unit direction. A miss returns maxDistance, the same as an entry
// exactly there.
float RayBoxDistance(const glm::vec3& o, const glm::vec3& d, float maxDistance, const glm::vec3& min,
                     const glm::vec3& max) {
    float tmin = 0.0f, tmax = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these planes never crosses them, so only its origin decides, and no
        // division by zero occurs.
        if (std::fabs(d[axis]) < 0.000001f) {
            if (o[axis] < min[axis] || o[axis] > max[axis]) return maxDistance;
            continue;
        }
        float t1 = (min[axis] - o[axis]) / d[axis], t2 = (max[axis] - o[axis]) / d[axis];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return maxDistance;
    }
    return tmin;
}

namespace {

void AddQuad(std::vector<MeshVertex>& v, std::vector<uint32_t>& idx, const glm::vec3 (&corners)[4],
             const glm::vec3& normal) {
    static const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Taken before the corners are added, so the new indices point at this quad and not at earlier
    // ones.
    const uint32_t base = static_cast<uint32_t>(v.size());
    for (int i = 0; i < 4; ++i) v.push_back({corners[i], normal, uv[i]});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
}

}  // namespace

// Any value other than 0 and 1 gives the floor quad. Cube faces share no vertices, since each
// needs its own normal and uv.
void PrimitiveGeometry(int which, std::vector<MeshVertex>& v, std::vector<uint32_t>& idx) {
    v.clear();
    idx.clear();
    const float h = 0.5f;
    if (which == 0) {
        AddQuad(v, idx, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});
        AddQuad(v, idx, {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}, {0, 0, -1});
        AddQuad(v, idx, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, {-1, 0, 0});
        AddQuad(v, idx, {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}}, {1, 0, 0});
        AddQuad(v, idx, {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}}, {0, 1, 0});
        AddQuad(v, idx, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});
    } else if (which == 1) {
        AddQuad(v, idx, {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {0, 0, 1});
    } else {
        AddQuad(v, idx, {{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}}, {0, 1, 0});
    }
}

void BuildPrimitiveMeshes(GpuMesh& cube, GpuMesh& quad, GpuMesh& floorQuad) {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    // The order must match the numbers PrimitiveGeometry takes.
    GpuMesh* meshes[3] = {&cube, &quad, &floorQuad};
    for (int i = 0; i < 3; ++i) {
        PrimitiveGeometry(i, v, idx);
        meshes[i]->Upload(v, idx);
    }
}

void WireGeometry(const std::vector<WireDef>& wires, std::vector<MeshVertex>& v, std::vector<uint32_t>& idx) {
    v.clear();
    idx.clear();
    for (const WireDef& w : wires) {
        const glm::vec3 a(w.a.x, w.a.y, w.a.z), b(w.b.x, w.b.y, w.b.z);
        // Runs from b at t = 0 to a at t = 1. The factor 4t(1 - t) is 0 at both ends and 1 in the
        // middle, so sag is the drop at the centre; at t = 0.25 it is 0.75 of that.
        auto point = [&](float t) { return b + (a - b) * t - glm::vec3(0, 4 * t * (1 - t) * w.sag, 0); };
        for (int i = 1; i <= 12; ++i) {
            const glm::vec3 start = point(static_cast<float>(i - 1) / 12.0f), end = point(static_cast<float>(i) / 12.0f);
            const glm::vec3 d = end - start;
            // A horizontal vector across the segment. The 0.001 keeps it from being zero on a
            // vertical segment, where normalize would divide by zero.
            const glm::vec3 side = glm::normalize(glm::vec3(-d.z + 0.001f, 0, d.x + 0.001f)) * 0.018f;
            AddQuad(v, idx, {start - side, start + side, end + side, end - side}, {0, 1, 0});
            // A second, upright ribbon crosses the flat one, so the wire does not vanish when seen
            // edge-on.
            const glm::vec3 up(0, 0.018f, 0);
            AddQuad(v, idx, {start - up, start + up, end + up, end - up}, {1, 0, 0});
        }
    }
}

void BuildWireMesh(const std::vector<WireDef>& wires, GpuMesh& mesh) {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    WireGeometry(wires, v, idx);
    mesh.Upload(v, idx);
}

}  // namespace Veyl
