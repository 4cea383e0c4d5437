// Mixes 64 voices and two streaming music decks for 60 s of output offline and prints how many
// times faster than real time that ran (audio time / CPU time), for two device set-ups.
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "Engine/Audio/Device.h"
#include "Engine/Audio/MusicDeck.h"
#include "Engine/Audio/WavFixtures.h"

namespace fs = std::filesystem;
using namespace Vorn::Audio;

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Result { double total, mixing, decoding; };

Result Run(const fs::path& folder, const std::vector<std::string>& names, DeviceConfig config) {
    Device device(false, folder.string(), names, config);
    device.offline = true;
    const std::string music = std::string(VORN_SOURCE_DIR) + "/Tests/fixtures/audio/loop44k.ogg";
    Vorn::Music::Deck a, b;
    if (!a.Open(device, 0, music, 1.0f) || !b.Open(device, 1, music, 1.0f)) {
        std::fprintf(stderr, "music: %s%s\n", a.error.c_str(), b.error.c_str());
        std::exit(1);
    }
    device.SetMusicDeck(0, 0.7f, 0.5f);
    device.SetMusicDeck(1, 0.3f, 0.5f);
    for (int i = 0; i < 4; ++i) device.SetBusVolume(i, 0.5f);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<int16_t> out(size_t(BufferFrames) * 2);
    const int buffers = 60 * SampleRate / BufferFrames;
    double mixing = 0, decoding = 0;
    const double start = CpuSeconds();
    for (int i = 0; i < buffers; ++i) {
        // Keep all 64 voices busy with varied pitch and pan.
        for (uint32_t v = device.activeVoices.load(); v < MaxVoices; ++v) {
            PlayRequest r;
            r.sound = int(random() % names.size());
            r.pitch = 0.5f + unit(random);
            r.left = unit(random);
            r.right = 1.0f - r.left;
            device.Play(r);
        }
        const double pumping = CpuSeconds();
        a.Pump(0.5f);
        b.Pump(0.5f);
        const double before = CpuSeconds();
        decoding += before - pumping;
        device.Render(out.data(), BufferFrames);
        mixing += CpuSeconds() - before;
    }
    return {CpuSeconds() - start, mixing, decoding};
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("vorn-mixer-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::string> names;
    std::mt19937 random(1);
    for (int s = 0; s < 8; ++s) {
        std::vector<int16_t> samples(size_t(SampleRate) * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(8000 * std::sin(double(i) * (0.01 + 0.003 * s)) + int(random() % 2000) - 1000);
        names.push_back("tone" + std::to_string(s));
        std::ofstream(folder / (names.back() + "_0.wav"), std::ios::binary) << Testing::MakeWav(samples);
    }

    struct Setup { const char* name; DeviceConfig config; };
    DeviceConfig softClip;
    softClip.channels = 2;
    softClip.softClip = true;
    DeviceConfig compressor;
    compressor.channels = 2;
    compressor.compressor = true;
    compressor.threshold = -16;
    compressor.knee = 10;
    compressor.ratio = 3;
    compressor.attack = 0.005f;
    compressor.release = 0.25f;
    for (const Setup& setup : {Setup{"stereo, soft clip", softClip}, Setup{"stereo, compressor", compressor}}) {
        const Result r = Run(folder, names, setup.config);
        std::printf("%-20s 64 voices + 2 music decks, 60 s: %.1fx real time (mixer alone %.1fx; %.3f s CPU, "
                    "of which %.3f s decoding music)\n",
                    setup.name, 60.0 / r.total, 60.0 / r.mixing, r.total, r.decoding);
    }
    fs::remove_all(folder);
    return 0;
}
