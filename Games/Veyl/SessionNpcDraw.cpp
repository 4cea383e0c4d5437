// NPC drawing until the animated version lands: each NPC model stands at its entry's pose.
#include <glm/gtc/matrix_transform.hpp>

#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Models/SkinnedModel.h"
#include "Games/Veyl/Session.h"

namespace Veyl {

void Session::DrawNpcs(ShaderProgram& shader, const SceneData& scene, bool shadowPass) {
    for (const NpcDef& npc : scene.npcs) {
        if (!NpcVisible(npc)) continue;
        Vorn::Models::SkinnedModel* model = GetModel(npc.model);
        if (!model) continue;
        // Only the "observer" kind is drawn with the uniform at 0; the shadow pass leaves it
        // untouched.
        if (!shadowPass && scene.void_enabled) shader.SetInt("uVoidEnable", npc.kind == "observer" ? 0 : 1);
        glm::mat4 M = glm::translate(glm::mat4(1.0f), glm::vec3(npc.pos.x, npc.pos.y, npc.pos.z));
        // GLM multiplies on the right, so a vertex is scaled, then turned, then moved, and npc.pos
        // is not itself scaled or turned. The added pi is a half turn: a yaw of 90 gives 270
        // degrees.
        M = glm::rotate(M, glm::radians(npc.yaw) + 3.14159265f, glm::vec3(0, 1, 0));
        M = glm::scale(M, glm::vec3(npc.scale));
        shader.SetInt("uHasBones", 0);
        model->Draw(shader, M, "", 0);
        // Uniforms outlast a draw, so an observer's 0 would otherwise carry over to what this
        // shader draws next.
        if (!shadowPass && scene.void_enabled) shader.SetInt("uVoidEnable", 1);
    }
    // Reached even when the loop drew nothing, so the uniform is 0 on return either way.
    shader.SetInt("uHasBones", 0);
}

}  // namespace Veyl
