#pragma once
// The developer test kitchen: seven repeatable lessons, started solo or chosen by a host for the
// room, and the running lesson's instruction line.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tamsek {

struct BrandArt;
struct DataSet;
struct Shift;
class Sim;

struct TestKitchenView {
    const BrandArt& brandArt;
    const std::vector<std::string>& lessons;  // the lesson shift paths
    int32_t selected = 0;
    bool hosting = false;
    int32_t localCrew = 1;
    // A lesson's data; nullptr when its file does not load.
    std::function<const DataSet*(const std::string& path)> lesson;
    std::function<void(int32_t)> select;
    std::function<void()> start, back;
};

void DrawTestKitchenScreen(const TestKitchenView& view);

// The running lesson's instruction line ("" without a kitchen).
std::string LessonInstruction(const Shift& shift, const Sim* sim);

}  // namespace Tamsek
