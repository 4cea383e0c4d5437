#pragma once
// The Veyl game's session: it owns the data, textures, maps, models, shaders, render targets,
// sound output, overlay, editor, video player and all run-time state.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/Platform/RenderTarget.h"
#include "Engine/Models/SkinnedModel.h"
#include "Games/Veyl/Audio/AudioOut.h"
#include "Games/Veyl/Data/GameData.h"
#include "Games/Veyl/Editor/WorldEditor.h"
#include "Games/Veyl/Session/PadState.h"
#include "Games/Veyl/Session/VariantWarmer.h"
#include "Games/Veyl/Session/WarmRecord.h"
#include "Games/Veyl/Render/Overlay.h"
#include "Games/Veyl/Video/VideoPlayer.h"
#include "Games/Veyl/World/Textures.h"
#include "Games/Veyl/World/WorldMap.h"

struct ShaderProgram;

namespace Veyl {

using Vorn::Games::GameSpec;

// The run-time state of one NPC of a scene.
struct NpcState {
    float seenTime = 0.0f;
    float headYaw = 0.0f, headTilt = 0.0f;
    float attention = 0.0f;
    float lungeTime = 0.0f, lungeAmount = 0.0f;
    bool lungeDone = false;
};

class Session : public IGame {
public:
    Session(bool audio, const GameSpec& spec, const std::string& savePath);
    ~Session() override;

    std::string TitleSuffix() override;
    std::string ReadyText() override;
    void ApplySettings(const Vorn::Settings::UserSettings& settings) override;
    Vorn::Settings::UserSettings GetSettings() override;
    bool IsPaused() override;
    void HandleKeys(GLFWwindow* window) override;
    Vorn::Input::PlayerInput ReadInput(GLFWwindow* window) override;
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override;
    void DrawUi() override;
    void OnFrameTime(float frameMs) override;
    bool CapturesMouse() override;
    std::string TakeScreenshotPath() override;
    std::string ProbeUi() override;

    void EnterScene(int index, const std::string& entry);
    void ReloadScripts();
    void LoadData();
    void LoadMaps();
    void PlaceCaller();

    void LoadProtagonist();
    Vorn::Models::SkinnedModel* GetModel(const std::string& name);
    void LoadViewmodel();
    void ClampModelTextures(Vorn::Models::SkinnedModel& model);

    void LoadShaders();
    void BuildFramebuffers(int width, int height);

    // Collision, rays and prop geometry.
    void ResolvePlayerCollision(glm::vec3& pos);
    float RayDistance(const glm::vec3& origin, const glm::vec3& dir, float maxDist, float radius, bool includeNpcs);
    bool SightBlocked(const glm::vec3& from, const glm::vec3& to);
    glm::mat4 PropModelMatrix(const PropDef& prop, const glm::vec3& viewer);
    void DrawPrimitiveForShape(const std::string& shape);
    // The 2020 layer does not block: the negative view is up, or the scene always peels it.
    bool Peeled() const;

    // Story state.
    bool OwnsItem(const std::string& id) const;
    bool PropActive(const PropDef& prop) const;
    bool TriggerAllowed(const std::string& require) const;
    void StartTape(int tapeId);
    void EndPlayback();
    void StartTransition(int targetScene, const std::string& entry, int sound);
    void StartRewind(bool caught);
    void ResetGame();
    void HandleKeypad(GLFWwindow* window);
    void SubmitKeypad();
    // Posts a one-shot cue to the sound output (only with sound on).
    void PostCue(int cue);
    // Phone booth sequence back to its start: stage 0, timers, caller at the post, no hint.
    void ResetBooth();

