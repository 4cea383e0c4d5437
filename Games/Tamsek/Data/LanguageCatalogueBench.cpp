// A frame's worth of shown texts (300 from the shipped data: half exact keys, half sentences
// holding phrases) through Translate with the shipped catalogue, beside the same texts through a
// plain hash lookup of the whole text (the yardstick: what an exact-text-only catalogue costs).
// Both sides warm, interleaved frame by frame, on one thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Tamsek/Data/LanguageCatalogue.h"
#include "Games/Tamsek/Data/LocaleTexts.h"

namespace {

using Clock = Vorn::Testing::ThreadCpuClock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    namespace LC = Tamsek::LanguageCatalogue;
    const std::filesystem::path root = VORN_SOURCE_DIR;
    const std::filesystem::path file = root / "Games/Tamsek/Locales/ar-EG.tsv";
    LC::Load(file.string());
    const std::vector<std::string> texts = Tamsek::Testing::FrameTexts(Tamsek::Testing::ShippedTexts(root));

    // The yardstick's table: the same rows, whole texts only.
    std::unordered_map<std::string, std::string> plain;
    for (const std::string& text : Tamsek::Testing::ShippedTexts(root))
        if (const std::string* shown = LC::Find(text)) plain.emplace(text, *shown);
    auto hashLookup = [&](const std::string& text) {
        auto it = plain.find(text);
        return it == plain.end() ? text : it->second;
    };

    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    size_t sink = 0;
    for (int warm = 0; warm < 50; ++warm)
        for (const std::string& t : texts) sink += LC::Translate(t).size() + hashLookup(t).size();

    std::vector<double> translate, hash, ratio;
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        for (const std::string& t : texts) sink += LC::Translate(t).size();
        const auto t1 = Clock::now();
        for (const std::string& t : texts) sink += hashLookup(t).size();
        const auto t2 = Clock::now();
        translate.push_back(Millis(t1 - t0));
        hash.push_back(Millis(t2 - t1));
        ratio.push_back(translate.back() / std::max(hash.back(), 1e-9));
    }
    auto report = [](const char* name, std::vector<double> v, const char* unit) {
        std::sort(v.begin(), v.end());
        std::printf("%-28s min %8.4f  median %8.4f  max %8.4f %s\n", name, v.front(), v[v.size() / 2], v.back(), unit);
    };
    std::printf("%zu texts a frame, %d frames, %zu catalogue rows\n", texts.size(), frames, LC::Size());
    report("Translate per frame", translate, "ms");
    report("hash lookup per frame", hash, "ms");
    report("ratio Translate / hash", ratio, "x");
    std::printf("(checksum %zu)\n", sink);
    return 0;
}
