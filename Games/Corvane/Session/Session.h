#pragma once
// The rooftop game's session: it loads a course, reads keys, mouse and pad 0 as kite input,
// steps the world at 1/120 s, follows the kite with the chase camera and draws the town with a
// sun shadow map, sky and fog.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "Engine/App/GameSpec.h"
#include "Engine/App/IGame.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/RenderTarget.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Models/SkinnedModel.h"
#include "Games/Corvane/Play/ChaseCamera.h"
#include "Games/Corvane/Play/HeroAnimator.h"
#include "Games/Corvane/Play/Vfx.h"
#include "Games/Corvane/Play/World.h"
#include "Games/Corvane/Session/DispatchCard.h"
#include "Games/Corvane/Course/GhostRun.h"
#include "Games/Corvane/Course/KiteInput.h"
#include "Games/Corvane/Session/Mesh.h"
#include "Games/Corvane/Session/Sound.h"

struct ImDrawList;

namespace Corvane {

inline constexpr float kStep = 1.0f / 120.0f;
inline constexpr int kMaxStepsPerFrame = 10;
inline constexpr int kModelSlots = 18;

// Model table slots (0-based here; the table counts from 1).
enum ModelSlot : int {
    kEnemyScout = 0, kEnemyTurret, kPropCrate, kPropCan, kPropLamp, kPropStall, kPropPalm, kPropBoat, kPropBeacon,
    kBossSentinel, kPropFountain, kPropBelltower, kVillaRed, kVillaBlue, kLighthouse, kIslandCliff, kHarborHouse,
    kClockCrown,
};
extern const std::array<const char*, kModelSlots> kModelFiles;

// The anisotropy the session uses: the driver's maximum capped at 8, or 1 without the extension or
// on a software rasteriser (Mesa's filter walks the whole footprint, so a boost ring or pad far off
// or seen edge-on costs one thread minutes a frame).
float ChooseAnisotropy(bool hasExtension, float driverMax, const std::string& renderer);
// The route game argument: exactly "cable" or exactly "miss".
void ReadRouteArg(const std::map<std::string, std::string>& args, bool& cable, bool& miss);
// "records.txt" in the "Corvane" user data folder unless a save file is given.
std::filesystem::path RecordsPath(const std::string& saveFile);
// The sun's view-projection over an 88 m square around centre, snapped to whole shadow texels.
glm::mat4 ShadowLightMatrix(glm::vec3 sunDir, glm::vec3 centre);
// The projection of the world pass: a height of 0 counts as 1.
glm::mat4 WorldProjection(float fovDegrees, int width, int height);
// The building look (0..3) of each block's façade, or -1 for a block drawn plain: plaster boxes
// (mat 1) at least 2.5 m tall and wide take the four looks in turn, in level order.
// A face 12 m wide or more is a terrace of houses about 6 m wide, house h taking look + 2h.
std::vector<int> FacadeLooks(const std::vector<Block>& blocks);
inline int FacadeHouses(float width) { return width >= 12.0f ? static_cast<int>(width / 6.0f) : 1; }

// A tour's verdict as it stands: the checks line, what failed, and how a pass is announced.
struct TourJudgement {
    bool route = false;  // a delivery route: the checks line, then its one failure
    std::string title, checks, passed;
    std::vector<std::string> failures;
};

struct Popup {
    glm::vec3 pos{0.0f};
    std::string text;
    glm::vec3 color{1.0f};
    float age = 0.0f;
    float life = 1.0f;
};

// One text or mark of the last HUD frame, in screen pixels: the layout the tests read back.
struct HudBox {
    std::string what;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool text = true;  // false: a mark (a relay diamond)
};

struct BossClips {
    int idle = -1, walk = -1, volley = -1, stomp = -1, stagger = -1, defeat = -1;
    int current = -1, previous = -1;
    float currentTime = 0.0f, previousTime = 0.0f;
    bool currentLoop = true, previousLoop = true;
    float blend = 1.0f;
    float blendDuration = 0.16f;
    int lastAttack = 0;
    std::string forcedClip;
    float forcedTime = 0.5f;
    float defeatedFor = 0.0f;  // seconds since the boss fell
};

class Session : public IGame {
public:
    Session(bool audio, Vorn::Games::GameSpec spec, const std::string& saveFile);
    ~Session() override;