    // Render targets and sizes.
    int sceneWidth = 0, sceneHeight = 0;
    int lowResWidth = 640, lowResHeight = 480;
    int ssaoWidth = 1, ssaoHeight = 1;
    int shadowMapSize = 2048;
    unsigned fullscreenVao = 0;
    Vorn::Gl::RenderTarget shadowMaps[2];
    Vorn::Gl::RenderTarget sceneTarget, ssaoTarget;
    // The world's depth as it stood before the first viewmodel pass of the frame cleared it: the
    // censor box is drawn only where nothing stands in front of the observer.
    Vorn::Gl::RenderTarget worldDepth;
    bool worldDepthKept = false;
    bool staticShadowValid = false;
    // The key of the cached static shadow layer, and how often that layer was drawn.
    int shadowKeyScene = -1, shadowKeySize = 0;
    bool shadowKeyPeel = false, shadowKeyClimax = false;
    glm::vec3 shadowKeyCentre{0.0f}, shadowKeyDir{0.0f};
    glm::mat4 lightViewProj{1.0f};
    int staticShadowRedraws = 0;
    // The camera of the last world pass and the picture inside the target.
    glm::mat4 viewMatrix{1.0f}, projMatrix{1.0f};
    glm::ivec4 presentRect{0};
    int targetWidth = 0, targetHeight = 0;
    glm::vec4 censorRect{0.5f, 0.5f, 0.0f, 0.0f};
    bool ssaoRan = false;

    // Rendering.
    float DuskFactor(const SceneData& scene) const;
    void SetLightingUniforms(ShaderProgram& shader, const SceneData& scene, const glm::vec3& cameraPos,
                             const glm::mat4& lightVP);
    glm::mat4 RenderShadowMap(const SceneData& scene, const glm::vec3& cameraPos);
    void DrawWorld();
    // DrawWorld's parts (SessionWorld.cpp), in its order, and what they share of one pass.
    struct WorldPass {
        glm::mat4 viewProj{1.0f}, lightVP{1.0f};
        glm::vec3 camPoint{0.0f};
        float playerAlpha = 1.0f, dusk = 0.0f;
        bool peel = false, soundstage = false;
    };
    float PlaceWorldCamera(const SceneData& scene, glm::vec3& camPoint);
    float BeginScenePass(const SceneData& scene);
    void UseWorldShader(const SceneData& scene, const WorldPass& pass);
    void SetPropVoidMode(ShaderProgram& shader, const SceneData& scene, const PropDef& prop);
    void DrawMapWires(const WorldMap& map);
    void DrawOpaqueProps(const SceneData& scene, const WorldPass& pass, std::vector<const PropDef*>& modelProps,
                         std::vector<const PropDef*>& transparent);
    void DrawModelProps(const SceneData& scene, const WorldPass& pass, const std::vector<const PropDef*>& modelProps);
    void DrawCharacters(const SceneData& scene, const WorldPass& pass);
    void DrawTransparentPass(const SceneData& scene, const WorldPass& pass, const WorldMap& map,
                             const std::vector<const PropDef*>& transparent);
    void DrawClockHands(ShaderProgram& shader);
    void DrawNpcs(ShaderProgram& shader, const SceneData& scene, bool shadowPass);
    void ComposeHud(const glm::mat4& viewProj);
    void BeginViewmodelPass(const glm::mat4& projection);
    void DrawHeldItem(float wristSeconds);
    void DrawTapeLoading(float wristSeconds);
    void DrawInventoryBar();
    void UpdateCensor(ShaderProgram& post);
    // Whether the NPC entry is drawn now (the observer only while its tape shows it).
    bool NpcVisible(const NpcDef& npc) const;

    // Configuration and data.
    GameSpec spec;
    GameData data;
    TextureTable textures;
    std::unique_ptr<GpuMesh> primitives[3];
    std::array<WorldMap, 6> maps;
    std::array<std::vector<NpcState>, 6> npcStates;

    // Owned services.
    AudioOut audio;
    bool audioEnabled = false;
    Overlay overlay;
    WorldEditor editor;
    VideoPlayer video;
    std::unordered_map<std::string, std::unique_ptr<Vorn::Models::SkinnedModel>> modelCache;
    std::unique_ptr<Vorn::Models::SkinnedModel> protagonist;
    int clipIdle = -1, clipWalk = -1, clipJog = -1, clipCrouchIdle = -1, clipCrouchWalk = -1;
    int footMarkerNodes[6] = {-1, -1, -1, -1, -1, -1};
    std::vector<glm::mat4> protagonistNodes;
    std::unique_ptr<ShaderProgram> worldShader, skinShader, shadowShader, ssaoShader, avShader;
    int64_t mouseLookId = 0;
    float lookDelta[2] = {0.0f, 0.0f};
    GLFWwindow* window = nullptr;
    PadState pad;

