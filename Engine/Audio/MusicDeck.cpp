/*
 * Pump turns a decoded track into an endless run of stereo frames in one device ring, topping the
 * ring up on each call. Open has to succeed first: it opens the decoder and sizes the ring, and
 * Pump returns at once while the decoder is closed. The frame position within the current pass
 * decides between a plain read and the loop seam.
 */
#include "Engine/Audio/MusicDeck.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <numbers>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Audio/Device.h"

namespace Vorn::Music {

namespace {
constexpr int kSeam = 256;
constexpr int kScratchFrames = 4096;
}  // namespace

Deck::~Deck() { Close(); }

void Deck::Close() {
    decoder.Close();
}

bool Deck::Open(Vorn::Audio::Device& dev, int deckIndex, const std::string& path, float ringSeconds) {
    Close();
    error.clear();
    path_ = path;
    if (!Vorn::Package::ReadFile(path, file)) {
        error = "cannot open music " + path;
        return false;
    }
    if (!decoder.Open(file)) {
        error = "cannot open music " + path + " (" + decoder.Error() + ")";
        return false;
    }
    // Frames reach the ring as decoded, with no resampling, so another rate would play at the
    // wrong speed and pitch.
    if (decoder.Rate() != long(Vorn::Audio::SampleRate)) {
        error = "music must be 44.1 kHz: " + path;
        Close();
        return false;
    }
    length = uint32_t(decoder.Length());
    device = &dev;
    deck = deckIndex;
    const double seconds = std::isfinite(ringSeconds) ? std::max(0.0f, ringSeconds) : 0.0;
    dev.OpenMusicRing(deckIndex, seconds);
    scratch.assign(size_t(kScratchFrames) * 2, 0.0f);
    return true;
}

int Deck::Decode(float* into, int frames) {
    return decoder.ReadStereo(into, frames, false);
}

// The message is built before Close because it reads the decoder's error. Once closed, later Pump
// calls do nothing, while frames already in the ring stay there.
void Deck::Fail() {
    error = "cannot use music " + path_ + ": " + decoder.Error();
    std::fprintf(stderr, "%s\n", error.c_str());
    Close();
}

void Deck::Pump(float secondsAhead) {
    if (!decoder.IsOpen() || !device) return;
    // NaN, infinite and negative requests become 0, which ends the loop on its first check.
    const uint64_t target = std::isfinite(secondsAhead) && secondsAhead > 0
        ? uint64_t(double(secondsAhead) * Vorn::Audio::SampleRate) : 0;
    Vorn::Audio::DeckState* d = (deck == 0 || deck == 1) ? &device->decks_[deck] : nullptr;

    // At 4096 frames a round, one call writes at most 262144 frames, and it still ends if the
    // decoder yields nothing.
    for (int iteration = 0; iteration < 64; ++iteration) {
        const bool active = d && d->active.load(std::memory_order_acquire);
        const uint64_t buffered = active
            ? d->write.load(std::memory_order_relaxed) - d->read.load(std::memory_order_acquire) : 0;
        if (buffered >= target) break;
        const uint64_t room = active ? std::min<uint64_t>(kScratchFrames, d->capacity - std::min(buffered, d->capacity)) : 0;
        // A seam is written in one piece, so less than 256 frames of room ends the call.
        if (room < uint64_t(kSeam)) break;

        uint64_t chunk;
        // Plain reads stop 256 frames before the end: at position 40000 of 44100, chunk is 3844.
        if (position + kSeam < length) {
            chunk = length - position - kSeam;
        } else if (length > 2 * kSeam) {
            // The seam: blend the track's last 256 frames into its first 256.
            float end[kSeam * 2] = {};
            float start[kSeam * 2] = {};
            for (int got = 0; got < kSeam;) {
                const int k = Decode(end + got * 2, kSeam - got);
                if (k <= 0) break;
                got += k;
            }
            if (!decoder.Error().empty() || !decoder.Rewind()) return Fail();
            ++loops;
            position = 0;
            int got = 0;
            while (got < kSeam) {
                const int k = Decode(start + got * 2, kSeam - got);
                if (k <= 0) break;
                got += k;
            }
            if (!decoder.Error().empty()) return Fail();
            // The blend already played these opening frames, so plain reading resumes after them.
            position = uint64_t(got);
            float blend[kSeam * 2];
            for (int j = 0; j < kSeam; ++j) {
                const double t = (j + 0.5) / kSeam * (std::numbers::pi / 2);
                for (int c = 0; c < 2; ++c)
                    blend[j * 2 + c] = float(start[j * 2 + c] * std::sin(t) + end[j * 2 + c] * std::cos(t));
            }
            device->WriteMusic(deck, blend, kSeam);
            delivered += kSeam;
            continue;
        } else {
            // Tracks of 512 frames or fewer loop by a bare rewind, without a blend.
            chunk = room;
        }

        const int n = int(std::max<uint64_t>(std::min(chunk, room), 1));
        const int k = Decode(scratch.data(), n);
        if (k > 0) {
            device->WriteMusic(deck, scratch.data(), k);
            delivered += uint64_t(k);
            position += uint64_t(k);
        } else {
            if (!decoder.Error().empty() || !decoder.Rewind()) return Fail();
            ++loops;
            position = 0;
        }
    }
}

}  // namespace Vorn::Music
