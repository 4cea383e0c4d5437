/*
 * Assembles a complete glTF 2.0 document as strings, so a test can produce a map without asset
 * files. BoxMesh and FloorMesh return FixtureMesh values whose mode and colour a test may still
 * change; WriteMap then packs the geometry of the whole list into one binary string, encodes it
 * with Base64 and writes the JSON around it. Mesh, node and material share the index of their list
 * entry, so two meshes with the same material name still get separate materials.
 */
#pragma once
// Test support: small glTF map files written from a list of meshes (one primitive each, the
// buffer embedded as a data URI).
#include <glm/glm.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

namespace Veyl::Testing {

// Names go into the JSON as they are, without escaping, so they must contain no quotes or
// backslashes. Indices count from the mesh's own first position.
struct FixtureMesh {
    std::string name;
    std::string material;
    std::vector<glm::vec3> positions;
    std::vector<uint32_t> indices;
    int mode = 4;  // 4 triangles, 1 lines, 0 points
    glm::vec3 colour{1.0f};
};

// Turns each three bytes into four characters of six bits, so bytes 1, 2, 3 become 0, 16, 8, 3 and
// read "AQID". Empty input gives an empty string.
inline std::string Base64(const std::string& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts to uint8_t matter where char is signed: a byte above 127 would otherwise
        // sign-extend and overwrite the bits of its neighbours.
        const uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += table[(n >> k) & 63];
    }
    // One byte left fills two characters, the low four bits being zero: 255 gives "/w==".
    if (i + 1 == in.size()) {
        const uint32_t n = uint8_t(in[i]) << 16;
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const uint32_t n = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += table[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Nine significant digits bring a float back exactly, so the bounds in the JSON equal the values
// in the buffer.
inline std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A box from min to max as 24 corners and 36 indices, named and with a material.
inline FixtureMesh BoxMesh(const std::string& name, const std::string& material, glm::vec3 lo, glm::vec3 hi) {
    FixtureMesh m{name, material, {}, {}};
    const glm::vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Each face runs counterclockwise seen from outside, in the order +z, -z, -x, +x, +y, -y.
    // Corners are repeated per face, which is why 8 points become 24.
    const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {0, 4, 7, 3}, {5, 1, 2, 6}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    for (const auto& f : faces) {
        // Taken before the face's corners are added: the second face has base 4 and indices 4, 5,
        // 6, 4, 6, 7.
        const uint32_t base = static_cast<uint32_t>(m.positions.size());
        for (int k : f) m.positions.push_back(c[k]);
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
    }
    return m;
}

// A flat floor quad at height y.
inline FixtureMesh FloorMesh(const std::string& name, float x0, float z0, float x1, float z1, float y,
                             const std::string& material = "m_carpet") {
    // Starts at z1 so that the quad faces up, provided x0 < x1 and z0 < z1.
    return {name, material, {{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}}, {0, 1, 2, 0, 2, 3}};
}

inline void WriteMap(const std::filesystem::path& path, const std::vector<FixtureMesh>& meshes) {
    std::string bin, accessors, views, gltfMeshes, nodes, materials, sceneNodes;
    // Appends one block to the binary and its bufferView to the JSON. The padding keeps each
    // offset a multiple of four, as glTF asks for float and 32-bit index data.
    auto view = [&](const void* data, size_t bytes) {
        while (bin.size() % 4) bin.push_back('\0');
        const size_t offset = bin.size();
        bin.append(static_cast<const char*>(data), bytes);
        if (!views.empty()) views += ",";
        views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" + std::to_string(bytes) + "}";
    };
    int viewCount = 0, accessorCount = 0;
    for (size_t i = 0; i < meshes.size(); ++i) {
        const FixtureMesh& m = meshes[i];
        // Coordinates must lie within plus or minus 1e9 for these starting bounds to be replaced.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        view(m.positions.data(), m.positions.size() * sizeof(glm::vec3));
        if (!accessors.empty()) accessors += ",";
        // glTF requires min and max on position accessors. Mesh i owns accessors 2i (positions)
        // and 2i + 1 (indices), with bufferViews numbered alike.
        accessors += "{\"bufferView\":" + std::to_string(viewCount++) + ",\"componentType\":5126,\"count\":" +
                     std::to_string(m.positions.size()) + ",\"type\":\"VEC3\",\"min\":[" + Num(lo.x) + "," +
                     Num(lo.y) + "," + Num(lo.z) + "],\"max\":[" + Num(hi.x) + "," + Num(hi.y) + "," + Num(hi.z) + "]}";
        const int posAccessor = accessorCount++;
        view(m.indices.data(), m.indices.size() * sizeof(uint32_t));
        accessors += ",{\"bufferView\":" + std::to_string(viewCount++) + ",\"componentType\":5125,\"count\":" +
                     std::to_string(m.indices.size()) + ",\"type\":\"SCALAR\"}";
        const int idxAccessor = accessorCount++;
        if (i) {
            gltfMeshes += ",";
            nodes += ",";
            materials += ",";
            sceneNodes += ",";
        }
        gltfMeshes += "{\"name\":\"" + m.name + "\",\"primitives\":[{\"attributes\":{\"POSITION\":" +
                      std::to_string(posAccessor) + "},\"indices\":" + std::to_string(idxAccessor) +
                      ",\"mode\":" + std::to_string(m.mode) + ",\"material\":" + std::to_string(i) + "}]}";
        materials += "{\"name\":\"" + m.material + "\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" +
                     Num(m.colour.x) + "," + Num(m.colour.y) + "," + Num(m.colour.z) + ",1]}}";
        nodes += "{\"name\":\"" + m.name + "\",\"mesh\":" + std::to_string(i) + "}";
        sceneNodes += std::to_string(i);
    }
    // Built last, because the buffer's length and its encoded text need the finished binary.
    const std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + sceneNodes +
                             "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + gltfMeshes + "],\"materials\":[" +
                             materials + "],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
                             "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) +
                             ",\"uri\":\"data:application/octet-stream;base64," + Base64(bin) + "\"}]}";
    Vorn::Testing::WriteBytes(path, json);
}

}  // namespace Veyl::Testing