    // Scene and player.
    int sceneIndex = 0;
    glm::vec3 playerPos{0.0f};
    float bodyYaw = 0.0f, camYaw = 0.0f, camPitch = 0.0f, camDistance = 0.0f, crouch = 0.0f;
    glm::vec3 eyePos{0.0f};
    double clock = 0.0;
    float entryGrace = 0.0f;
    // Motion of the frame update.
    glm::vec3 velocity{0.0f};
    float moveSpeed = 0.0f;
    // Gait: walk and jog weights before easing, and where in the stride the body is.
    float gaitWalk = 0.0f, gaitJog = 0.0f, stridePhase = 0.0f;
    // The eased weights of the pose being built, and this frame's crouch input.
    float poseWalk = 0.0f, poseJog = 0.0f;
    bool crouchInput = false;
    glm::vec3 snapTarget{0.0f};
    bool snapActive = false;
    float snapTimer = 0.0f;

    // Story and sequence state.
    bool hasWatch = false, clockSnapped = false, apartmentUnlocked = false, hasCamcorder = false,
         keypadUnlocked = false, hasTape1 = false, hasTape2 = false, climax = false, ending = false;
    int selectedTape = 0;
    int playbackTape = 0;
    float playbackTime = 0.0f;
    float playbackClock = 0.0f;
    bool playbackClockRunning = false;
    bool tapeLoading = false;
    float lockedMsgTimer = 0.0f, inspectTimer = 0.0f, pickupPopTime = 0.0f;
    bool hintsDone = false;
    int boothStage = 0;
    float boothStageTime = 0.0f, callerTravel = 0.0f, callerStridePhase = 0.0f, receiverTimer = 0.0f;
    bool callerMoved = false, callerAtPost = true;
    glm::vec3 callerPos{0.0f};
    float callerYaw = 0.0f;
    bool ringing = false;
    float ringRemaining = 0.0f;
    int hintSoundIndex = -1;
    int observerState = 0;
    float observerTimer = 0.0f, observerStridePhase = 0.0f;
    int observerRouteIndex = 0;
    bool observerWalking = false;
    glm::vec3 observerPos{0.0f};
    float observerYaw = 0.0f;
    float wallClockSec = 0.0f, watchClockSec = 0.0f, watchRaise = 0.0f;
    bool camcorderRaised = false;
    float raiseBlend = 0.0f;
    bool negativeOn = false;
    float suspicion = 0.0f;
    bool loopActive = false;
    float loopLength = 0.0f, loopRemaining = 0.0f;
    int loopCount = 1;
    bool rewinding = false;
    float rewindAmount = 0.0f;
    std::string focusKind;
    glm::vec3 focusPos{0.0f};
    int focusIndex = -1;
    glm::vec3 promptPos{0.0f};
    bool promptVisible = false;
    bool fading = false, fadeIn = false;
    float fade = 0.0f;
    int pendingScene = -1;
    std::string pendingEntry;

    // Menus and options.
    bool paused = false;
    int pausePage = 0, graphicsRow = 0;
    bool blurOn = true;
    int resolutionMode = 2, shadowQuality = 3, ssaoQuality = 2, textureQuality = 1;
    bool widescreen = false;
    int volumePercent = 70;
    bool keypadOpen = false;
    std::string keypadEntry;
    int keypadCursor = 0;
    bool rightMouseHeld = false;
    bool hudHidden = false, trailerActive = false, trailerCamActive = false, padPrompts = false;
    glm::vec3 trailerCamPos{0.0f}, trailerCamTarget{0.0f, 0.0f, -1.0f};
    float trailerFov = 50.0f, trailerPlayerAlpha = 1.0f, ringLevel = 0.0f;
    std::string modeName, trailerClip, trailerDir, pendingScreenshot;
    int bootState = 0;
    float bootTime = 0.0f, bootHandoffTime = 0.0f, bootSkipHintTime = 0.0f;
    float frameMs = 16.6f;  // the wall time of the last frame; nothing drawn may follow it
    float stepSec = 1.0f / 60.0f;  // the last update's game step, which paces the camera's easing
    int trailerFrame = 0;

