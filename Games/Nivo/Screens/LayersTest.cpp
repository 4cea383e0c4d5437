// The winter game is one stack: data, simulation, art, the UI kit, the screens and the session on
// top. Every include of a game folder, tests and fixtures too, points at its own layer or one
// below it, so the screens and the UI kit build and link without the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 6> kLayers = {"Data", "Simulation", "Art", "UI", "Screens", "Session"};

int LayerOf(const std::string& name) {
    const auto it = std::find(kLayers.begin(), kLayers.end(), name);
    return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

// "file: line" for every include of a Nivo folder above the file's own.
std::vector<std::string> UpwardIncludes() {
    const fs::path game = Vorn::Testing::SourceDir() / "Games/Nivo";
    const std::string prefix = "#include \"Games/Nivo/";
    std::vector<std::string> offenders;
    for (int layer = 0; layer < static_cast<int>(kLayers.size()); ++layer) {
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(game / kLayers[size_t(layer)])) {
            const fs::path ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) {
                if (line.rfind(prefix, 0) != 0) continue;
                const std::string rest = line.substr(prefix.size());
                const int target = LayerOf(rest.substr(0, rest.find('/')));
                if (target > layer)
                    offenders.push_back(e.path().lexically_relative(game).generic_string() + ": " + line);
            }
        }
    }
    return offenders;
}

}  // namespace

TEST(NivoLayers, NoIncludePointsUpTheStack) {
    const std::vector<std::string> offenders = UpwardIncludes();
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

// The scan sees the folders it judges: a renamed folder must not pass it by finding no files.
TEST(NivoLayers, EveryLayerHasSources) {
    for (const char* layer : kLayers) {
        const fs::path folder = Vorn::Testing::SourceDir() / "Games/Nivo" / layer;
        ASSERT_TRUE(fs::is_directory(folder)) << layer;
        EXPECT_TRUE(std::any_of(fs::directory_iterator(folder), fs::directory_iterator(),
                                [](const fs::directory_entry& e) { return e.path().extension() == ".cpp"; }))
            << layer;
    }
}
