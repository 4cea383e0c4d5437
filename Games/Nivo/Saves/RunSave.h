#pragma once
// Run saves: a half-played run kept in "endless-run.bin" or "chapter-run-<N>.bin" beside the
// progress save, so that it continues exactly where it stood. The file ("KVEP", version 3) holds
// the run's fields in a fixed order and width; each small record takes its in-memory size, its
// fields at their offsets and zeros between them, with text slots written as zero and rebuilt
// from the script set on reading. A header peek tells what a file holds without loading it.
//
//   SaveRun(sim, carry, RunSave::ChapterPath(save, 2))
//   PeekRun(path).ok, .night, .day, .people
//   LoadRun(sim, carry, path, false)     false leaves sim and carry as they were
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

// Session values of a run that live outside the simulation (60 bytes in the file).
struct RunCarry {
    int32_t a0 = 0;
    int32_t rescues = 0;  // rescues started in the run
    int32_t a8 = 0;
    double a12 = 0;
    int32_t a20 = 0;
    int32_t a24 = 0;
    std::array<int32_t, 7> counters{};
    bool flag56 = false, flag57 = false;

    bool operator==(const RunCarry&) const = default;
};

struct RunHeader {
    bool ok = false;
    int32_t night = 0, day = 0, people = 0;
    int32_t chapter = 0;
    bool deep = false;
};

namespace RunSave {

inline constexpr uint32_t kVersion = 3;
inline constexpr uint32_t kNamedValuesMax = 4096;

std::filesystem::path EndlessPath(const std::filesystem::path& savePath);
std::filesystem::path ChapterPath(const std::filesystem::path& savePath, int32_t chapter);
uint32_t LayoutHash();
uint32_t TailHash();
// Records whose walked fields leave gaps wider than padding: a field the writer forgets.
std::vector<std::string> RecordsNotWhollyWritten();
bool ReadFile(const std::filesystem::path& path, std::string& bytes);
// A run file that cannot be continued is kept as "<name>.damaged" before it is dropped; the
// notice to show, or "" when there was no file.
std::string KeepDamaged(const std::filesystem::path& path);

// The whole file for a run, and the header of such bytes.
std::string Image(const Sim& sim, const RunCarry& carry);
RunHeader Peek(const std::string& bytes);
// Reads and checks bytes into a fresh simulation; on false out and carry are untouched.
bool Parse(const std::string& bytes, bool endless, Sim& out, RunCarry& carry);

}  // namespace RunSave

// False with the reason in `error` (when given) when the file could not be written.
bool SaveRun(const Sim& sim, const RunCarry& carry, const std::filesystem::path& path, std::string* error = nullptr);
RunHeader PeekRun(const std::filesystem::path& path);
bool LoadRun(Sim& sim, RunCarry& carry, const std::filesystem::path& path, bool endless);

}  // namespace Nivo
