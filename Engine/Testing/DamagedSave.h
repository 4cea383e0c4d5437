#pragma once
// What a game's start on a damaged save must leave behind: its log line, said once, and the
// damaged file kept beside the save as "<name>.damaged" (its bytes, or for a file too large to
// read, a file of the size it had).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Engine/Testing/TestSupport.h"

namespace Vorn::Testing {

inline void ExpectDamagedSaveKept(const std::string& log, const std::string& line, const std::filesystem::path& save,
                                  const std::string& bytes, uint64_t grownTo) {
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "said once";
    const std::filesystem::path kept = save.string() + ".damaged";
    if (grownTo) EXPECT_EQ(std::filesystem::file_size(kept), grownTo);
    else EXPECT_EQ(ReadBytes(kept), bytes);
}

}  // namespace Vorn::Testing