    // Prepared starts: trailer clips, showcase modes and the boot intro.
    void LoadTrailerClips();
    void GrantTestItems();
    void StartBootIntro();
    // Early in the intro: the scene's frame drawn as the hand-off and as play draws it, so the
    // driver has made each program's variants for those states (Mesa compiles one at a program's
    // first draw with a new state) before the first picture of the scene is due; what those
    // frames changed in the session is put back, and the intro's own picture covers theirs. A
    // compile holds the thread that draws, so each intro picture takes the frames' draws on from
    // where the last one stopped and stops after its budget: the holds are one variant long.
    // First the warmer takes the frames down and draws them on its own thread (the driver's cache
    // then holds the variants), and only once it is done do the pictures draw them; a start that
    // finds the record of a finished warmer for the same driver, build and frame, with the cache
    // files it names still there, opens none. The
    // frames clear nothing and each draw fills a pixel at most: only the variants are wanted.
    void WarmScenePasses(int width, int height);
    void DrawWarmFrames(int width, int height);
    bool scenePassesWarm = false;
    int warmDrawsDone = 0;  // the warm frames' draws issued by earlier pictures, in their order
    bool warmerTried = false, warmerTaken = false, drawingWarmFrames = false;
    bool warmerClosed = false;  // the warmer finished and was closed for the pictures to go on
    int picturesSinceWarmer = 0;
    // The warmer's record line for this start, and whether the record held it (the warmer then
    // stays closed). The record is read as the intro opens: its line counts only while the
    // driver's cache still holds the files it names (warmRecordHeld, else empty).
    std::string WarmRecordLine(int width, int height) const;
    void ReadWarmRecord();
    std::string warmRecord, warmRecordHeld;
    bool warmRecordKept = false;
    CacheWatch warmWatch;  // the cache files the warmer uses, for its record
    VariantWarmer warmer;
    int bootPictures = 0;  // the intro's pictures drawn so far
    float VideoAspect() const;
    void TrailerCamera();
    // A player pose; NaN keeps what the scene entry set (angles in degrees).
    void SetPose(const glm::vec3& pos, float yawDeg, float camYawDeg, float camPitchDeg, float dist);

    // Milliseconds the constructor spent on each kind of work.
    struct StartupSplit {
        double data = 0, textures = 0, maps = 0, shaders = 0, models = 0;
    } startupSplit;

    // Story, tape and loop members the frame update and story share.
    float playTime = 0.0f, endingTime = 0.0f, inventoryIdleTime = 0.0f;
    int loadingTapeId = 0, tapeLoadStage = 0;
    float tapeLoadTime = 0.0f;
    bool hardResetPending = false, negativePress = false, quitArmed = false, recaptureCursor = false;
    int returnScene = 1;
    glm::vec3 returnPos{0.0f};
    float returnBodyYaw = 0.0f, returnCamYaw = 0.0f, returnCamPitch = 0.14f, returnCamDistance = 0.0f,
          returnCrouch = 0.0f, returnRaise = 0.0f;
    float keypadWrongFlash = 0.0f, keypadOkFlash = 0.0f;
    int pauseRow = 0;
    std::string lastPickup;
    bool tvClueSeen = false, wallClueSeen = false;
    bool censorValid = false, lungeActive = false;
    float callerWalkBlend = 0.0f, observerBlend = 0.0f;
    int hintsPlayedMask = 0;
    int boothUses = 0, hintZone = -1;
    float hintZoneTime = 0.0f;

    // Watch, snap and movement of the frame update.
    bool watchEngaged = false, snapDone = false, running = false, padUse = false;
    float snapYawRate = 0.0f, snapPitchRate = 0.0f, moveDistance = 0.0f;
    glm::vec2 moveDir{0.0f, -1.0f};

    // Keys and menus.
    void CaptureMouse();
    void ResetMouseLook();
    void TogglePause();
    void MenuPage(bool up, bool down, bool left, bool right, bool confirm);
    // The pause menu's page as it is drawn: rows with their values.
    Veyl::MenuPage PauseMenuPage() const;
    // The tape view's hint the HUD shows now: its tuning key ("eject_hint", "pad_switch_hint", ...)
    // and its text; an empty key and no text while none is drawn.
    struct TapeHintShown {
        const char* key = "";
        const std::string* text = nullptr;
    };
    TapeHintShown TapeHint() const;
    void SetTextureQuality(int level);
    static int NextFrameLimit(int current, int step);

