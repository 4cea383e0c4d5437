/*
 * Chooses the sink from VORN_AUDIO, falling back to the null sink only when nothing was asked for.
 */
#include "Engine/Audio/Output.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "Engine/Audio/AlsaOutput.h"
#include "Engine/Audio/NullOutput.h"

namespace Vorn::Audio {

namespace {

// The limit covers all messages together: after the first, even a different text is dropped.
void Note(const std::string& text) {
    // Said once per process: the audio test and sessions may open many devices.
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) std::fprintf(stderr, "[audio] %s\n", text.c_str());
}

}  // namespace

std::unique_ptr<Output> OpenOutput(int channels) {
    const char* value = std::getenv("VORN_AUDIO");
    std::string choice = value ? value : "";
    std::string error;

    if (choice == "null") return std::make_unique<NullOutput>();
    if (choice == "alsa" || choice.rfind("alsa:", 0) == 0) {
        // "alsa" and "alsa:" both mean the default device, while "alsa:hw:1" gives "hw:1".
        std::string name = choice.size() > 5 ? choice.substr(5) : "default";
        auto alsa = AlsaOutput::Open(name, channels, error);
        if (!alsa) Note("ALSA device \"" + name + "\" did not open: " + error);
        // Null when the open failed: a device asked for by setting is not silently replaced by the
        // null sink.
        return alsa;
    }
    if (!choice.empty()) {
        Note("VORN_AUDIO must be empty, null, alsa or alsa:NAME; no sound output");
        return nullptr;
    }
    if (auto alsa = AlsaOutput::Open("default", channels, error)) return alsa;
    Note("ALSA device \"default\" did not open (" + error + "); using the clock-paced null output");
    return std::make_unique<NullOutput>();
}

}  // namespace Vorn::Audio
