/*
 * Builds the whole data set by running the scripts in one sandboxed Lua state: tuning, then rules,
 * then each scene with its optional overlay, and last the checks across scenes. The rules must
 * precede the scenes because their npc_head table is applied to every scene. The first problem
 * leaves as an exception, so the caller never gets a partly loaded GameData.
 */
#include <filesystem>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Games/Veyl/Data/GameData.h"

namespace Veyl {

GameData LoadTuningAndRules(const Vorn::Games::GameSpec& spec) {
    sol::state lua;
    Vorn::Scripts::OpenSandbox(lua);
    const Vorn::Scripts::ScriptFolder folder{spec.dir, spec.mod, spec.level};
    GameData data;

    WithScript(lua, "tuning.lua", [&] {
        sol::table t = RunTableScript(lua, folder, "tuning.lua");
        LoadPresentation(t, data.tuning);
        LoadFeel(t, data.tuning);
    });
    // Kept for the scenes' NPCs; released before the state closes.
    sol::table npcHead;
    WithScript(lua, "rules.lua", [&] {
        sol::table t = RunTableScript(lua, folder, "rules.lua");
        LoadRules(t, data.rules, npcHead);
    });

    for (int i = 0; i < 6; ++i) {
        const std::string name = kSceneScripts[i];
        SceneData& scene = data.scenes[static_cast<size_t>(i)];
        WithScript(lua, name, [&] { scene = ReadSceneTable(RunTableScript(lua, folder, name), i); });
        if (scene.tape_scene) {
            const bool known = scene.tape_id == 1 || scene.tape_id == 2;
            // The known test comes first, so an id of 0 never becomes index -1. A slot that is no
            // longer -1 means an earlier scene claimed that tape.
            if (!known || data.tape_playback_scene[static_cast<size_t>(scene.tape_id - 1)] != -1)
                throw std::runtime_error(scene.key + " needs a unique tape_id of 1 or 2");
            data.tape_playback_scene[static_cast<size_t>(scene.tape_id - 1)] = i;
        }
        // Only a loose overlay beside the game's own scripts counts; its text is found as any script's.
        const std::string overlay = "edits_" + scene.key + ".lua";
        const std::filesystem::path loose = Vorn::Package::AssetPath(spec.dir / "Scripts" / overlay);
        // With an error code, a path that can't be examined counts as having no overlay instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(loose, ec)) {
            WithScript(lua, overlay, [&] {
                sol::table t = RunTableScript(lua, folder, overlay);
                MergeOverlay(scene, ReadSceneTable(t, i), t);
            });
        }
        // Applied after the merge, so the heads go to the NPCs of the finished scene.
        WithScript(lua, "rules.lua", [&] { ApplyNpcHeads(npcHead, scene); });
    }
    CrossCheck(data);
    return data;
}

}  // namespace Veyl
