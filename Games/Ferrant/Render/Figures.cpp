// Static models baked into stored meshes with banded vertex light, and skinned figures posed
// from clips and joint turns, drawn into a target of their own and composed with outlines.
#include <epoxy/gl.h>
#include <stb_image.h>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ImageLimits.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Models/ModelFiles.h"
#include "Games/Ferrant/Render/Renderer.h"

namespace Ferrant {

namespace {

// LoadFigure refuses a model with more bones than this, and its error text ties the number to
// Shaders/skin.vert, so the shader and that text have to change with it.
constexpr int kMaxBones = 48;

// Taken from the steady clock, so a change of the system time cannot distort a load time; only the
// difference between two readings means anything.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The name becomes part of a path under Models, so both loaders call this before they touch the
// disk.
void CheckName(const std::string& name) {
    if (!IsAssetName(name)) throw std::runtime_error("'" + name + "' is not a model name (letters, digits, _ and -)");
}

// The band a face normal falls in under the fixed model light.
float BandLevel(const glm::vec3& normal, float shadow, float mid, float lit) {
    // The squares 0.25 + 0.64 + 0.16 add up to 1.05, so the division gives a vector of unit length
    // and the dot product below is a cosine. A normal straight up gives about 0.78 and is lit, (0,
    // 0, -1) gives 0.39 and is mid, (0, 0, 1) gives -0.39 and is in shadow.
    const glm::vec3 light = glm::vec3(-0.5f, 0.8f, -0.4f) / std::sqrt(1.05f);
    const float d = glm::dot(normal, light);
    if (d > 0.45f) return lit;
    if (d > -0.1f) return mid;
    return shadow;
}

// Base colour wins over diffuse, and only the first texture of either kind is looked at. An empty
// result means the material names no texture.
std::string MaterialTexture(const aiMaterial* material) {
    aiString path;
    if (material->GetTextureCount(aiTextureType_BASE_COLOR) > 0 &&
        material->GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS)
        return path.C_Str();
    if (material->GetTextureCount(aiTextureType_DIFFUSE) > 0 &&
        material->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS)
        return path.C_Str();
    return {};
}

// Filtering is state of the texture object, so it lasts until the next call. Neither mode uses
// mipmaps.
void SetFiltering(Vorn::Models::SkinnedModel& model, bool linear) {
    for (const Vorn::Models::ModelMesh& mesh : model.meshes) {
        if (!mesh.texture) continue;
        glBindTexture(GL_TEXTURE_2D, mesh.texture->id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Multiplying by the inverse offset takes the offset back out of the palette matrix; the fourth
// column of what remains is the bone's position in model space under the current pose. The index
// is not checked here.
glm::vec3 BoneOrigin(const Vorn::Models::SkinnedModel& model, int bone) {
    return glm::vec3((model.palette[bone] * glm::inverse(model.bones[bone].offset))[3]);
}

}  // namespace

// Bakes the model through the same open mesh state that scripts use and ends it with EndMesh. The
// id is stored only on success, so a load that throws is tried again on the next call, while
// textures it had already uploaded stay cached.
int Renderer::LoadModel(const std::string& name) {
    if (const auto it = models.find(name); it != models.end()) return it->second;
    CheckName(name);
    // The scripts may be in the middle of a mesh: theirs is set aside while the model builds.
    const bool keptOpen = meshOpen;
    std::map<unsigned, std::vector<MeshVertex>> keptQuads = std::move(openQuads);
    const double keptStart = meshStart;
    // A map that has been moved from may still hold entries, so it is emptied explicitly before
    // the model fills it.
    openQuads.clear();
    const double start = NowMs();
    // The destructor gives the scripts their mesh back on a normal return and on every throw
    // below. It refers to keptQuads, so it must be declared after it and thus be destroyed first.
    struct Restore {
        Renderer& r;
        bool open;
        std::map<unsigned, std::vector<MeshVertex>>& quads;
        double start;
        ~Restore() {
            r.meshOpen = open;
            r.openQuads = std::move(quads);
            r.meshStart = start;
        }
    } restore{*this, keptOpen, keptQuads, keptStart};

    const std::filesystem::path file = Vorn::Package::AssetPath(root / "Models" / (name + ".gltf"));
    const std::string path = file.generic_string();
    Assimp::Importer importer;
    // The importer takes ownership of the handler and deletes it. It also owns the scene, so
    // sceneData is valid only while the importer lives.
    importer.SetIOHandler(new Assets::ModelFiles());
    // Pre-transforming bakes the node transforms into the vertices, which is why the loop below
    // can go straight through the meshes without walking the node tree. Smooth normals are
    // generated only for meshes that have none.
    const aiScene* sceneData =
        importer.ReadFile(path, aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_PreTransformVertices);
    if (!sceneData || (sceneData->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !sceneData->mRootNode)
        throw std::runtime_error("cannot load the model " + path + " (" + importer.GetErrorString() + ")");

    const std::filesystem::path gameFolder = Vorn::Package::AssetPath(root).lexically_normal();
    meshOpen = true;
    meshStart = 0;
    for (unsigned m = 0; m < sceneData->mNumMeshes; ++m) {
        const aiMesh* mesh = sceneData->mMeshes[m];
        if (!mesh) continue;
        glm::vec3 colour(1.0f);
        unsigned texture = whiteTexture;
        if (mesh->mMaterialIndex < sceneData->mNumMaterials && sceneData->mMaterials[mesh->mMaterialIndex]) {
            const aiMaterial* material = sceneData->mMaterials[mesh->mMaterialIndex];
            aiColor4D c;
            if (material->Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS ||
                material->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
                colour = {c.r, c.g, c.b};
            std::string given = MaterialTexture(material);
            // Assimp marks a texture embedded in the model with a leading '*'. Such a mesh keeps
            // whiteTexture and shows its material colour alone.
            if (!given.empty() && given[0] != '*') {
                std::replace(given.begin(), given.end(), '\\', '/');
                const std::filesystem::path full = (file.parent_path() / given).lexically_normal();
                // The normalized path is the cache key, so "a/../skin.png" and "skin.png" share
                // one texture, also between models.
                const std::string key = full.generic_string();
                const auto known = modelTextures.find(key);
                if (known != modelTextures.end()) {
                    texture = known->second;
                } else {
                    const std::string fail = "cannot load the texture " + key + " of the model " + name;
                    // A texture outside the game's own folder is never read.
                    const std::filesystem::path inside = full.lexically_relative(gameFolder);
                    // A relative path that starts with ".." leads out of the folder, as
                    // "../Other/a.png" does; an empty one means no relative path exists, for
                    // example between different drives.
                    if (inside.empty() || *inside.begin() == "..") throw std::runtime_error(fail);
                    std::string bytes;
                    // stb_image takes the length as an int, so a larger file has to be refused
                    // before the cast below.
                    if (!Vorn::Package::ReadFile(full, bytes) || bytes.size() > size_t(INT32_MAX))
                        throw std::runtime_error(fail);
                    const std::string tooLarge = Vorn::Textures::DeclaredSizeRefusal(
                        reinterpret_cast<const stbi_uc*>(bytes.data()), bytes.size());
                    if (!tooLarge.empty()) throw std::runtime_error(fail + " (" + tooLarge + ")");
                    int w = 0, h = 0, comp = 0;
                    // The flip setting is global to stb_image. Rows are kept top first here to
                    // match the turned V coordinate below, and the setting goes back to 1 before a
                    // failed decode can throw.
                    stbi_set_flip_vertically_on_load(0);
                    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                          int(bytes.size()), &w, &h, &comp, 4);
                    stbi_set_flip_vertically_on_load(1);
                    if (!data) throw std::runtime_error(fail);
                    glGenTextures(1, &texture);
                    glBindTexture(GL_TEXTURE_2D, texture);
                    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                    glBindTexture(GL_TEXTURE_2D, 0);
                    stbi_image_free(data);
                    modelTextures[key] = texture;
                }
            }
        }
        // Meshes with the same texture gather in one list, whichever material they came from.
        std::vector<MeshVertex>& list = openQuads[texture];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            // Triangulation leaves points and lines as they are, so they are dropped here.
            if (face.mNumIndices != 3) continue;
            for (unsigned i = 0; i < 3; ++i) {
                const unsigned index = face.mIndices[i];
                if (index >= mesh->mNumVertices) continue;
                const aiVector3D& p = mesh->mVertices[index];
                glm::vec2 uv(0.0f, 1.0f);
                if (mesh->mTextureCoords[0]) uv = {mesh->mTextureCoords[0][index].x, 1.0f - mesh->mTextureCoords[0][index].y};
                glm::vec3 n(0.0f, 1.0f, 0.0f);
                if (mesh->mNormals) {
                    const glm::vec3 given(mesh->mNormals[index].x, mesh->mNormals[index].y, mesh->mNormals[index].z);
                    // A zero normal cannot be normalized; it keeps the upward default.
                    if (glm::dot(given, given) > 0.0f) n = glm::normalize(given);
                }
                // The band is fixed at load from the model's own axes: turning the mesh later does
                // not relight it, and new band values do not reach meshes already baked.
                const float level = BandLevel(n, bandShadow, bandMid, bandLit);
                // Clamping comes first because a band above 1 would overflow the byte. Level 0.5
                // on a white channel gives 127.5, stored as 127.
                auto channel = [level](float c) { return uint8_t(std::trunc(std::clamp(level * c, 0.0f, 1.0f) * 255.0f)); };
                list.push_back({p.x, p.y, p.z, uv.x, uv.y, channel(colour.r), channel(colour.g), channel(colour.b), 255});
            }
        }
    }
    const int id = EndMesh();
    models[name] = id;
    AddLoadStat(modelStats, NowMs() - start, name);
    return id;
}

// The figure lives behind a unique_ptr, so the returned reference survives later loads and ends
// only with ClearModels. It is stored last, so a failed load leaves no entry.
Renderer::Figure& Renderer::LoadFigure(const std::string& name) {
    if (const auto it = figures.find(name); it != figures.end()) return *it->second;
    CheckName(name);
    const double start = NowMs();
    auto figure = std::make_unique<Figure>();
    figure->model = std::make_unique<Vorn::Models::SkinnedModel>();
    figure->model->Load((root / "Models" / (name + ".gltf")).generic_string());
    Vorn::Models::SkinnedModel& model = *figure->model;
    if (model.bones.size() > size_t(kMaxBones))
        throw std::runtime_error("the model " + name + " has " + std::to_string(model.bones.size()) +
                                 " bones; Shaders/skin.vert takes 48");
    SetFiltering(model, false);

    std::vector<int> boneOfNode(model.nodes.size(), -1);
    for (size_t b = 0; b < model.bones.size(); ++b) {
        const int node = model.bones[b].node;
        if (node < 0 || node >= int(model.nodes.size())) continue;
        boneOfNode[node] = int(b);
        const std::string& nodeName = model.nodes[node].name;
        // The first bone with "Hips" in its name becomes the root that PoseFigure pins.
        if (figure->root < 0 && nodeName.find("Hips") != std::string::npos) figure->root = int(b);
        // A joint answers to its full name and to the part after the last colon, so "rig:Hand" is
        // also found as "Hand". emplace keeps the first bone when names collide.
        figure->joints.emplace(nodeName, int(b));
        const size_t colon = nodeName.rfind(':');
        if (colon != std::string::npos) figure->joints.emplace(nodeName.substr(colon + 1), int(b));
    }
    figure->descendants.assign(model.bones.size(), {});
    for (size_t b = 0; b < model.bones.size(); ++b) {
        // Each bone climbs its parents and enters the list of every bone it passes, itself
        // included. In a chain hips, spine, head, the head lands in all three lists. Nodes without
        // a bone are passed over.
        for (int node = model.bones[b].node; node >= 0 && node < int(model.nodes.size()); node = model.nodes[node].parent)
            if (boneOfNode[node] >= 0) figure->descendants[boneOfNode[node]].push_back(int(b));
    }
    AddLoadStat(figureStats, NowMs() - start, name);
    return *(figures[name] = std::move(figure));
}

// A miss is cached too, as the negative index FindClip gave, so an unknown clip is searched for
// only once.
int Renderer::ClipIndex(Figure& figure, const std::string& clip) {
    const auto it = figure.clips.find(clip);
    if (it != figure.clips.end()) return it->second;
    const int index = figure.model->FindClip(clip);
    figure.clips[clip] = index;
    return index;
}

double Renderer::ClipLength(const std::string& name, const std::string& clip) {
    Figure& figure = LoadFigure(name);
    const int index = ClipIndex(figure, clip);
    return index < 0 ? 0.0 : double(figure.model->clips[index].duration);
}

// Read from the last line up, as a vertex meets it: scale, turn about Z, X, then Y, mirror when
// flat, move. Angles are in radians, and width scales both X and Z.
glm::mat4 Renderer::FigureMatrix(const Placement& p) const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(float(p.x), float(p.y), float(p.z)));
    if (flat) m = glm::scale(m, glm::vec3(1.0f, -1.0f, 1.0f));
    m = glm::rotate(m, float(p.turnY), glm::vec3(0, 1, 0));
    if (p.turnX != 0) m = glm::rotate(m, float(p.turnX), glm::vec3(1, 0, 0));
    if (p.turnZ != 0) m = glm::rotate(m, float(p.turnZ), glm::vec3(0, 0, 1));
    return glm::scale(m, glm::vec3(float(p.size * p.width), float(p.size * p.height), float(p.size * p.width)));
}

void Renderer::QueueFigure(FigureDraw draw) { figureQueue.push_back(std::move(draw)); }

// The pose is written into the palette of the shared model, so it holds only until the next call
// for the same figure. A caller must draw or read it before posing again.
void Renderer::PoseFigure(Figure& figure, const FigureDraw& draw, glm::mat4& model) {
    Vorn::Models::SkinnedModel& m = *figure.model;
    const int a = ClipIndex(figure, draw.clipA);
    const float weight = std::clamp(draw.weight, 0.0f, 1.0f);
    if (draw.clipB.empty() || weight >= 0.999f)
        m.EvaluatePose(a, float(draw.timeA), draw.loopA, 1.0f);
    else
        m.BlendPose(a, float(draw.timeA), draw.loopA, ClipIndex(figure, draw.clipB), float(draw.timeB), draw.loopB,
                    weight);
    // Turns apply in list order on top of the clip. Each pivot is read from the palette as earlier
    // turns left it, so turning a parent first also moves the pivot of its child.
    for (const JointTurn& turn : draw.turns) {
        if (turn.bone < 0 || turn.bone >= int(m.bones.size())) continue;
        const glm::vec3 pivot = BoneOrigin(m, turn.bone);
        const glm::mat4 around = glm::translate(glm::mat4(1.0f), pivot) *
                                 glm::mat4_cast(glm::quat(glm::vec3(turn.x, turn.y, turn.z))) *
                                 glm::translate(glm::mat4(1.0f), -pivot);
        // The list includes the bone itself, so the joint and all that hangs from it swing as one
        // piece.
        for (int b : figure.descendants[turn.bone]) m.palette[b] = around * m.palette[b];
    }
    model = draw.model;
    // Pinning cancels the root's sideways travel in the clip. A negative pinHeight leaves the
    // height alone; otherwise a root at 0.9 with pinHeight 1.0 is lifted by 0.1, in model units,
    // before draw.model scales it.
    if (draw.pin && figure.root >= 0) {
        const glm::vec3 p = BoneOrigin(m, figure.root);
        const float h = draw.pinHeight >= 0 ? draw.pinHeight - p.y : 0.0f;
        model = model * glm::translate(glm::mat4(1.0f), glm::vec3(-p.x, h, -p.z));
    }
}

// Runs the same posing as DrawFigures, so the point matches what is drawn. It overwrites the
// figure's palette, which does no harm to queued draws because each is posed again right before
// drawing.
std::optional<glm::vec3> Renderer::JointPosition(const std::string& name, const std::string& joint, FigureDraw pose) {
    Figure& figure = LoadFigure(name);
    const auto it = figure.joints.find(joint);
    if (it == figure.joints.end()) return std::nullopt;
    glm::mat4 model;
    PoseFigure(figure, pose, model);
    const glm::vec3 local = BoneOrigin(*figure.model, it->second);
    const glm::vec4 world = model * glm::vec4(local, 1.0f);
    if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z)) return std::nullopt;
    return glm::vec3(world);
}

