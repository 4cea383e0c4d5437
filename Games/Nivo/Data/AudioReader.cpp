// audio.lua's reader and the sound file list built from the newest set.
#include <algorithm>

#include "Games/Nivo/Data/Audio.h"
#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Data/Tables.h"

namespace Nivo {
namespace Lua {

// Turns audio.lua into set.audio and derives the sound file names from it. ReadAudio takes the
// cues first, because the cave list and the limits may only name cues already read. ReadNameList
// serves the three lists, keeping the file's order and refusing a name repeated within one list.
// FileList later works from the newest loaded set.
std::vector<std::string> ReadNameList(const Field& view, uint64_t least, uint64_t most) {
    const uint64_t n = view.List(least, most);
    std::vector<std::string> names;
    for (uint64_t i = 1; i <= n; ++i) {
        const Field entry = view.At(static_cast<int64_t>(i));
        std::string name = entry.String();
        if (std::find(names.begin(), names.end(), name) != names.end()) entry.Fail("listed twice");
        names.push_back(std::move(name));
    }
    return names;
}

CueLimit ReadCueLimit(const Field& view) {
    view.AllowOnly({"voices", "gap"});
    CueLimit limit;
    limit.voices = view.Get("voices").IntRange(1, 64);
    limit.gap = view.Get("gap").NumberRange(0, 1000000);
    return limit;
}

void ReadAudio(const Field& audio, Tables& set) {
    audio.AllowOnly({"cues", "beds", "cave", "limits", "default_limit", "music_level"});
    AudioData& a = set.audio;
    a.cues = ReadNameList(audio.Get("cues"), 1, 4096);
    a.beds = ReadNameList(audio.Get("beds"), 4, 4);
    const Field cave = audio.Get("cave");
    a.cave = ReadNameList(cave, 0, 64);
    // Looks in a.cues itself, so it gives right answers only once the cues are read.
    auto isCue = [&](const std::string& name) { return std::find(a.cues.begin(), a.cues.end(), name) != a.cues.end(); };
    // The check runs after the whole list is in, and i + 1 turns the index back into Lua's
    // position: a bad a.cave[2] is reported as cave[3].
    for (size_t i = 0; i < a.cave.size(); ++i)
        if (!isCue(a.cave[i])) cave.At(static_cast<int64_t>(i + 1)).Fail("not one of the cues");
    const Field limits = audio.Get("limits");
    for (const std::string& key : limits.Keys()) {
        const Field limit = limits.Get(key);
        if (!isCue(key)) limit.Fail("not one of the cues");
        // Cues without an entry of their own stay absent from the map; default_limit isn't copied
        // in for them.
        a.limits[key] = ReadCueLimit(limit);
    }
    a.default_limit = ReadCueLimit(audio.Get("default_limit"));
    a.music_level = audio.Get("music_level").NumberRange(0, 4);
}

}  // namespace Lua

namespace Sound {

std::vector<std::string> FileList() {
    const AudioData& a = NewestScripts().audio;
    std::vector<std::string> names = a.cues;
    names.insert(names.end(), a.beds.begin(), a.beds.end());
    // Both wet names of a bed sit side by side after all the plain beds. With 2 cues and 4 beds
    // the list has 2 + 4 + 8 = 14 names, the first wet one at index 6.
    for (const std::string& bed : a.beds) {
        names.push_back(bed + "_wetl");
        names.push_back(bed + "_wetr");
    }
    return names;
}

}  // namespace Sound
}  // namespace Nivo
