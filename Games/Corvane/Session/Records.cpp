// The records file and the session's course finish: reading the best time, deciding a new
// record, rewriting the file atomically and storing the personal-best and pacemaker ghosts.
#include "Games/Corvane/Session/Records.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Lifecycle.h"
#include "Engine/Platform/Util.h"
#include "Games/Corvane/Session/Session.h"

namespace fs = std::filesystem;

namespace Corvane {

// Takes the first valid line of the key and writes best and splits only on success, so a failed
// read leaves the caller's values alone. A bad line is skipped, and a later one with the same key
// can still match.
bool ReadRecord(std::istream& in, const std::string& key, size_t stopCount, float& best, std::vector<float>& splits) {
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        float value = 0.0f;
        if (!(words >> word >> value) || word != key || !std::isfinite(value) || value <= 0.0f) continue;
        std::vector<float> read;
        bool ok = true;
        float previous = 0.0f;
        for (size_t i = 0; i < stopCount && ok; ++i) {
            float split = 0.0f;
            // Splits are times from the start, so they may not fall or pass the total; equal ones
            // are allowed. With two stops, "61.5 20 40.25" is accepted and "61.5 40 20" refused.
            // Anything after the last expected split is ignored.
            if (!(words >> split) || !std::isfinite(split) || split <= 0.0f || split > value || split < previous) {
                ok = false;
                break;
            }
            previous = split;
            read.push_back(split);
        }
        if (!ok) continue;
        best = value;
        splits = std::move(read);
        return true;
    }
    return false;
}

// Returns an empty string when the key's lines are all valid or there is none.
std::string RecordLineDamage(const std::string& text, const std::string& key, size_t stopCount) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first != key) continue;
        // Each line goes through ReadRecord alone; given the whole text, it would pass over a bad
        // line and find a good one further down.
        std::istringstream one(line);
        float best = 0.0f;
        std::vector<float> splits;
        if (!ReadRecord(one, key, stopCount, best, splits)) return "the line of " + key + " is outside what the game allows";
    }
    return "";
}

// Nine significant digits are enough for a float to read back as the same value, so a stored best
// compares equal to itself after a reload.
std::string FormatRecordFloat(float value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    return buf;
}

// Other courses' lines are copied as they stand, even ones ReadRecord would refuse. Blank lines
// and every line of this key go, and the new line comes last, so duplicates of the key shrink to
// one.
std::string RewriteRecords(const std::string& existing, const std::string& key, float best,
                           const std::vector<float>& splits) {
    std::string out;
    std::istringstream in(existing);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first == key) continue;
        out += line;
        out += '\n';
    }
    out += key + " " + FormatRecordFloat(best);
    for (float s : splits) out += " " + FormatRecordFloat(s);
    out += '\n';
    return out;
}

