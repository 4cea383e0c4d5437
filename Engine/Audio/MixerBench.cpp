// Mixes 64 voices and two streaming music decks for 60 s of output offline, for two device
// set-ups, and prints how many times faster than real time that ran (audio time / CPU time of
// the mixing thread): min, median and max over rounds that alternate between the set-ups.
// Each round's output is digested, so a change to the mixer can be checked sample for sample
// (every round of a set-up must give the same digest).
//
// "whole" times the requests, the decks' decoding and the mixing of a round and nothing else:
// the digest is taken after the clock stops, and the split into mixing and decoding comes from
// a second run of the same round that reads the clock around each call (a thread-clock read is
// a system call, about 1 us here, three a buffer, so those runs would count 15 ms of clock
// reads in a round of about 300 ms).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

struct Result { double total, mixing, decoding; uint64_t digest; };

Result Run(const fs::path& folder, const std::vector<std::string>& names, DeviceConfig config, bool split) {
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
    const int buffers = 60 * SampleRate / BufferFrames;
    static std::vector<int16_t> out;  // the whole round's output, kept from round to round
    out.assign(size_t(buffers) * BufferFrames * 2, 0);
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
        int16_t* buffer = out.data() + size_t(i) * BufferFrames * 2;
        if (!split) {
            a.Pump(0.5f);
            b.Pump(0.5f);
            device.Render(buffer, BufferFrames);
            continue;
        }
        const double pumping = CpuSeconds();
        a.Pump(0.5f);
        b.Pump(0.5f);
        const double before = CpuSeconds();
        decoding += before - pumping;
        device.Render(buffer, BufferFrames);
        mixing += CpuSeconds() - before;
    }
    const double total = CpuSeconds() - start;
    uint64_t digest = 1469598103934665603ull;  // FNV-1a over the output samples
    for (int16_t s : out) digest = (digest ^ uint16_t(s)) * 1099511628211ull;
    return {total, mixing, decoding, digest};
}

struct Spread { double min, median, max; };

Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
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

    struct Setup {
        const char* name;
        DeviceConfig config;
        std::vector<double> total, mixer, decoding;
        uint64_t digest = 0;
        bool steady = true;
    };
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
    Setup setups[] = {{"stereo, soft clip", softClip, {}, {}, {}}, {"stereo, compressor", compressor, {}, {}, {}}};
    for (Setup& s : setups) Run(folder, names, s.config, false);  // warm: files cached, code paged in
    for (int round = 0; round < rounds; ++round) {
        for (Setup& s : setups) {
            const Result whole = Run(folder, names, s.config, false);
            const Result parts = Run(folder, names, s.config, true);
            s.total.push_back(60.0 / whole.total);
            s.mixer.push_back(60.0 / parts.mixing);
            s.decoding.push_back(parts.decoding);
            if ((round > 0 && whole.digest != s.digest) || parts.digest != whole.digest) s.steady = false;
            s.digest = whole.digest;
        }
    }
    std::printf("64 voices + 2 music decks, 60 s of output a round, %d rounds; x real time, min / median / max\n",
                rounds);
    for (const Setup& s : setups) {
        const Spread t = Of(s.total), m = Of(s.mixer), d = Of(s.decoding);
        std::printf("%-20s whole %.1f / %.1f / %.1f (mixer alone %.1f / %.1f / %.1f; music decoding %.3f s a round, "
                    "median) output digest %016llx%s\n",
                    s.name, t.min, t.median, t.max, m.min, m.median, m.max, d.median,
                    static_cast<unsigned long long>(s.digest), s.steady ? "" : " (rounds differ!)");
    }
    fs::remove_all(folder);
    return 0;
}
