#pragma once
// Only triangles are drawn: point and line faces of a model (point clouds, wireframes) are left
// out of the index lists, and a mesh left with no triangle is skipped and named once per file.
#include <cstdint>
#include <string>
#include <vector>

struct aiMesh;

namespace Vorn::Models {

// What a load left out.
struct SkippedFaces {
    std::vector<std::string> meshes;  // meshes with faces but no triangle, each named once
    uint64_t faces = 0;               // point, line and broken faces left out of every mesh
    void AddMesh(const std::string& name);
};

// The indices of the mesh's triangles in face order; a point or line face, or one that names a
// vertex the mesh lacks, is counted in skipped and left out. Faces of more corners are kept
// with keepPolygons (a caller that imported without triangulating asked for them), else skipped.
std::vector<uint32_t> TriangleIndices(const aiMesh* mesh, SkippedFaces& skipped, bool keepPolygons = false);

// The line for a file that left something out:
//   "model <file>: skipped N point and line faces; meshes without triangles: a, b"
// (either half alone when the other is empty), or empty when nothing was left out.
std::string SkippedFacesLine(const std::string& file, const SkippedFaces& skipped);

// Prints that line on standard error the first time it is asked for a file in this process;
// true when it printed.
bool ReportSkippedFaces(const std::string& file, const SkippedFaces& skipped);

}  // namespace Vorn::Models
