/*
 * Runs the sound device muted for five seconds while triggering sounds, then judges whether output
 * kept up with the clock. After that it opens and closes a fresh device six times to see that
 * resources are released. The figures are printed before they are judged, so a failed run still
 * shows them. Failures leave by exception, and 0 is returned only when all steps pass.
 */
#include "Engine/Audio/AudioTestMode.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include "Engine/Audio/Device.h"
#include "Engine/Platform/Refusal.h"

namespace Vorn::Audio {

namespace {

DeviceConfig TestConfig() {
    DeviceConfig config;
    config.channels = 1;
    config.variants = 3;
    config.softClip = true;
    config.compressor = false;
    config.threshold = -24.0f;
    config.knee = 30.0f;
    config.ratio = 12.0f;
    config.attack = 0.003f;
    config.release = 0.25f;
    return config;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// The shortest text that reads back as the same double.
std::string Number(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

int RunAudioTest(const std::string& gameId, const std::string& folder, const std::vector<std::string>& names) {
    using Clock = std::chrono::steady_clock;
    const bool kitchen = Lower(gameId) == "tamsek";

    auto device = std::make_unique<Device>(true, folder, names, TestConfig());
    device->masterVolume.store(0.0f);
    if (!device->HasResources() || !device->running.load())
        throw Vorn::Util::Refusal("Audio output device could not open");

    if (kitchen) {
        for (int bus : {16, 17, 18, 23}) device->SetBusVolume(bus, 0.6f);
    } else {
        device->SetBusVolume(0, 0.3f);
    }

    const Clock::time_point start = Clock::now();
    // Limits the rotating triggers to the first 16 names. With no names this is 0, and the check
    // inside the loop keeps it from being used as a divisor.
    const int m = int(std::min<size_t>(names.size(), 16));
    for (int i = 0; Clock::now() - start < std::chrono::seconds(5); ++i) {
        if (!names.empty()) {
            // Four neighbouring sounds, wrapping at m: with 16 names, pass 14 triggers 14, 15, 0
            // and 1.
            for (int k = 0; k < 4; ++k) device->Trigger((i + k) % m);
            // Every tenth pass steps through 19 to 22: pass 0 gives 19, pass 30 gives 22 and pass
            // 40 gives 19 again.
            if (kitchen && i % 10 == 0) device->Trigger(19 + (i / 10) % 4);
        }
        // Every twentieth pass stalls for 150 ms, so output has to continue without help from this
        // loop.
        std::this_thread::sleep_for(std::chrono::milliseconds((i + 1) % 20 == 0 ? 150 : 16));
    }

    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // Seconds of sound handed over, from the buffer count. This and the values below are read
    // before Close, so that shutting down cannot affect them.
    const double mixed = double(device->buffersWritten.load()) * BufferFrames / SampleRate;
    const uint32_t underruns = device->underruns.load();
    const bool stillRunning = device->running.load();
    device->Close();
    std::printf("Audio stream (muted): wall=%ss mixed=%ss, underruns=%u, queue=%sms.\n", Number(wall).c_str(),
                Number(mixed).c_str(), underruns, Number(BufferCount * BufferFrames * 1000.0 / SampleRate).c_str());
    // Mixed sound may lag the clock by at most 5 percent: 5.0 s of wall time needs at least 4.75
    // s.
    if (!stillRunning || underruns != 0 || mixed < 0.95 * wall) throw std::runtime_error("Audio continuity test failed");

    for (int cycle = 1; cycle <= 6; ++cycle) {
        // Even cycles pause briefly before opening and odd ones do not, so both immediate and
        // slightly delayed reopening are tried.
        if (cycle % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto again = std::make_unique<Device>(true, folder, names, TestConfig());
        again->masterVolume.store(0.0f);
        if (!again->HasResources() || !again->running.load()) throw Vorn::Util::Refusal("Audio device could not reopen");
        again->Close();
        // The second call checks that closing a closed device does no harm.
        again->Close();
        if (again->HasResources()) throw std::runtime_error("Audio shutdown retained resources");
        again.reset();
    }

    std::printf("Audio output continuity, restart, and shutdown passed.\n");
    device.reset();
    return 0;
}

}  // namespace Vorn::Audio
