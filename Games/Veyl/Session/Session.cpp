/*
 * Starts a session, moves it between scenes, reloads its data while it runs and shuts it down. The
 * constructor's order matters: the data scripts come first, because the options, textures, maps
 * and start scene read them, and EnterScene runs once the maps can supply floor heights.
 * EnterScene rebuilds the player, camera, tape and booth state from the scene's data, while the
 * NPC states and the loop's countdown outlast it. ReloadScripts repeats the loading steps on the
 * live session without entering the scene again. Construction and destruction both need the OpenGL
 * context to be current.
 */
#include "Games/Veyl/Session/Session.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/App/GameFactory.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Audio/SoundBank.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Models/SkinnedModel.h"
#include "Engine/Platform/Input.h"

namespace Veyl {

namespace {

// Milliseconds since the last call (the first call starts the watch).
class Stopwatch {
public:
    // The watch is already running from construction, so the first lap has a length too. The
    // steady clock keeps a change of the system time out of the figures.
    double Lap() {
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
        return ms;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

// Rounds a 0..1 volume to a step of ten percent: 0.37 becomes 3.7, rounds to 4 and gives 40.
// Values outside the range end at 0 or 100.
int VolumeStep(float v) { return std::clamp(static_cast<int>(std::lround(v * 100.0f / 10.0f)) * 10, 0, 100); }

Session::Session(bool audioOn, const GameSpec& givenSpec, const std::string& /*savePath: no save file*/)
    : spec(givenSpec), textures(std::filesystem::path("Games/Veyl/Textures")) {
    // 1. Defaults and the objects that own GL names.
    volume = 1.0f;
    settingsOpen = false;
    display = Vorn::Settings::DisplaySettings{};
    display.mode = -1;
    crtStrength = 1.0f;
    for (auto& p : primitives) p = std::make_unique<GpuMesh>();
    // Holds no attributes; a core-profile context still needs some vertex array bound before it
    // will draw.
    glGenVertexArrays(1, &fullscreenVao);

    // 2. The data scripts and their sounds.
    Stopwatch watch;
    // The game's own files (scripts, scenes, sounds, maps, models) refused here are the player's
    // to mend: start-up says why and stops, with no crash report.
    Vorn::Games::RefuseOnError([&] { LoadData(); });
    startupSplit.data = watch.Lap();

    // 3. Start values out of the data.
    negativeOn = data.tuning.negative.default_on;
    wallClockSec = data.rules.wall_start_sec;
    watchClockSec = data.rules.wrist_start_sec;
    loopLength = loopRemaining = data.rules.loop_initial_sec;
    volumePercent = VolumeStep(data.tuning.audio_volume);
    display.vsync = true;
    display.frameLimit = 0;

    // 4, 5. Options.
    const auto& args = spec.gameArgs;
    if (auto it = args.find("classic"); it != args.end() && it->second == "1") resolutionMode = 0;
    widescreen = data.tuning.widescreen;
    // When given, the option overrides the tuning both ways: any value other than these three
    // turns widescreen off.
    if (auto it = args.find("widescreen"); it != args.end())
        widescreen = it->second == "1" || it->second == "true" || it->second == "on";

    // 6. Textures, primitives, the overlay batch and the editor.
    watch.Lap();
    textures.Init(spec.dir);
    BuildPrimitiveMeshes(*primitives[0], *primitives[1], *primitives[2]);
    overlay.CreateBatch();
    editor.Init(spec);
    // The lap dropped before the textures keeps the time spent on options out of this figure.
    startupSplit.textures = watch.Lap();

    // 7. Shaders, the protagonist, the maps, then every model the game draws.
    Vorn::Games::RefuseOnError([&] { LoadShaders(); });
    startupSplit.shaders = watch.Lap();
    LoadProtagonist();
    startupSplit.models = watch.Lap();
    Vorn::Games::RefuseOnError([&] { LoadMaps(); });
    startupSplit.maps = watch.Lap();
    Vorn::Games::RefuseOnError([&] { LoadViewmodel(); });
    // Added, not assigned, because the models load in two parts with the maps timed in between.
    startupSplit.models += watch.Lap();

    // 8. Sound output.
    audioEnabled = audioOn;
    audio.Open(audioEnabled);
    audio.masterVolume.store(static_cast<float>(volumePercent) / 100.0f);

    // 9. The start scene.
    int start = 0;
    if (auto it = args.find("scene"); it != args.end()) {
        int n = 0;
        for (char c : it->second) {
            if (c < '0' || c > '9') break;
            // The cap keeps a long row of digits from overflowing: at most 1,000,000 * 10 + 9 is
            // computed, which fits an int.
            n = std::min(n * 10 + (c - '0'), 1000000);
        }
        // The option counts from 1, so "3" and "3x" both give index 2. An empty value, 0, 7 or a
        // word starts in the first scene.
        start = n >= 1 && n <= 6 ? n - 1 : 0;
    }
    EnterScene(start, "");

    // 10. Showcase options, then the boot intro.
    LoadTrailerClips();
    GrantTestItems();
    StartBootIntro();

    // 11. Raw mouse look.
    mouseLookId = Vorn::Input::AddMouseLookListener([this](float dx, float dy, float, float) {
        lookDelta[0] += dx;
        lookDelta[1] += dy;
    });
}

// The warmer, listener, video and audio are stopped before the objects below are released. Those
// are freed here by hand, not in the reverse order of their declaration.
Session::~Session() {
    warmer.Close();
    Vorn::Input::RemoveMouseLookListener(mouseLookId);
    video.Close();
    audio.Close();
    for (Vorn::Gl::RenderTarget* target : {&shadowMaps[0], &shadowMaps[1], &sceneTarget, &ssaoTarget, &worldDepth})
        target->Release();
    if (fullscreenVao) glDeleteVertexArrays(1, &fullscreenVao);
    avShader.reset();
    ssaoShader.reset();
    shadowShader.reset();
    skinShader.reset();
    worldShader.reset();
    protagonist.reset();
    protagonistNodes.clear();
    modelCache.clear();
    for (WorldMap& map : maps) map.meshes.clear();
    for (auto& p : primitives) p.reset();
}

// Reads everything into a fresh copy and changes data and audio only after the last check, so a
// script error during a reload leaves the running values in place.
void Session::LoadData() {
    GameData fresh = LoadTuningAndRules(spec);
    const std::string folder = (spec.dir / "Audio").string();
    std::vector<std::string> hintClips;
    for (const BoothHint& h : fresh.rules.hints) hintClips.push_back(h.clip);
    const Vorn::Audio::SampleTable* hints = Vorn::Audio::LoadSoundBank(folder, hintClips, 1);
    const std::string& latchClip = fresh.rules.door_unlock.clip;
    const Vorn::Audio::SampleTable* latch = Vorn::Audio::LoadSoundBank(folder, {latchClip}, 1);
    // A latch file that is there but damaged has been named by the bank and left empty: the
    // door then opens silently rather than the game not starting. Only a sound with no file at
    // all stops start-up.
    const std::string latchFile = folder + "/" + (latchClip.rfind('?', 0) == 0 ? latchClip.substr(1) : latchClip) + "_0";
    const bool latchThere = Vorn::Package::Exists(latchFile + ".wav") || Vorn::Package::Exists(latchFile + ".ogg");
    if (!latch || latch->empty() || ((*latch)[0].empty() && !latchThere))
        throw std::runtime_error("Missing or empty Veyl latch sound: " + latchClip);
    // audio keeps pointers into the bank's tables, so those must stay alive as long as it can play
    // from them.
    audio.latchSound.store(&(*latch)[0]);
    audio.latchGain.store(fresh.rules.door_unlock.gain);
    // Four slots are filled in the order of the rules' hints; a slot without a clip gets null,
    // which also clears what an earlier load put there.
    for (size_t i = 0; i < 4; ++i) audio.hintSounds[i].store(hints && i < hints->size() ? &(*hints)[i] : nullptr);
    data.tuning = std::move(fresh.tuning);
    data.rules = std::move(fresh.rules);
    data.scenes = std::move(fresh.scenes);
    data.tape_playback_scene = fresh.tape_playback_scene;
}

void Session::LoadMaps() {
    textures.Load("sky_soundstage", data.tuning.negative.sky, true, true);
    for (int i = 0; i < 6; ++i) {
        const SceneData& scene = data.scenes[static_cast<size_t>(i)];
        WorldMap& map = maps[static_cast<size_t>(i)];
        if (scene.void_enabled) textures.Load("fracture", scene.fracture_mask, false, true);
        if (!scene.map_file.empty()) map.Load(spec.dir / "Maps" / scene.map_file);
        // Worked out again on each load, so wires removed from a script disappear after a reload.
        map.hasWires = !scene.wires.empty();
        if (map.hasWires) BuildWireMesh(scene.wires, map.wireMesh);
        // Resizing keeps the states of NPCs already there and adds default ones for new entries.
        npcStates[static_cast<size_t>(i)].resize(scene.npcs.size());
    }
}

void Session::EnterScene(int index, const std::string& entry) {
    lockedMsgTimer = inspectTimer = playbackClock = pickupPopTime = 0.0f;
    if (index == 4) hintsDone = true;
    // An index out of range goes to the nearest scene, so 9 enters scene 5.
    sceneIndex = std::clamp(index, 0, 5);
    const SceneData& scene = data.scenes[static_cast<size_t>(sceneIndex)];
    const WorldMap& map = maps[static_cast<size_t>(sceneIndex)];
    npcStates[static_cast<size_t>(sceneIndex)].resize(scene.npcs.size());

    // An entry name the scene does not know falls back to its ordinary spawn.
    SpawnPoint spawn = scene.spawn;
    if (!entry.empty())
        if (auto it = scene.entries.find(entry); it != scene.entries.end()) spawn = it->second;
    playerPos = glm::vec3(spawn.pos.x, spawn.pos.y, spawn.pos.z);
    if (map.loaded) playerPos.y = map.FloorHeight(playerPos.x, playerPos.z, playerPos.y + 0.15f);

    bodyYaw = spawn.yaw * kDegToRad;
    camYaw = spawn.cam_yaw * kDegToRad;
    camPitch = spawn.cam_pitch * kDegToRad;
    velocity = glm::vec3(0.0f);
    moveSpeed = stridePhase = 0.0f;

    // A distance of 0 or less in the scene means none of its own, and the indoor or outdoor tuning
    // is used.
    camDistance = scene.cam_dist > 0 ? scene.cam_dist
                  : scene.indoor     ? data.tuning.cam_dist_indoor
                                     : data.tuning.cam_dist_outdoor;
    // Standing puts the eye 1.54 above the feet and a full crouch 1.06. crouch is not reset, so it
    // carries over from the last scene.
    eyePos = playerPos + glm::vec3(0, 1.54f - 0.48f * crouch, 0);
    snapTarget = glm::vec3(0.0f);
    snapActive = false;
    snapTimer = 0.0f;
    entryGrace = 0.75f;
    suspicion = 0.0f;
    focusKind.clear();
    focusPos = glm::vec3(0.0f);
    focusIndex = -1;

    playbackTape = scene.tape_scene ? scene.tape_id : 0;
    playbackTime = 0.0f;

    if (scene.tape_scene) {
        negativeOn = data.tuning.negative.default_on;
        const Vorn::Input::InputState& in = Vorn::Input::State();
        // The held buttons are read at once and the blend set to its end, so a tape entered with
        // the button down starts with the camcorder already up.
        const bool raise = pad.triggerHeld || in.mouseDown[1] || in.keyDown[GLFW_KEY_V];
        camcorderRaised = raise;
        raiseBlend = raise ? 1.0f : 0.0f;
        observerState = 0;
        observerTimer = observerStridePhase = observerBlend = 0.0f;
        observerRouteIndex = 0;
        observerWalking = false;
        for (const NpcDef& npc : scene.npcs) {
            if (npc.kind != "observer") continue;
            observerPos = glm::vec3(npc.pos.x, npc.pos.y, npc.pos.z);
            observerYaw = npc.yaw * kDegToRad;
            // The first observer in the list is used; with none, the previous position stays.
            break;
        }
    }

    ResetBooth();

    playbackClockRunning = playbackTape != 1;
    // Only an idle loop is filled, so leaving the street and coming back does not give the time
    // back.
    if (sceneIndex == 1 && !loopActive) {
        loopRemaining = loopLength;
        loopActive = true;
    }
}

// Without a break the last matching NPC wins; with none, the caller stays where it was.
void Session::PlaceCaller() {
    for (const NpcDef& npc : data.scenes[1].npcs) {
        if (npc.kind != "trench") continue;
        callerPos = glm::vec3(npc.pos.x, npc.pos.y, npc.pos.z);
        callerYaw = npc.yaw * kDegToRad;
    }
}

void Session::ReloadScripts() {
    try {
        LoadData();
        // The cached shadow layer was drawn from the old maps, so it must be redrawn.
        staticShadowValid = false;
        LoadMaps();
        LoadViewmodel();
        // Past stage 0 the caller is left where it stands, so a reload does not pull it back to
        // its start.
        if (sceneIndex == 1 && boothStage == 0) PlaceCaller();
        std::printf("[veyl] Reloaded Lua scripts & 3D maps cleanly.\n");
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[veyl] Lua reload error: %s\n", e.what());
    }
}

}  // namespace Veyl