    std::string TitleSuffix() override;
    std::string ReadyText() override;
    void ApplySettings(const Vorn::Settings::UserSettings& settings) override;
    Vorn::Settings::UserSettings GetSettings() override;
    bool IsPaused() override { return paused; }
    void SetPaused(GLFWwindow* window, bool paused) override;
    void HandleKeys(GLFWwindow* window) override;
    Vorn::Input::PlayerInput ReadInput(GLFWwindow* window) override;
    Vorn::Input::PlayerInput TourInput(int tourKind, int frame) override;
    void Update(float dt, const Vorn::Input::PlayerInput& input, bool active) override;
    void RenderWorld(int width, int height) override;
    void DrawUi() override;
    void DrawMenus(GLFWwindow* window, const std::string& saveError) override;
    void DrawDebugRows() override;
    bool IsAirborne() override { return !world.player.grounded; }
    bool TourFlagA() override { return world.player.IsOnWall(); }
    std::string TakeScreenshotPath() override;
    void ReportRun() override;
    std::string ProbeUi() override;
    void VerifyTour(int tourKind, int frames, int flagACount, int flagBCount) override;
    TourJudgement JudgeTour(int frames) const;
    // True once every check of the running tour passes, so later frames cannot change its verdict.
    bool TourSettled() const;

    KiteInput ReadKiteInput(GLFWwindow* window);
    // The input of one tour frame from the pilot the course calls for.
    KiteInput RunTourCase(int frame);
    // Puts the kite down at a point, standing, with a full gauge, and the camera behind it.
    void TourTeleport(glm::vec3 pos, float yaw, float cameraYaw, float cameraPitch);
    // What the tours keep between frames: the shots taken, the course script, the case flags.
    struct TourState {
        std::map<std::string, bool> taken;
        bool scriptLoaded = false;
        bool lastJump = false;
        bool roof1 = false, roof2 = false, harbor = false, alley = false, popOff = false, combat = false,
             mission = false;
        float roofGauge = 0.0f;  // the best gauge on the first roof
        int poses = 0;           // filmstrip poses shot
        // A pilot's working values: an aim heading, a frame mark and the counters at a stage's start.
        float aim = 0.0f;
        int mark = -1000;
        RunStats at;
    } tour;
    void MouseLook(float dx, float dy);
    void RestartRun();
    bool SwitchCourse(const std::string& course);
    bool ReloadScripts();
    void LoadScenery(const CourseConfig& config);
    bool LoadPropModel(Vorn::Models::SkinnedModel& model, const std::string& file, bool repeatTextures);
    void LoadRecords();
    void FinishCourse();
    glm::mat4 SceneryMatrix(const SceneryItem& item, float lift, float pitchDegrees) const;
    // The model a scenery entry draws: its own file, else its kind's built-in model; null for none.
    Vorn::Models::SkinnedModel* SceneryModelOf(const SceneryItem& item);
    void ShowMessage(const std::string& text, float seconds);
    void DrawRadioHud(ImDrawList* drawList, float width, float u);
    // The route ticket: the run's numbers as a Lua table, dispatch.card's answer (under the call
    // budget; a script error throws std::runtime_error), the guide and ghost markers, the drawing.
    sol::table BuildDispatchTable();
    DispatchCard CallDispatchCard();
    struct DispatchMarks {
        bool guide = false, ghost = false;
        glm::vec2 guideAt{0.0f}, ghostAt{0.0f};
        float guideDistance = 0.0f, ghostDistance = 0.0f;
    };
    DispatchMarks DispatchMarkers(const DispatchCard& card, float width, float height, float s) const;
    void DrawDispatchCard(ImDrawList* drawList, float width, float height, float s);
    void DrawTurfHud(ImDrawList* drawList, float width, float height, float u);
    // The pause menu's buttons in order: resume, restart, ghost (route courses), radio (two or
    // more stations), then one per course.
    std::vector<std::string> PauseMenuButtons();
    // Where the last pause menu put each button, in screen pixels.
    struct MenuButtonRect {
        std::string label;
        float x0, y0, x1, y1;
    };
    std::vector<MenuButtonRect> menuRects;
    std::string menuFocus;  // the label of the pause menu's focused button in the last frame

