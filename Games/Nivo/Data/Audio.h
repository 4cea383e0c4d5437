#pragma once
// audio.lua: the cues, the ambient beds, the cues heard in the cave, per-cue limits and the
// music level; and the sound files they name.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Nivo {

struct CueLimit {
    int32_t voices = 1;
    double gap = 0;
};

struct AudioData {
    std::vector<std::string> cues;
    std::vector<std::string> beds;
    std::vector<std::string> cave;
    std::map<std::string, CueLimit> limits;
    CueLimit default_limit;
    double music_level = 1;
};

namespace Lua {
class Field;
struct Tables;

std::vector<std::string> ReadNameList(const Field& view, uint64_t least, uint64_t most);
CueLimit ReadCueLimit(const Field& view);
void ReadAudio(const Field& audio, Tables& set);
}  // namespace Lua

namespace Sound {
// Every sound file the game loads, by name: the cues, the beds, then each bed with "_wetl"
// and "_wetr". Loads the scripts first when none are loaded.
std::vector<std::string> FileList();
}  // namespace Sound

}  // namespace Nivo
