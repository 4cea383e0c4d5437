#pragma once
// The kite: the hero's skinned model, posed every frame from the player's movement state (clip
// choice, crossfades, a melee overlay on the upper body, the rail ride pose, lean, head look, aim
// and scarf springs) and drawn with the skin program. Also its translucent ghost. Main thread.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Engine/App/GameSpec.h"
#include "Engine/Models/SkinnedModel.h"
#include "Games/Corvane/Play/Player.h"

struct ShaderProgram;

namespace Corvane {

struct CourseConfig;
struct Style;
struct GhostPose;

// Unit quaternions from angles in degrees: Rz(z)·Ry(y)·Rx(x) and Ry(y)·Rx(x)·Rz(z).
glm::quat EulerQuatZYX(float x, float y, float z);
glm::quat EulerQuatYXZ(float x, float y, float z);

enum HeroClip : int {
    kClipIdle, kClipIdleFidget, kClipWalk, kClipRun, kClipDash, kClipSkid, kClipStrafeL, kClipStrafeR,
    kClipBackpedal, kClipWallPlant, kClipWallCatch, kClipWallLaunch, kClipWallClimb, kClipWallLateralL,
    kClipRoofSideVault, kClipWallKick, kClipMidWallPopOff, kClipDashJump, kClipFall, kClipLand, kClipKick,
    kClipDiveKick, kClipDodgeRoll, kClipMelee1, kClipMelee2, kClipHurt, kClipVictory, kClipWallLateralR,
    kHeroClips
};
extern const std::array<const char*, kHeroClips> kHeroClipNames;

enum HeroNode : int {
    kNodeHips, kNodeSpine, kNodeSpine1, kNodeSpine2, kNodeNeck, kNodeHead, kNodeScarf, kNodeScarfTip,
    kNodeLeftArm, kNodeLeftForeArm, kNodeRightArm, kNodeRightForeArm, kNodeRightHand, kHeroNodes
};
enum HeroBone : int { kBoneLeftFoot, kBoneRightFoot, kBoneSpine2, kBoneRightHand, kBoneRightForeArm, kHeroBones };

struct LocomotionChoice {
    int clip = -1;
    bool loop = true;
    float rate = 1.0f;
    float blend = 0.09f;
};

class HeroAnimator : public Vorn::Models::SkinnedModel {
public:
    HeroAnimator();

    // Loads Models/kite_plenx.gltf under the spec's game folder; stays unloaded (with a message)
    // when it is missing or fails.
    static void Load(HeroAnimator& animator, const Vorn::Games::GameSpec& spec);
    // Loads from an explicit file (tests use fixture rigs).
    bool LoadFile(const std::string& path);

    // Poses and draws the hero; skin is the bound corvane_skin program.
    void Draw(const Player& player, int missionState, const Style& style, const CourseConfig& course, float alpha,
              float dt, float clock, bool frozen, ShaderProgram& skin);
    void Pose(const Player& player, int missionState, const CourseConfig& course, const glm::mat4& model, float dt,
              float clock);
    void DrawGhost(const GhostPose& sample, const CourseConfig& course, float time, glm::vec3 colour, float alpha,
                   ShaderProgram& skin);

    // The ghost's clip and clip time for a sample at the run clock time.
    void GhostClip(const GhostPose& sample, float time, int& clip, float& t) const;
    LocomotionChoice ChooseLocomotion(const Player& player, int missionState, const CourseConfig& course) const;
    float ClipTime(int clip, float time, bool loop) const;
    void RotateInModelSpace(int node, const glm::quat& rotation);
    float Duration(int clip) const;

    bool loaded = false;
    std::array<int, kHeroClips> clipSlots{};
    std::array<int, kHeroNodes> nodeSlots{};
    std::array<int, kHeroBones> boneSlots{};
    std::vector<uint8_t> upperMask;
    float modelScale = 1.0f;

    int currentClip = -1, previousClip = -1;
    float currentTime = 0.0f, previousTime = 0.0f;
    bool currentLoop = true, previousLoop = true;
    float crossfadeWeight = 1.0f, crossfadeTime = 0.1f;
    int overlayClip = -1;
    float overlayTime = 0.0f, overlayWeight = 0.0f;

    float facingYaw = 90.0f, yawRate = 0.0f;
    bool initialised = false;
    float squash = 1.0f, squashVelocity = 0.0f;
    float rideWeight = 0.0f, leanRoll = 0.0f, leanPitch = 0.0f, headYaw = 0.0f, headPitch = 0.0f, aimWeight = 0.0f;
    float scarfSwing = 0.0f, scarfSwingVelocity = 0.0f, scarfFlutter = 0.0f, scarfFlutterVelocity = 0.0f;

    std::string previewClip;
    float previewTime = 0.5f;
    std::string overlayPreviewClip;
    float overlayPreviewTime = 0.45f;
    float aimOverride = -1.0f;

    glm::vec3 leftFoot{0.0f}, rightFoot{0.0f}, backPoint{0.0f}, backPoint2{0.0f};
    glm::vec3 handPoint{0.0f}, forearmPoint{0.0f}, muzzlePoint{0.0f};
    bool anchorsValid = false;

    // Node locals of this frame (translation, rotation, scale), kept for RotateInModelSpace.
    std::vector<Vorn::Models::PoseSample> locals;

private:
    void Setup();
    void ComposeNode(int node);

    // Pose's parts, in the order it runs them.
    enum ClipSource { kRate, kStateTime, kPhase, kHurt, kSkid, kJump, kMelee };  // what a clip's time follows
    struct ClipPick {
        int clip = -1;
        bool loop = true;
        float rate = 1.0f, blend = 0.09f;
        ClipSource source = kRate;
        int overlay = -1;  // an upper-body clip over it, -1 for none
    };
    struct BodyLayers {
        float aimYaw = 0.0f, aimPitch = 4.0f, recoilAngle = 0.0f, sway = 0.0f;
        glm::vec3 aim{0.0f};
    };
    void ShowPreviewClip();
    ClipPick PickClip(const Player& player, int missionState, const CourseConfig& course, float speed) const;
    void ChangeClip(const ClipPick& pick);
    void AdvanceClips(const ClipPick& pick, const Player& player, const CourseConfig& course, float dt);
    BodyLayers LayerBody(const Player& player, int missionState, const CourseConfig& course, float dt, float clock,
                         bool preview, float speed);
    void PoseNodes(const CourseConfig& course, const BodyLayers& body, float clock, bool preview);
    void PlacePaletteAndAnchors(const glm::mat4& model, glm::vec3 aim);
};

}  // namespace Corvane