    // Drawing helpers of the world pass.
    void DrawMesh(const glm::mat4& model, glm::vec3 tint, int material, float alpha, int mesh, int isHero);
    void DrawShadowModel(Vorn::Models::SkinnedModel& model, const glm::mat4& matrix);
    void DrawSkinnedModel(Vorn::Models::SkinnedModel& model, const glm::mat4& matrix, glm::vec3 tint, float emissive);
    void SetWorldUniforms(const glm::mat4& view, const glm::mat4& projection);
    // The hero (or its stand-in), the ghost and the procedural props, after the skinned models.
    void DrawHeroAndProps(float alpha);
    void DrawHeroAndGhost(float alpha);
    void DrawProps(float alpha);
    void DrawTranslucentProps(float alpha);
    void DrawFallbackHero(HeroAnimator& animator, const Player& player, const Style& style, float alpha);
    void DrawTurfMarkers();
    void DrawDecals();
    void DrawCourseMarkers();  // jump pads and boost rings
    void DrawRouteStops();
    // Where the boss's back core is drawn: its model's "BackCore" node in the current pose, or the
    // fight's back-core point without the model.
    glm::vec3 BossBackCore(float alpha) const;
    struct MeshDrawRecord {
        glm::mat4 model;
        glm::vec3 tint;
        int material, mesh, isHero;
        float alpha;
        float reveal;  // the decal reveal of a material 14 draw, else 0
    };
    float decalReveal = 0.0f;
    std::vector<MeshDrawRecord>* drawLog = nullptr;  // when set, DrawMesh also records each draw

    // Set-up state and members, in set-up order.
    Vorn::Games::GameSpec spec;
    std::string course;
    World world;
    ChaseCamera camera;
    GhostRun ghost;
    WorldMeshes meshes;
    // The models' pictures by wrap: the town's atlas serves nearly every prop and building.
    Vorn::Models::TextureShelf clampedPictures, repeatedPictures;
    std::array<Vorn::Models::SkinnedModel, kModelSlots> models;
    std::array<bool, kModelSlots> loaded{};
    std::map<std::string, std::unique_ptr<Vorn::Models::SkinnedModel>> sceneryModels;
    std::map<std::string, std::unique_ptr<Texture2D>> sceneryTextures;
    std::map<std::string, std::unique_ptr<Texture2D>> graffitiTextures;
    BossClips boss;
    HeroAnimator hero;
    Vfx vfx;
    std::vector<Popup> popups;
    std::vector<HudBox> hudBoxes;  // what DrawUi drew where, rebuilt every HUD frame
    Sound sound;
    std::shared_ptr<ShaderProgram> mainProgram, skyProgram, skinProgram, shadowProgram, shadowSkinProgram;
    Vorn::Gl::RenderTarget shadowMap;
    bool shadowReady = false;
    float lookSensitivity = 0.12f;
    bool invertLook = false;
    float accumulator = 0.0f;
    float frameTime = 1.0f / 60.0f;
    float clock = 0.0f;
    float messageTimer = 0.0f;
    std::string message;
    bool paused = false;
    bool tourActive = false;
    int tourFrame = 0;
    bool resultsDismissed = false;
    std::string lastError;
    std::string hudError;  // the last HUD script error reported, so it prints once
    std::string pendingScreenshot;
    std::string shotsFolder, animSheetFolder, recordParPath;
    Vorn::Util::AtomicResult recordParWrite;  // the last pacemaker write; a failure ends the run with 1
    float anisotropy = 1.0f;
    bool hasAnisotropy = false;
    std::filesystem::path recordsPath;
    bool recordsDamageSaid = false;
    bool saveFileGiven = false;
    std::vector<float> bestSplits;  // the best run's split at each stop
    float best = 0.0f;       // best finish time of the course, 0 for none
    bool newRecord = false;  // the last finished run set the best
    bool cableRoute = false, missRoute = false;
    int64_t mouseLookId = 0;
    PendingPresses pending;
    bool padActive = false;
    int stepsLastFrame = 0;
    Vorn::Settings::UserSettings appliedSettings;  // fixed steps run by the last Update
    glm::mat4 lightVP{1.0f};
    glm::mat4 viewProjection{1.0f};

private:
    void BuildPrograms();
    void BuildShadowMap();
    void LoadSceneryTexture(const std::string& name);
    void LoadGraffitiTextures(const CourseConfig& config);
    void FixedStep(const KiteInput& frameInput);
    void StepPlayer(const KiteInput& input);
    void AddPopups();
    void PoseBoss(float dt);
    void ShadowPass(glm::vec3 centre);

    // Edge latches of the kite input.
    struct Latches {
        bool q = false, e = false, rmb = false, space = false, fire = false, lock = false, f = false, c = false,
             x = false, dir[4] = {false, false, false, false};
        bool padA = false, padX = false, padY = false, padLStick = false, padRB = false, padLock = false, padB = false,
             padLeft = false, padRight = false, padDir = false;
        bool menuPadB = false;  // any pad's B, read by the pause menu
    } latch_;
};

}  // namespace Corvane
