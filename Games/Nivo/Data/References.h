#pragma once
// Names the data modules use for things fixed in the program: the camp's 40 building outlines,
// the 9 chapters and the run settings a modifier table changes.
#include <array>
#include <cstdint>
#include <vector>

#include "Games/Nivo/Data/Field.h"
#include "Games/Nivo/Data/RunConfig.h"

namespace Nivo {

// set, mul or add one value on one run setting.
struct RunMod {
    int32_t operation = 0;  // 0 set, 1 mul, 2 add
    const RunField* field = nullptr;
    double value = 0.0;
};

// Building kinds in their order; "shed" for shed and for any value outside the table.
extern const std::array<const char*, 13> BuildKindNames;
const char* BuildKindName(int32_t kind);
// The ways the autoplayer chases a night goal.
extern const std::array<const char*, 11> GoalKindNames;

namespace Lua {

extern const std::array<const char*, 40> PadNames;
extern const std::array<const char*, 9> ChapterNames;

// Chapter mask bits: chapters 0..7 are bits 0..7, endless bit 8, chapter 8 bit 9.
uint32_t ChapterBit(int32_t chapterOrEndless);

// A {set = {...}, mul = {...}, add = {...}} table: set entries first, then mul, then add, each
// by setting name.
std::vector<RunMod> ReadRunMods(const Field& view);

}  // namespace Lua
}  // namespace Nivo
