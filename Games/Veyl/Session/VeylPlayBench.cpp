// The play path without rendering, and the mixer in its busiest state, on one core.
//   update: 20,000 street updates walking, crouching and filming (the camcorder up) while the
//           guard walks to the booth and back without end, after a warm-up of 600; yardstick:
//           the aim of 10,000 updates a second.
//   mixer:  60 s of blocks with every bed, the ring, a hint, the ring-back tone, the hum, the
//           bell, the drone and a cue; yardstick: the aim of 20x real time.
// Each is run five times; min, median and max are printed.
#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/Input.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Veyl/Audio/AudioOut.h"
#include "Games/Veyl/Session/Session.h"

namespace {

using Clock = Vorn::Testing::ThreadCpuClock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void Print(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("%s: %.0f %s (min %.0f, max %.0f)\n", what, v[v.size() / 2], unit, v.front(), v.back());
}

// One update in the street; the input alternates between walking, crouching and filming.
int lures = 0;

void Play(Veyl::Session& s, int frame) {
    Vorn::Input::PlayerInput input;
    input.move[0] = 1.0f;
    input.move[1] = (frame / 120) % 2 ? 0.5f : -0.5f;
    input.flags[1] = 0;
    Vorn::Input::InputState& in = Vorn::Input::State();
    const int phase = (frame / 200) % 3;
    in.keyDown[GLFW_KEY_C] = phase == 1;
    in.keyDown[GLFW_KEY_V] = phase == 2;
    if (s.boothStage == 0) {
        // Lure the guard again: first and repeat uses take turns.
        s.boothStage = 1;
        s.boothStageTime = 0.0f;
        s.boothUses = 1 + (frame / 3000) % 2;
        ++lures;
    }
    s.Update(1.0f / 60, input, true);
    if (s.sceneIndex != 1 || s.fading || s.rewinding) {
        s.fading = s.rewinding = false;
        s.EnterScene(1, "");
    }
    s.loopRemaining = 100;
    s.entryGrace = 1;  // stay in the street
}

}  // namespace

int main() {
    Vorn::Testing::GLTestContext gl(64, 64);
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    Vorn::Games::GameSpec spec;
    spec.id = "veyl";
    spec.dir = "Games/Veyl";
    Veyl::Session session(false, spec, "");
    session.hasCamcorder = true;
    session.EnterScene(1, "");
    for (int i = 0; i < 600; ++i) Play(session, i);
    std::vector<double> updates;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        for (int i = 0; i < 20000; ++i) Play(session, i);
        updates.push_back(20000 / Seconds(start));
    }
    Print("update", updates, "per second");
    std::printf("update: %d lures of the guard; protagonist posed: %s\n", lures,
                session.protagonist && !session.protagonistNodes.empty() ? "yes" : "no");

    Veyl::AudioOut mixer;
    const Veyl::AudioOut::Samples hint(44100 * 30, 0.1f);
    mixer.scene.store(1);
    mixer.ringLevel.store(0.8f);
    mixer.hintSound.store(&hint);
    mixer.hintGain.store(0.6f);
    mixer.handsetToneGain.store(0.5f);
    mixer.humGain.store(0.4f);
    mixer.bellOn.store(true);
    mixer.suspicion.store(0.7f);
    mixer.tapePlaying.store(true);
    mixer.masterVolume.store(0.9f);
    int16_t block[Veyl::AudioOut::kBlock];
    const int blocks = 60 * 44100 / Veyl::AudioOut::kBlock;
    std::vector<double> speeds;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        for (int i = 0; i < blocks; ++i) {
            // Every bed is mid-fade while the scene steps; a cue and a footstep come often.
            if (i % 40 == 0) mixer.scene.store((i / 40) % 6);
            if (i % 25 == 0) mixer.cue.store(15);
            if (i % 9 == 0) mixer.footstep.store(1);
            mixer.MixBlock(block);
        }
        speeds.push_back(60.0 / Seconds(start));
    }
    std::vector<double> shown = speeds;
    std::sort(shown.begin(), shown.end());
    std::printf("mixer: %.1fx real time (min %.1f, max %.1f)\n", shown[2], shown.front(), shown.back());
    std::sort(updates.begin(), updates.end());
    std::printf("aim: 10000 updates a second and 20x real time: %s\n",
                updates[2] >= 10000 && shown[2] >= 20 ? "met" : "missed");
    return 0;
}
