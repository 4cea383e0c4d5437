#pragma once
// For the catalogue's test and benchmark: the shown texts of the shipped data (recipe, station
// and component names, day names, briefs and intros) and a frame's worth of texts built from them.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Engine/App/GameResolve.h"
#include "Engine/Assets/AssetRoot.h"
#include "Games/Tamsek/Data/DataSet.h"

namespace Tamsek::Testing {

inline std::vector<std::string> ShippedTexts(const std::filesystem::path& root) {
    Vorn::Package::AssetRoot = root;
    Vorn::Games::GameSpec spec;
    spec.id = "tamsek";
    spec.dir = "Games/Tamsek";
    Vorn::Games::ReadGameConfig(spec);
    std::set<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(root / "Games/Tamsek/Scripts/shifts")) {
        if (entry.path().extension() != ".lua") continue;
        DataSet data;
        DataSet::Load(data, spec, "shifts/" + entry.path().filename().string());
        for (const auto& r : data.recipes) texts.insert(r.name);
        for (const auto& s : data.stations) texts.insert(s.name);
        for (const auto& c : data.components) texts.insert(c.name);
        texts.insert(data.shift.name);
        texts.insert(data.shift.brief);
        for (const auto& line : data.shift.intro) texts.insert(line);
    }
    texts.erase("");
    return {texts.begin(), texts.end()};
}

// 300 texts: 150 exact keys and 150 sentences that hold phrases among words of no row.
inline std::vector<std::string> FrameTexts(const std::vector<std::string>& shipped) {
    std::vector<std::string> out;
    const size_t n = shipped.size();
    for (size_t i = 0; i < 150; ++i) out.push_back(shipped[(i * 7) % n]);
    for (size_t i = 0; i < 150; ++i) {
        const std::string& a = shipped[(i * 13 + 1) % n];
        const std::string& b = shipped[(i * 17 + 5) % n];
        switch (i % 3) {
            case 0: out.push_back("Order " + std::to_string(i) + ": " + a + " x2"); break;
            case 1: out.push_back(a + " / " + b + " (Table" + std::to_string(i % 9) + ")"); break;
            default: out.push_back("Chef " + std::to_string(i) + " carries " + a + "\n" + b + " is ready"); break;
        }
    }
    return out;
}

}  // namespace Tamsek::Testing
