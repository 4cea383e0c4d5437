#pragma once
// The kitchen game's sound catalogue: every sound is addressed by its index in one fixed list of
// 61 names. A name beginning with '?' is optional and may have no file in "Audio".
//
//   SoundCatalog()        the list (built once, never changed)
//   FindSound(name)       the index of a name, also matching an optional "?" entry; -1 when absent
//   CueSound(kind)        the default sound of a simulation event kind; -1 for none
//   IsVoiceLine / IsChefLine   the two index sets the feedback player treats specially
#include <cstdint>
#include <string>
#include <vector>

namespace Tamsek {

inline constexpr int kSoundRoom = 16, kSoundSimmer = 17, kSoundFry = 18, kSoundMusic = 23;
inline constexpr int kSoundShukran = 24, kSoundHiss = 26, kSoundFire = 27;
inline constexpr int kSoundTea = 19, kSoundFul = 20, kSoundAngry = 21, kSoundFalafel = 22;
inline constexpr int kSoundSpill = 56;
inline constexpr int kFirstChefVoice = 42;  // voice n sounds as 42 + n
inline constexpr int kFirstFeedbackCue = 49;  // cue n sounds as 49 + n

// Feedback cue numbers.
enum FeedbackCue : int { CueStep = 0, CueComplete = 1, CueBlocked = 2, CuePerfect = 3, CueMiss = 4, CueBonus = 5 };

const std::vector<std::string>& SoundCatalog();
int FindSound(const std::string& name);
int CueSound(int kind);
bool IsVoiceLine(int index);
bool IsChefLine(int index);

}  // namespace Tamsek
