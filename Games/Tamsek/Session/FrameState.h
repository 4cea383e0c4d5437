#pragma once
// The frame loop's state (the clock, the fixed-step accumulator, the screen key, the frame count
// and the feedback timers), the toasts it counts down and the ring of events for the sound front.
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

class Session;

// A line shown over the screen until its seconds run out.
struct Toast {
    std::string text;
    float seconds = 0;
};

struct FrameState {
    float clock = 0;
    float lastStep = 0;
    float accumulator = 0;
    float snapshotTimer = 0;
    uint32_t screenKey = 0;
    float screenKeyTime = -100;
    uint32_t widgetSounds = 0;  // raised by the menu widgets: 1 hover moved, 2 press, 4 main press
    std::vector<int64_t> cueCooldowns;
    int32_t frameCounter = 0;
    std::atomic<bool> soundSuspended{false};
    float hitFlash = 0;
    float voiceBusy = 0;
    int32_t ticksLastFrame = 0;  // kitchen ticks run by the last Update
    std::vector<SimEvent>* eventLog = nullptr;  // when set, every handled kitchen event is copied here
    float windowCountdown = 0;
};

// Events for the sound front (5: an upgrade bought), kept only while the device plays or a
// recording is made; an event that finds the ring full is dropped.
struct SoundEventRing {
    static constexpr int32_t kBought = 5;
    static constexpr size_t kSize = 64;
    std::deque<int32_t> events;
};
void PostSoundEvent(Session& session, int32_t event);

}  // namespace Tamsek