    // Frame update helpers.
    enum class SoundPath { bootIntro, bootHandoff, ending, rewind, editor, menu, tapeLoading, tapeStart, play };
    void PublishSound(SoundPath path, float ringLevel = 0.0f);
    // Update's parts (SessionUpdate.cpp), in its order; a bool part is true when it ended the step.
    bool UpdateBoot(float dt);
    bool UpdateEnding(float dt);
    bool UpdateRewind(float dt);
    bool UpdateEditorOrMenus(float dt);
    bool CountPlayClocks(float dt);
    bool UpdateTapeLoading(float dt);
    int ReadNumberTape();
    void UpdateSceneFade(float dt);
    bool UpdateCrouch(float dt);
    void UpdateCamcorder(float dt, const SceneData& scene);
    bool UpdatePlayback(float dt, const SceneData& scene);
    bool UpdatePlayerActions(float dt, const Vorn::Input::PlayerInput& input, int numberTape, bool crouchHeld);
    void UpdateWatch(float dt);
    void UpdateLook(float dt);
    void UpdateMovement(float dt, const Vorn::Input::PlayerInput& input, bool crouchHeld, bool camUp);
    void UpdateTriggers();
    void UpdateSnapHold(float dt, bool active);
    // Interactions: this frame's focus and prompt, and the use of the focus.
    void UpdateInteractions();
    void UseFocus();
    const PropDef& FindWallClock();
    // The view ray from `from` meets the wall clock's face; hit is the point on it.
    bool ViewHitsClockFace(const glm::vec3& from, glm::vec3& hit);
    void ClimaxTest();
    void ScanClues();
    glm::vec3 ViewDir() const;
    glm::vec3 PlayerEye(float base) const { return playerPos + glm::vec3(0.0f, base - 0.48f * crouch, 0.0f); }

    // Phone booth and the street guard.
    float StreetStep(float dt);
    void StepCaller(const NpcDef& npc, float dt);
    bool CallerGaze(NpcState& state, const NpcDef& npc, float dt);
    float RingLevel() const;
    void HandsetPose(glm::mat4& out, const glm::mat4& in, const glm::vec3& scale);
    void ReachForHandset(Vorn::Models::SkinnedModel& model, const glm::mat4& npcModelMatrix);

    // Sight, observers, NPC attention and suspicion.
    bool IsAimedAt(const glm::vec3& point, float recess);
    void StepClimaxObserver(const NpcDef& npc, NpcState& state, float dt);
    void StepTapeObserver(const NpcDef& npc, NpcState& state, float dt);
    glm::vec3 NpcPosition(const NpcDef& npc) const;
    float NpcYaw(const NpcDef& npc) const;
    void UpdateNpcs(float dt);
    void UpdateCameraLunge(const NpcDef& npc, NpcState& state, glm::vec3 head, bool sees, float dt);

    // Protagonist gait and pose.
    void UpdateGait(float moved, float dt, int surface);
    void PoseProtagonist(float walk, float jog, float crouch);
    Vorn::Models::PoseSample SampleLocomotion(int node, bool crouched);
    Vorn::Models::PoseSample SampleClipPose(int clip, int node, bool byTime);

    // NPC animation.
    void AnimateCharacters(Vorn::Models::SkinnedModel& model, const NpcState& state, const glm::mat4& modelMatrix,
                           bool isObserver);

private:
    // Checks a walking NPC's model: Idle, Walk and a RightHand bone.
    void CheckWalkingModel(const std::string& name);
};

// The shortest-arc rotation taking direction a onto direction b (a half turn for opposites).
glm::quat RotationBetween(const glm::vec3& a, const glm::vec3& b);

// A weighted rotation about a pivot, turning from toward to.
void RotateBoneToward(float weight, glm::mat4& out, const glm::vec3& pivot, const glm::vec3& from, const glm::vec3& to);
// Positions and scales linearly, rotations by spherical interpolation.
Vorn::Models::PoseSample LerpPose(const Vorn::Models::PoseSample& a, const Vorn::Models::PoseSample& b, float t);
// Poses a model from one clip (an invalid index: the rest pose) with an extra rotation on one node.
void SampleClip(Vorn::Models::SkinnedModel& model, int clipIndex, float time, const std::string& nodeName,
                const glm::quat& extraRotation);
// round(v x 100 / 10) x 10, half away from zero, kept to 0..100.
int VolumeStep(float v);

}  // namespace Veyl