// Doubles from 8 until half a block covers the outline width plus one, in target pixels. Width 2
// at detail 2 gives 6, so 8 becomes 16. Widths above 4 count as 4, negative ones as 0.
int Renderer::OutlineBlock(double width, int detail) {
    const double w = ((width > 0 ? std::min(width, 4.0) : 0.0) + 1) * detail;
    int block = 8;
    if (w > 4)
        while (block / 2 < w) block *= 2;
    return block;
}

void Renderer::DrawFigures(const std::string& name, double opacity, bool outline, double width, double inkColour,
                           double edgeColour) {
    if (!current) {
        figureQueue.clear();
        return;
    }
    // Copied now because SetTarget changes the current target, and the end of the method has to
    // return to this one.
    const std::string keptName = currentName;
    const int W = current->width, H = current->height;
    Flush2D();
    // Clearing obeys the scissor box and the depth mask, so both must be out of the way before
    // glClear.
    glDisable(GL_SCISSOR_TEST);
    SetTarget(name, W, H);
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    // Unless flat, the depth already there is kept and the figures are tested against it.
    glClear(GL_COLOR_BUFFER_BIT | (flat ? GL_DEPTH_BUFFER_BIT : 0));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    skin->Use();
    skin->SetMat4("uViewProj", glm::value_ptr(viewProj));
    skin->SetInt("albedoMap", 0);
    // Built from the camera axes, this light follows the view, unlike the fixed one baked into
    // models.
    const glm::vec3 light = glm::normalize(-0.55f * cameraAxes[0] + 0.75f * cameraAxes[1] + 0.45f * cameraAxes[2]);
    skin->SetVec3("uLight", glm::value_ptr(light));
    glUniform3f(skin->Uniform("uBands"), bandShadow, bandMid, bandLit);
    // The queue is taken out first, so a figure that fails to load and throws does not come back
    // in the next call.
    std::vector<FigureDraw> queue = std::move(figureQueue);
    figureQueue.clear();
    for (const FigureDraw& draw : queue) {
        Figure& figure = LoadFigure(draw.figure);
        if ((pixelScale > 1) != figure.linear) {
            figure.linear = pixelScale > 1;
            SetFiltering(*figure.model, figure.linear);
            skin->Use();
        }
        glm::mat4 model;
        PoseFigure(figure, draw, model);
        glUniform4fv(skin->Uniform("uMul"), 1, glm::value_ptr(draw.mul));
        glUniform4fv(skin->Uniform("uFlash"), 1, glm::value_ptr(draw.flash));
        glUniform4fv(skin->Uniform("uCloth"), 1, glm::value_ptr(draw.cloth));
        glUniform4fv(skin->Uniform("uHot"), 1, glm::value_ptr(draw.hot));
        figure.model->Draw(*skin, model);
        ++sceneDrawCalls;
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    blockSize = 0;

    if (outline && pixelScale > 1) {
        const int block = OutlineBlock(width, pixelScale);
        // Fetched before SetTarget, after which current is the reduced target and its size is what
        // uSize receives. The size rounds up, so 1000 pixels in blocks of 16 make 63 and the edge
        // is covered.
        const unsigned figureTexture = current->texture();
        SetTarget(name + "-near", (W + block - 1) / block, (H + block - 1) / block);
        nearProgram->Use();
        nearProgram->SetVec2("uSize", float(current->width), float(current->height));
        nearProgram->SetInt("tex", 0);
        nearProgram->SetFloat("uBlock", float(block));
        glDisable(GL_BLEND);
        FullQuad(figureTexture, true);
        nearTexture = current->texture();
        blockSize = block;
    }
    SetTarget(keptName, W, H);
    DrawTarget(name, opacity, outline ? ink.get() : nullptr, inkColour, 0, 0, 0, 0, edgeColour, outline ? width : 0);
    if (blockSize != 0) {
        blockSize = 0;
        // Unit 1 goes back to whiteTexture so the near texture does not stay bound there while a
        // later call renders into it. Unit 0 is made active again because glBindTexture acts on
        // the active unit.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glActiveTexture(GL_TEXTURE0);
    }
}

// Drops every stored mesh, not just those from LoadModel, so all mesh ids and figure references
// held elsewhere become invalid. Open quads go as well, since they are keyed by textures deleted
// here. The GL context must be current.
void Renderer::ClearModels() {
    for (auto& [id, mesh] : meshes) {
        glDeleteBuffers(1, &mesh.buffer);
        glDeleteVertexArrays(1, &mesh.array);
    }
    meshes.clear();
    models.clear();
    figures.clear();
    figureQueue.clear();
    openQuads.clear();
    meshOpen = false;
    meshStart = 0;
    for (auto& [path, texture] : modelTextures) glDeleteTextures(1, &texture);
    modelTextures.clear();
}

}  // namespace Ferrant
