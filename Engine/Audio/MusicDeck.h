#pragma once
// Vorn::Music::Deck: streams one Ogg Vorbis file (held in memory, decoded with libvorbisfile on
// the caller's thread) into one of a device's two music decks, looping it with a 256-frame
// equal-power blend of its end into its start. Cross-fades between tracks are done by moving
// the two decks' volumes with Device::SetMusicDeck.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Audio/Vorbis.h"

namespace Vorn::Audio { class Device; }

namespace Vorn::Music {

class Deck {
public:
    Deck() = default;
    ~Deck();
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    // Reads and opens path; on the first open of the device deck gives it a ring of ringSeconds.
    // False with error set when the file is missing, not Vorbis, damaged, or not 44.1 kHz.
    bool Open(Vorn::Audio::Device& device, int deck, const std::string& path, float ringSeconds);
    // Keeps the device deck's ring filled secondsAhead ahead (stops early when the ring is full).
    // Damage found part way stops the deck with error set.
    void Pump(float secondsAhead);

    std::string file;
    std::string error;
    Vorn::Audio::VorbisStream decoder;
    Vorn::Audio::Device* device = nullptr;
    int32_t deck = 0;
    std::vector<float> scratch;
    uint32_t length = 0;
    uint32_t loops = 0;
    uint64_t delivered = 0;
    uint64_t position = 0;

private:
    int Decode(float* into, int frames);
    void Fail();  // damage found while playing: says so once and stops the deck
    void Close();
    std::string path_;
};

}  // namespace Vorn::Music
