// Prepared starts: trailer clips with their scripted camera and frame capture, the showcase
// modes for store screenshots, and the boot intro video.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "Engine/Platform/Util.h"
#include "Games/Veyl/Session/Session.h"

namespace Veyl {

namespace {

// Puts the session into a chosen state by writing its fields directly, so a clip or a still can
// begin without being played up to. LoadTrailerClips reads the launch options and fills
// trailerClip or modeName; StartBootIntro tests both names, so it has to run after it. While a
// clip is active, each TrailerCamera call stages one frame, numbered by trailerFrame, and queues
// its image path in pendingScreenshot. Poses are given in degrees and stored in radians.
constexpr float kDeg = 0.017453292f;
constexpr float kPi = 3.14159265f;

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Smoothstep: flat at both ends, and held at 0 or 1 outside the range. An input of 0.25 gives (3 -
// 0.5) * 0.0625 = 0.156. Callers rely on the clamp to delay or shorten a move, by passing values
// below 0 or above 1.
float Ease(float x) {
    x = Clamp01(x);
    return (3.0f - 2.0f * x) * x * x;
}
// The blend factor is not clamped here, so callers pass one already held between 0 and 1.
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float e) { return (1 - e) * a + e * b; }

// A decimal option; malformed or non-finite text reads as 0.
float NumberArg(const std::string& text) {
    // atof reads the leading number and ignores what follows, so "2.5s" gives 2.5, and text that
    // does not start with a number gives 0. The isfinite test catches words such as "inf" and
    // "nan", which atof accepts.
    const double v = std::atof(text.c_str());
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

}  // namespace

// NaN in an angle or in the distance means "leave the current value"; the position is always
// replaced. No collision test is made, so the position must already be a free spot. Where a mode
// also enters a scene, it calls this afterwards, so that this pose is the last one written.
void Session::SetPose(const glm::vec3& pos, float yawDeg, float camYawDeg, float camPitchDeg, float dist) {
    playerPos = pos;
    if (!std::isnan(yawDeg)) bodyYaw = yawDeg * kDeg;
    if (!std::isnan(camYawDeg)) camYaw = camYawDeg * kDeg;
    if (!std::isnan(camPitchDeg)) camPitch = camPitchDeg * kDeg;
    if (!std::isnan(dist)) camDistance = dist;
}

// A clip wins over a mode: the clip branch returns before "mode" is read. A name that matches no
// branch is still stored, and that matters for "boot_intro", which has no branch here but is
// recognised by StartBootIntro.
void Session::LoadTrailerClips() {
    const auto& args = spec.gameArgs;
    const float keep = std::nanf("");
    if (auto it = args.find("trailer_clip"); it != args.end()) {
        trailerClip = it->second;
        // With trailerDir left empty the clip still plays, but TrailerCamera queues no images.
        if (auto d = args.find("trailer_dir"); d != args.end()) trailerDir = d->second;
        trailerFrame = 0;
        trailerActive = true;
        const std::string& c = trailerClip;
        // Both clips share one start. Clip 4 opens on exactly the camera position, target and
        // field of view that clip 1 holds throughout. Leaving clockSnapped false lets
        // TrailerCamera run the wall clock at its fast rate.
        if (c == "clip_01_news_tv" || c == "clip_04_boot_pullback") {
            EnterScene(0, "");
            clockSnapped = false;
            hudHidden = true;
        } else if (c == "clip_02_balcony_negart") {
            EnterScene(0, "");
            // With clockSnapped set, TrailerCamera leaves the wall clock alone. The camcorder
            // starts fully raised, so no raising movement is seen in the first frames.
            hasWatch = clockSnapped = apartmentUnlocked = hasCamcorder = true;
            camcorderRaised = negativeOn = true;
            raiseBlend = 1;
            hudHidden = false;
        } else if (c == "clip_03_perimeter_rift") {
            hasWatch = hasCamcorder = hasTape1 = hasTape2 = true;
            // Starts false because TrailerCamera switches the climax on itself at frame 22.
            climax = false;
            hudHidden = true;
            EnterScene(3, "");
        } else if (c == "clip_05_teaser_street") {
            EnterScene(1, "");
            loopActive = false;
            loopRemaining = loopLength;
            hudHidden = true;
        } else if (c == "clip_06_teaser_mart") {
            EnterScene(2, "");
            hasCamcorder = false;
            hudHidden = true;
        } else if (c == "clip_07_teaser_edge_red") {
            climax = false;
            hudHidden = true;
            EnterScene(3, "");
        }
        return;
    }
    auto it = args.find("mode");
    if (it == args.end()) return;
    modeName = it->second;
    const std::string& m = modeName;
    // Poses the first character of a scene for a still. An empty list is left alone; the scene
    // number must be a valid index into npcStates.
    auto firstNpc = [&](int scene, float yaw, float tilt, float attention) {
        auto& list = npcStates[static_cast<size_t>(scene)];
        if (list.empty()) return;
        list[0].headYaw = yaw;
        list[0].headTilt = tilt;
        list[0].attention = attention;
    };
    auto camFlags = [&] { hasWatch = clockSnapped = apartmentUnlocked = hasCamcorder = true; };
    // This mode and cam_tv do not call EnterScene, so they build on whatever scene is current when
    // this runs.
    if (m == "watch") {
        hasWatch = true;
        SetPose({-0.72f, 0, 0.32f}, keep, -14, 5, keep);
        watchRaise = 1;
    } else if (m == "cam_tv") {
        camFlags();
        SetPose({-0.62f, 0, 0.65f}, keep, -28, 7, keep);
        camcorderRaised = true;
        raiseBlend = 1;
    } else if (m == "cam_alley") {
        camFlags();
        EnterScene(1, "");
        SetPose({5.85f, 0.14f, -0.35f}, keep, -14, 3, keep);
        camcorderRaised = true;
        raiseBlend = 1;
        firstNpc(1, 3.05f, 0.3f, 0.85f);
        suspicion = 0.32f;
    } else if (m == "alley") {
        hasCamcorder = true;
        EnterScene(1, "");
        SetPose({8.45f, 0.14f, -10.35f}, 46, 26, 7, 1.85f);
    } else if (m == "stealth_mart") {
        hasCamcorder = true;
        EnterScene(2, "");
        SetPose({0.48f, 0, 0.55f}, -52, -14, 11, keep);
        crouch = 1;
        firstNpc(2, 0.45f, 0.25f, 0.9f);
        suspicion = 0.38f;
    } else if (m == "climax") {
        hasCamcorder = hasTape1 = hasTape2 = climax = true;
        EnterScene(3, "");
        SetPose({0, 0, -5.2f}, keep, 0, 1, keep);
        observerState = 1;
        observerTimer = 0.4f;
        // The observer stands 13.2 units from the player along -z, which is the direction a camera
        // yaw of 0 looks in.
        observerPos = {0, 0, -18.4f};
        observerYaw = 180 * kDeg;
        observerWalking = false;
    } else if (m == "maint_tape") {
        EnterScene(4, "");
        SetPose({-0.18f, 0, 0.08f}, -74, -66, 24, 1.05f);
    } else if (m == "bookshelf_closeup") {
        EnterScene(0, "");
        SetPose({-1.85f, 0, -1.65f}, 10, 14, 14, 0.65f);
    } else if (m == "apt_balcony_left") {
        EnterScene(0, "");
        SetPose({1.95f, 0, 0.65f}, -24, -26, 4, 2.15f);
    } else if (m == "apt_door_gap") {
        EnterScene(0, "");
        SetPose({0, 0, 1.85f}, 180, 180, 22, 1.45f);
    } else if (m == "vhsc_load") {
        hasWatch = hasCamcorder = hasTape1 = true;
        selectedTape = 1;
        EnterScene(4, "");
        // The loading state is written directly, since StartTape would begin at time 0. preview_at
        // is a fraction of the load: 0.5 with a load_sec of 4 would freeze the start at 2 seconds.
        tapeLoading = true;
        loadingTapeId = 1;
        tapeLoadTime = data.tuning.tape_view.preview_at * data.tuning.tape_view.load_sec;
    } else if (m == "tape01_observer") {
        hasWatch = hasCamcorder = hasTape1 = true;
        EnterScene(5, "");
        SetPose({1.15f, 0.14f, 3.1f}, keep, -34, 2, keep);
        observerState = 1;
        observerTimer = 0.9f;
        auto& list = npcStates[5];
        if (!list.empty()) list[0].headYaw = -0.35f;
    } else if (m == "loop_anomaly") {
        // PropActive compares loopCount with each prop's loop limits, so props with a min_loop of
        // 2 can appear.
        loopCount = 2;
        hasWatch = clockSnapped = apartmentUnlocked = true;
        EnterScene(0, "");
    } else if (m == "ending") {
        ending = true;
        // Starts 4.6 seconds into the ending, where StartTransition would start it at 0.
        endingTime = 4.6f;
        EnterScene(3, "");
    } else if (m == "inventory") {
        hasWatch = hasCamcorder = hasTape1 = hasTape2 = true;
        EnterScene(4, "");
        inventoryIdleTime = 0;
    } else if (m == "pause") {
        EnterScene(1, "");
        paused = true;
        pausePage = 0;
    } else if (m == "graphics") {
        EnterScene(1, "");
        paused = true;
        // Page 1 is the graphics list and page 0 the main pause list, which is also how ProbeUi
        // reports them.
        pausePage = 1;
        graphicsRow = 0;
    } else if (m == "keypad") {
        EnterScene(1, "");
        SetPose({8.45f, 0.14f, -11.45f}, keep, 82, keep, keep);
        keypadOpen = true;
        // Three digits leave one place free, since HandleKeypad accepts up to four.
        keypadEntry = "417";
    } else if (m == "apt_entrance") {
        EnterScene(1, "");
        SetPose({-12.55f, 0.14f, 5.75f}, 176, 170, -6, 3.15f);
    } else if (m == "phonebooth_idle") {
        EnterScene(1, "");
        SetPose({-1.15f, 0.14f, -4.35f}, 24, 22, 3, 1.35f);
    } else if (m == "phonebooth_offhook") {
        EnterScene(1, "");
        SetPose({-1.15f, 0.14f, -4.35f}, 24, 22, 4, 1.35f);
        boothUses = 1;
        boothStage = 3;
        boothStageTime = 3.2f;
        // Must agree with the 6.5 used for callerPos below, so that the distance walked and the
        // place reached match.
        callerTravel = 6.5f;
        callerMoved = true;
        callerAtPost = false;
        const Vec3& a = data.rules.approach;
        for (const NpcDef& npc : data.scenes[1].npcs) {
            if (npc.kind != "trench") continue;
            const glm::vec3 p(npc.pos.x, npc.pos.y, npc.pos.z);
            const glm::vec3 d = glm::vec3(a.x, a.y, a.z) - p;
            // Moves the caller 6.5 units, measured on the ground, from its post towards the
            // approach point. With the post at the origin and the point at (6, 0, 8), the ground
            // length is 10 and the caller ends at (3.9, 0, 5.2). The lower bound avoids a division
            // by zero when the two coincide on the ground.
            callerPos = p + d * 6.5f / std::max(std::hypot(d.x, d.z), 0.001f);
            // Yaw 0 faces -z, hence the two minus signs: walking towards -z gives 0.
            callerYaw = std::atan2(-d.x, -d.z);
        }
    } else if (m == "editor") {
        EnterScene(1, "");
        editor.open = true;
        editor.flyPos = {-1.2f, 4.8f, 4.2f};
        editor.yaw = 22 * kDeg;
        editor.pitch = -22 * kDeg;
        editor.selectionKind = 3;
        editor.selectionIndex = 0;
    }
}

// A development run may start holding items ("test.items=camcorder,tape2"), so that scripted
// runs reach what a player holds only late in the story, one tape without the other say.
void Session::GrantTestItems() {
    const auto it = spec.gameArgs.find("test.items");
    if (!spec.dev || it == spec.gameArgs.end()) return;
    // The added comma ends the last id like the others, so the loop needs no special case after
    // it. Ids are compared exactly, spaces included, and unknown or empty ones grant nothing.
    std::string list = it->second + ",";
    for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
        const std::string id = list.substr(at, comma - at);
        if (id == "watch") hasWatch = true;
        if (id == "camcorder") hasCamcorder = true;
        // The comma operator keeps both assignments under the if. The last tape named becomes the
        // selected one: "tape2,tape1" selects tape 1.
        if (id == "tape1") hasTape1 = true, selectedTape = 1;
        if (id == "tape2") hasTape2 = true, selectedTape = 2;
    }
}

// The "boot_intro" mode forces the video past all the skip conditions and plays it without sound.
// Otherwise any clip, mode, "scene" or "skip_boot" option suppresses it.
void Session::StartBootIntro() {
    const BootIntro& b = data.tuning.boot_intro;
    const auto& args = spec.gameArgs;
    const bool forced = modeName == "boot_intro";
    if (!forced && (!b.enabled || b.video.empty() || !trailerClip.empty() || !modeName.empty() ||
                    args.count("scene") || args.count("skip_boot")))
        return;
    // Combines the user's percentage with the video's own level: 80 percent and 0.5 give 0.4.
    const float volume = std::clamp(static_cast<float>(volumePercent) * b.volume / 100.0f, 0.0f, 1.0f);
    const bool sound = audioEnabled && !forced;
    bool opened = false;
    try {
        // If Open throws, opened stays false, so an exception and a plain failure end in the same
        // message and the start goes on without a video.
        opened = video.Open(Vorn::Util::ToWide((spec.dir / b.video).string()), sound, volume);
    } catch (const std::exception& e) {
        video.error = e.what();
        video.Close();
    }
    if (!opened) {
        std::cerr << "[veyl] Boot intro skipped: " << video.error << "\n";
        return;
    }
    ReadWarmRecord();
    // Set after the video has opened, so a failed open leaves bootState as it was. State 1 is
    // playback and state 2 the handoff; ProbeUi reports any nonzero state as the boot screen.
    bootState = 1;
    bootTime = bootHandoffTime = bootSkipHintTime = 0.0f;
    PublishSound(SoundPath::bootIntro);
    if (auto it = args.find("boot_at"); it != args.end()) {
        const float t = NumberArg(it->second);
        video.Seek(t);
        // bootTime follows the seek so that timing based on it agrees with the picture; it is kept
        // from going below 0.
        bootTime = std::max(t, 0.0f);
    }
    if (args.count("boot_skip_hint")) bootSkipHintTime = b.skip_prompt_sec;
    if (auto it = args.find("boot_handoff"); it != args.end()) {
        bootState = 2;
        // The option is a fraction of the handoff, not seconds: "0.5" with a handoff_sec of 0.8
        // gives 0.4. The 0.05 floor keeps the length positive if the tuning value is zero.
        bootHandoffTime = std::max(b.handoff_sec, 0.05f) * Clamp01(NumberArg(it->second));
    }
}

// Time comes from the frame number, not from a real clock, so a clip gives the same timing however
// slowly its frames are captured. Frame 30 is at about 1.001 seconds.
void Session::TrailerCamera() {
    const int n = trailerFrame;
    const float t = static_cast<float>(n) * 0.033366665f;
    clock = t;
    playTime = t;
    watchClockSec = t + data.rules.wrist_start_sec;
    if (!clockSnapped) wallClockSec = t * data.rules.clock_fast_rate + data.rules.wall_start_sec;

    const std::string& c = trailerClip;
    // Reaches 1 at the given frame and stays there: progress(44) is 0.5 at frame 22, and 1 from
    // frame 44 on. Clips therefore hold their last pose; nothing here ends them.
    auto progress = [n](int frames) { return Clamp01(static_cast<float>(n) / static_cast<float>(frames)); };
    // A straight walk with a dolly: clips 5 to 7.
    auto walk = [&](int frames, glm::vec3 from, glm::vec3 to, float yaw, float phaseOffset, glm::vec3 camFrom,
                    glm::vec3 camTo, glm::vec3 targetFrom, glm::vec3 targetTo, float fovFrom, float fovTo) {
        const float e = progress(frames);
        playerPos = Lerp(from, to, e);
        bodyYaw = yaw;
        gaitWalk = 1;
        gaitJog = 0;
        const float len = glm::length(to - from);
        // The stride follows the distance covered, so the feet keep pace with the ground. Clip 5
        // covers 1.414 units; halfway, with a stride of 1.4 and an offset of 0.18, the phase is
        // 0.505 + 0.18 = 0.685. The 0.5 floor guards the division.
        stridePhase = std::fmod(e * len / std::max(data.tuning.walk_stride, 0.5f) + phaseOffset, 1.0f);
        trailerCamActive = true;
        trailerCamPos = Lerp(camFrom, camTo, e);
        trailerCamTarget = Lerp(targetFrom, targetTo, e);
        trailerFov = (1 - e) * fovFrom + e * fovTo;
        trailerPlayerAlpha = 1;
    };
    if (c == "clip_01_news_tv") {
        trailerCamActive = true;
        trailerCamPos = {0.80083466f, 1.0553f, -1.6480252f};
        trailerCamTarget = {0.9609f, 1.0553f, -2.0878f};
        trailerFov = 54;
        trailerPlayerAlpha = 0;
    } else if (c == "clip_02_balcony_negart") {
        const float e = progress(83);
        // The rise and the widening distance finish at 65 percent of the clip, while the turn goes
        // on to the end.
        const float k = Ease(e / 0.65f);
        const float height = 1.48f + (1.56f - 1.48f) * k, dist = 2.55f + (4.25f - 2.55f) * k;
        const float yaw = (-82.0f + (-94.0f + 82.0f) * Ease(e) + 0.6f * std::sin(t * 1.7f)) * kDeg;
        // The tilt waits until 18 percent, about frame 15, then goes from 5 degrees up to 34 down.
        // The sine terms add a slight sway that follows t, so it continues after e has reached 1.
        const float pitch = (5.0f + (-34.0f - 5.0f) * Ease((e - 0.18f) / 0.82f) + 0.4f * std::sin(t * 2.3f)) * kDeg;
        camYaw = yaw;
        camPitch = pitch;
        camDistance = dist;
        const glm::vec3 dir(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
        const glm::vec3 eye = playerPos + glm::vec3(0, height, 0);
        trailerCamActive = true;
        trailerCamPos = eye;
        trailerCamTarget = eye + 5.0f * dir;
        trailerFov = 54;
        trailerPlayerAlpha = 0;
    } else if (c == "clip_03_perimeter_rift") {
        const float e = progress(59);
        playerPos = {0, 0, -3.2f + (-6.8f + 3.2f) * Ease(e / 0.9f)};
        bodyYaw = 0;
        // The walk ends at e = 0.9, which frame 54 is the first to pass, so the gait stops on the
        // same frame as the movement.
        gaitWalk = n < 54 ? 0.72f : 0.0f;
        gaitJog = 0;
        stridePhase = std::fmod(1.4f * e, 1.0f);
        const float d = Ease(progress(53));
        trailerCamActive = true;
        trailerCamPos = Lerp({0.42f, 1.65f, -0.35f}, {0.28f, 1.54f, -4.15f}, d);
        trailerCamTarget = Lerp({-0.15f, 2.55f, -18.2f}, {0.06f, 1.88f, -18.2f}, d);
        trailerFov = 62 + (50 - 62) * d;
        trailerPlayerAlpha = 1;
        // Nothing in this branch clears the flag again, so it holds for the rest of the clip.
        if (n >= 22) climax = true;
        if (n < 54) {
            observerState = 0;
        } else {
            observerState = 1;
            // Appears in line with the player, who has stopped at z = -6.8, and so 11.45 units
            // away.
            observerPos = {playerPos.x, 0, -18.25f};
            observerYaw = kPi;
            observerTimer = 0.2f;
            observerWalking = false;
        }
    } else if (c == "clip_04_boot_pullback") {
        const float e = progress(104);
        const float k = Ease((e - 0.04f) / 0.96f);
        const SceneData& scene = data.scenes[0];
        const glm::vec3 spawn(scene.spawn.pos.x, scene.spawn.pos.y, scene.spawn.pos.z);
        const float yaw = scene.spawn.cam_yaw * kDeg, pitch = scene.spawn.cam_pitch * kDeg;
        const glm::vec3 head = spawn + glm::vec3(0, 1.54f, 0);
        // The reverse of the view direction: the camera sits along it behind the head and looks
        // the other way.
        const glm::vec3 back(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
        const float want = scene.cam_dist > 0 ? scene.cam_dist : 2.4f;
        // The wanted distance is an upper limit; a shorter RayDistance result pulls the end
        // position in.
        const float dist = std::min(want, RayDistance(head, back, want, 0.12f, false));
        const glm::vec3 endPos = head + back * dist, endTarget = head - back * 5.0f;
        trailerCamActive = true;
        trailerCamPos = Lerp({0.80083466f, 1.0553f, -1.6480252f}, endPos, k);
        trailerCamTarget = Lerp({0.9609f, 1.0553f, -2.0878f}, endTarget, k);
        const float fovEnd = scene.cam_fov > 0 ? scene.cam_fov : data.tuning.cam_fov;
        trailerFov = 54 + (fovEnd - 54) * k;
        // The player fades in between 38 and 62 percent of the clip, and is half visible at frame
        // 52.
        trailerPlayerAlpha = Ease((e - 0.38f) / 0.24f);
    } else if (c == "clip_05_teaser_street") {
        loopActive = false;
        // Written again on each frame, so the loop timer stays idle and full during the clip.
        loopRemaining = loopLength;
        walk(44, {0.85f, 0.14f, 4.65f}, {0.65f, 0.14f, 3.25f}, 0.1396f, 0.18f, {1.28f, 1.72f, 7.75f},
             {1.08f, 1.68f, 6.35f}, {1.35f, 1.52f, -6.5f}, {1.15f, 1.5f, -8}, 60, 60);
    } else if (c == "clip_06_teaser_mart") {
        walk(44, {0.18f, 0, 2.35f}, {0.38f, 0, 1.15f}, -0.1658f, 0.28f, {0.46f, 1.44f, 4.35f}, {0.66f, 1.42f, 3.15f},
             {1.92f, 1.22f, -5.2f}, {2.08f, 1.24f, -5.4f}, 58, 58);
    } else if (c == "clip_07_teaser_edge_red") {
        climax = false;
        observerState = 0;
        walk(65, {0, 0, -2.1f}, {0, 0, -3.9f}, 0, 0.15f, {0.45f, 1.62f, 0.85f}, {0.38f, 1.56f, -0.95f},
             {0.2f, 2.55f, -18.2f}, {0.35f, 2.48f, -18.2f}, 60, 56);
    }

    // Comes after the clip branches because they set the gait values used here.
    PoseProtagonist(Ease(gaitWalk), Ease(gaitJog), 0.0f);
    if (!trailerDir.empty()) {
        char name[32];
        // Zero padding keeps the images in order when sorted by name, as in f_0007.ppm. The number
        // is taken before the increment below, so it matches the frame just posed.
        std::snprintf(name, sizeof name, "f_%04d.ppm", n);
        pendingScreenshot = trailerDir + "/" + name;
    }
    ++trailerFrame;
}

}  // namespace Veyl
