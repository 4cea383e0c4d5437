// Loading the characters and held items: the protagonist, the model cache and the model pass.
#include <epoxy/gl.h>

#include <cstdio>
#include <stdexcept>

#include "Engine/Graphics/Texture2D.h"
#include "Engine/Models/SkinnedModel.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

// The order is fixed: entries 0 to 2 are the left foot and 3 to 5 the right. It also sets the
// order of footMarkerNodes.
constexpr const char* kSoleMarkers[6] = {"LeftHeelContact",  "LeftBallContact",  "LeftToeContact",
                                         "RightHeelContact", "RightBallContact", "RightToeContact"};

}  // namespace

// The load succeeds as a whole or not at all. A missing file, clip or marker throws, and the
// handler prints a warning and resets the pointer, so code that uses the protagonist must test it
// for null.
void Session::LoadProtagonist() {
    try {
        protagonist = std::make_unique<Vorn::Models::SkinnedModel>();
        protagonist->Load((spec.dir / "Models" / "protagonist.gltf").string());
        ClampModelTextures(*protagonist);
        int* clips[5] = {&clipIdle, &clipWalk, &clipJog, &clipCrouchIdle, &clipCrouchWalk};
        const char* names[5] = {"Idle", "Walk", "Jog", "CrouchIdle", "CrouchWalk"};
        bool ok = true;
        for (int i = 0; i < 5; ++i) {
            *clips[i] = protagonist->FindClip(names[i]);
            // The index is tested before it is used, and a clip of zero length counts as missing.
            ok = ok && *clips[i] >= 0 && protagonist->clips[static_cast<size_t>(*clips[i])].duration > 0.0f;
        }
        if (!ok) throw std::runtime_error("protagonist.gltf needs Idle, Walk, Jog, CrouchIdle and CrouchWalk");
        for (int i = 0; i < 6; ++i) {
            int found = -1;
            // The search stops at the first node with the marker's name, so a duplicate further on
            // is ignored.
            for (size_t n = 0; n < protagonist->nodes.size() && found < 0; ++n)
                if (protagonist->nodes[n].name == kSoleMarkers[i]) found = static_cast<int>(n);
            if (found < 0) throw std::runtime_error(std::string("protagonist.gltf needs sole marker ") + kSoleMarkers[i]);
            footMarkerNodes[i] = found;
        }
        protagonistNodes.assign(protagonist->nodes.size(), glm::mat4(1.0f));
        // Poses the skeleton once in Idle, so the bones hold a valid pose before the first update.
        protagonist->EvaluatePose(clipIdle, 0.0f, true, 1.0f);
        std::printf("[veyl] Loaded rigged protagonist (%zu bones, %zu clips)\n", protagonist->bones.size(),
                    protagonist->clips.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[veyl] Protagonist load warning: %s\n", e.what());
        protagonist.reset();
    }
}

// Returns a pointer the cache owns, so callers must not delete it. It is null for an empty name or
// a failed load.
Vorn::Models::SkinnedModel* Session::GetModel(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = modelCache.find(name); it != modelCache.end()) return it->second.get();
    try {
        auto model = std::make_unique<Vorn::Models::SkinnedModel>();
        model->Load((spec.dir / "Models" / (name + ".gltf")).string());
        ClampModelTextures(*model);
        // A rigged model gets a pose right away, here with no clip chosen (-1).
        if (!model->bones.empty()) model->EvaluatePose(-1, 0.0f, false, 1.0f);
        return modelCache.emplace(name, std::move(model)).first->second.get();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[veyl] Model load warning (%s): %s\n", name.c_str(), e.what());
        // The failure is cached as null, so the file is not tried again and the warning appears
        // once per name.
        modelCache[name] = nullptr;
        return nullptr;
    }
}

// Applies the current texture quality and stops the edges from wrapping, which would bleed colour
// from the opposite side at the borders. It needs a current GL context and leaves no 2D texture
// bound on the active unit.
void Session::ClampModelTextures(Vorn::Models::SkinnedModel& model) {
    for (const Vorn::Models::ModelMesh& mesh : model.meshes) {
        if (!mesh.texture || !mesh.texture->id) continue;
        glBindTexture(GL_TEXTURE_2D, mesh.texture->id);
        ApplyTextureFiltering(textureQuality);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Stricter than GetModel: a walking NPC without its clips or hand throws. RightHand must belong to
// a bone; a loose node of that name is not enough.
void Session::CheckWalkingModel(const std::string& name) {
    const Vorn::Models::SkinnedModel* model = GetModel(name);
    bool hand = false;
    if (model) {
        for (const Vorn::Models::ModelBone& bone : model->bones)
            hand = hand || (bone.node >= 0 && static_cast<size_t>(bone.node) < model->nodes.size() &&
                            model->nodes[static_cast<size_t>(bone.node)].name == "RightHand");
    }
    if (!model || model->FindClip("Idle") < 0 || model->FindClip("Walk") < 0 || !hand)
        throw std::runtime_error("Veyl walking NPC needs Idle, Walk and RightHand in " + name);
}

// Fills the cache ahead of play, so later GetModel calls find their entry and do not read files.
// Failed loads only warn, but the exception from CheckWalkingModel passes on to the caller.
void Session::LoadViewmodel() {
    GetModel(data.tuning.watch_view.model);
    for (const char* name : {"viewmodel_right_arm", "item_vhsc_tape", "prop_briefcase"}) GetModel(name);
    for (const InventoryItemDef& item : data.tuning.inventory.items) GetModel(item.model);
    GetModel("item_keypad");
    for (const SceneData& scene : data.scenes) {
        for (const PropDef& prop : scene.props)
            if (!prop.model.empty()) GetModel(prop.model);
        for (const NpcDef& npc : scene.npcs) {
            if (npc.model.empty()) continue;
            GetModel(npc.model);
            if (npc.kind == "observer" || npc.kind == "trench") CheckWalkingModel(npc.model);
        }
    }
}

}  // namespace Veyl
