// Ferrant::Music against real time: mixing one song with six tails sounding, and decoding a
// three-minute song on the worker. The yardstick is the audio's own duration (audio seconds per
// second of processor time); the song is the engine's one-second fixture looped to three minutes by ffmpeg.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Engine/Platform/Process.h"
#include "Engine/Testing/TestSupport.h"
#include "Games/Ferrant/Sound/Music.h"

namespace {

// Processor time, not the wall clock, which on a busy machine also counts other programs' turns:
// the mixing's on this thread, the decoding's on the music's worker (so every thread's).
template <class Clock>
double Seconds(typename Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}
using ThreadClock = Vorn::Testing::ThreadCpuClock;
using ProcessClock = Vorn::Testing::ProcessCpuClock;

void Print(const char* what, std::vector<double> ratios, double floor) {
    std::sort(ratios.begin(), ratios.end());
    std::printf("%s: min %.0fx, median %.0fx, max %.0fx real time (needs %.0fx)\n", what, ratios.front(),
                ratios[ratios.size() / 2], ratios.back(), floor);
}

}  // namespace

int main() {
    const std::filesystem::path fixture = std::filesystem::path(VORN_SOURCE_DIR) / "Tests/fixtures/audio/loop44k.ogg";
    Vorn::Testing::TempDir dir("ferrant-bench");
    if (Vorn::Util::RunAndWait({"ffmpeg", "-nostdin", "-v", "error", "-y", "-stream_loop", "179", "-i", fixture.string(),
                                "-c:a", "libvorbis", "-q:a", "0", (dir / "long.ogg").string()}) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the three-minute song\n");
        return 1;
    }

    std::vector<double> decode, mixCpu;
    std::vector<float> out(44100 * 2);
    for (int round = 0; round < 5; ++round) {
        Ferrant::Music music;
        const auto t0 = ProcessClock::now();
        music.Add(dir.Path(), "long", "long.ogg", 360, 0, true, std::nullopt, 120.0);
        music.WaitForDecoding();
        decode.push_back(double(music.FindSong("long")->frames) / 44100.0 / Seconds<ProcessClock>(t0));

        // Six songs ringing out over a minute each, the seventh playing over them.
        for (int i = 0; i < 7; ++i) {
            music.Cue("long", "now", 1, 20.0 * i);
            music.Render(out.data(), 64);
            if (i < 6) music.Stop(60);
        }
        if (music.TailCount() != 6) std::fprintf(stderr, "expected six tails, have %d\n", music.TailCount());
        const auto t1 = ThreadClock::now();
        for (int second = 0; second < 5; ++second) music.Render(out.data(), 44100);
        mixCpu.push_back(5.0 / Seconds<ThreadClock>(t1));
    }
    Print("Ferrant::Music mixing one song with six tails (this thread's processor time)", mixCpu, 300);
    Print("Ferrant::Music decoding a three-minute song on its worker (processor time)", decode, 50);
    return 0;
}
