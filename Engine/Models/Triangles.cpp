/*
 * Copies the usable faces of an assimp mesh into one flat index list and tallies what it leaves
 * out. TriangleIndices adds to a tally the caller passes in, so one tally can run over several
 * meshes; SkippedFacesLine turns it into text and ReportSkippedFaces prints that. The set of files
 * already reported is the only state kept between calls.
 */
#include "Engine/Models/Triangles.h"

#include <assimp/mesh.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace Vorn::Models {

void SkippedFaces::AddMesh(const std::string& name) {
    if (std::find(meshes.begin(), meshes.end(), name) == meshes.end()) meshes.push_back(name);
}

std::vector<uint32_t> TriangleIndices(const aiMesh* mesh, SkippedFaces& skipped, bool keepPolygons) {
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(mesh->mNumFaces) * 3);
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        // The null test comes first, so the loop below never reads a missing index array.
        bool kept = face.mIndices && (face.mNumIndices == 3 || (keepPolygons && face.mNumIndices > 3));
        // One index out of range drops the whole face: with 4 vertices, the face 0, 1, 4 is
        // skipped.
        for (unsigned i = 0; kept && i < face.mNumIndices; ++i) kept = face.mIndices[i] < mesh->mNumVertices;
        if (!kept) {
            ++skipped.faces;
            continue;
        }
        indices.insert(indices.end(), face.mIndices, face.mIndices + face.mNumIndices);
    }
    return indices;
}

std::string SkippedFacesLine(const std::string& file, const SkippedFaces& skipped) {
    if (skipped.faces == 0 && skipped.meshes.empty()) return {};
    std::string line = "model " + file + ": skipped ";
    if (skipped.faces > 0) line += std::to_string(skipped.faces) + " point and line faces";
    if (!skipped.meshes.empty()) {
        if (skipped.faces > 0) line += "; ";
        line += "meshes without triangles: ";
        for (size_t i = 0; i < skipped.meshes.size(); ++i) {
            if (i > 0) line += ", ";
            line += skipped.meshes[i].empty() ? "(unnamed)" : skipped.meshes[i];
        }
    }
    return line;
}

bool ReportSkippedFaces(const std::string& file, const SkippedFaces& skipped) {
    const std::string line = SkippedFacesLine(file, skipped);
    // Returns before the file is recorded, so a later load that does skip something can still
    // print.
    if (line.empty()) return false;
    // A game that places one model many times loads it many times.
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Testing and recording are one step under the lock, so two threads cannot both print the
        // same file.
        if (!reported.insert(file).second) return false;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return true;
}

}  // namespace Vorn::Models