// Quotes and backslashes get a backslash in front: C:\a becomes "C:\\a".
std::string QuotePath(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A records file is a line per course; one past this is not read but kept aside, so that a
// finish still writes a sound file in its place.
constexpr uint64_t kRecordsCap = 4u << 20;

static bool ReadRecordsFile(const fs::path& path, std::string& text) {
    text.clear();
    const Vorn::Util::CappedRead read = Vorn::Util::ReadWholeFileCapped(path, kRecordsCap, text);
    if (read == Vorn::Util::CappedRead::TooLarge) {
        std::string error;
        const fs::path copy = Vorn::Util::KeepDamaged(path, nullptr, &error);
        std::cerr << "Corvane records " << QuotePath(path.string()) << " are larger than 4 MiB, not read; "
                  << (copy.empty() ? "they could not be kept: " + error : "kept as " + QuotePath(copy.string()))
                  << std::endl;
    }
    return read == Vorn::Util::CappedRead::Read;
}

// A bare file name such as records.txt has no parent path, so its ghosts go to the user data
// folder instead.
static fs::path GhostFolder(const fs::path& recordsPath) {
    return recordsPath.has_parent_path() ? recordsPath.parent_path() : Vorn::Util::UserDataFolder("Corvane");
}

void Session::LoadRecords() {
    // Cleared before any of the early returns; a best of 0 stands for "no record" throughout.
    best = 0.0f;
    bestSplits.clear();
    if (!world.level.HasRoute()) {
        ghost.samples.clear();
        ghost.label.clear();
        ghost.total = 0.0f;
        return;
    }
    const std::string& key = world.level.delivery.key;
    ghost.Load(spec, GhostFolder(recordsPath), key, spec.newGame);
    // The ghost is loaded first, with the flag passed along. Best stays 0 in a new game, so its
    // first finish counts as a record.
    if (spec.newGame) return;
    std::string text;
    if (!ReadRecordsFile(recordsPath, text)) return;
    // Said once a session: the course's bad line would go at its next finish.
    if (!recordsDamageSaid) {
        const std::string damage = RecordLineDamage(text, key, world.level.delivery.stops.size());
        if (!damage.empty()) {
            recordsDamageSaid = true;
            ShowMessage(Vorn::Util::ReportDamagedSave(recordsPath, &text, "Corvane", "records file", damage), 6.0f);
        }
    }
    std::istringstream in(text);
    if (ReadRecord(in, key, world.level.delivery.stops.size(), best, bestSplits))
        std::cout << "Corvane previous best " << best << std::endl;
}

void Session::FinishCourse() {
    const std::string& key = world.level.delivery.key;
    const float finish = world.passTime;
    // The closing sample carries the exact finish time and must be added before Text and Save,
    // which write the ghost out.
    ghost.AddSample(finish, world.player.pos, world.player.yaw, int32_t(world.player.state), 0.0f, true);
    ghost.sampleClock = 0.0f;
    // Comes before the record check, so the pacemaker is written for a slower finish too.
    if (const std::string par = recordParPath.empty() ? "" : ghost.Text(key, finish, "EXPRESS"); !par.empty()) {
        // Written as every output the user names is; one that cannot be written fails the run at
        // its end (ReportRun), the last finish's word standing.
        const Vorn::Lifecycle::Doing doing("writing the pacemaker ghost to " + recordParPath);
        recordParWrite = Vorn::Util::WriteNamedOutputFile(recordParPath, par);
        if (recordParWrite.Ok())
            std::cout << "Corvane saved Express Pacemaker ghost to " << recordParPath << " (" << ghost.recorded.size()
                      << " samples, " << finish << "s)" << std::endl;
    }
    // A tie is no record: with best 61.5, a finish of 61.5 returns here and 61.4 goes on.
    if (best != 0.0f && !(best > finish)) {
        newRecord = false;
        return;
    }
    newRecord = true;
    best = finish;
    bestSplits = world.splits;
    // A tour keeps its record in memory only, unless a save file was given.
    if (tourActive && !saveFileGiven) return;

    std::string existing;
    // With no file yet, the text stays empty and the rewrite holds just this course's line.
    ReadRecordsFile(recordsPath, existing);
    std::error_code ec;
    // The error code keeps a failure from throwing; a folder that is still absent shows up as a
    // failed write below.
    if (recordsPath.has_parent_path()) fs::create_directories(recordsPath.parent_path(), ec);
    if (Vorn::Util::WriteCappedFileAtomic(recordsPath, RewriteRecords(existing, key, best, bestSplits), kRecordsCap)) {
        const fs::path folder = GhostFolder(recordsPath);
        const fs::path ghostPath = folder / ("ghost_" + key + ".txt");
        std::string error;
        // Saved only once the record is on disk, then loaded back with the new-game flag off, so
        // the next run races this one even in a new game.
        if (ghost.Save(ghostPath, key, best, "PB", &error)) ghost.Load(spec, folder, key, false);
        else if (!error.empty())  // the record stands; only the run to race is lost
            std::cerr << "Corvane: ghost not saved to " << QuotePath(ghostPath.string()) << ": " << error << std::endl;
    } else {
        const std::string text = world.Text("save_error");
        ShowMessage(text, 6.0f);
        std::cerr << text << " " << QuotePath(recordsPath.string()) << std::endl;
    }
}

}  // namespace Corvane
