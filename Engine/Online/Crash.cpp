/*
 * Collects identity, screen state and crumbs in the shared gState, turns them into crash reports,
 * and stores and uploads those. Report builds the JSON and the readable text under CrashMutex,
 * then does its file and network work after releasing it. Uploads run on detached threads, and a
 * report moves to "sent" only after its post succeeds. SendPending goes through the files still
 * left in the folder. Install supplies that folder; without one, Report writes no file but can
 * still upload.
 */
#include "Engine/Online/Crash.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "Engine/Online/CrashState.h"
#include "Engine/Online/Http.h"
#include "Engine/Platform/Ascii.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Vorn::Crash {

std::atomic<bool> UploadEnabled{true};

namespace fs = std::filesystem;

namespace {

// A local static is built on first use, and that is thread-safe, so callers do not depend on the
// order in which globals are set up.
std::mutex& CrashMutex() {
    static std::mutex m;
    return m;
}

// Cuts text to fit and always terminates it: an 8-byte field keeps 7 characters. The capacity must
// be at least 1, since 0 - 1 would wrap to a huge size.
void Copy(char* dest, size_t capacity, const std::string& text) {
    size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

int64_t NowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void MoveToSent(const fs::path& file, const fs::path& folder) {
    if (file.empty() || folder.empty()) return;  // the report was never written
    std::error_code ec;
    // Errors land in ec and are ignored: a report that cannot be moved stays where it is, and
    // SendPending finds it again.
    fs::create_directories(folder / "sent", ec);
    const fs::path sent = folder / "sent" / file.filename();
    if (Util::NotOurs(sent).empty()) fs::rename(file, sent, ec);  // a node put there stays
}

// Takes its texts by value because the detached thread outlives the call to Report. The shared
// state likewise stays alive when the caller has dropped its result.
void UploadReport(std::string endpoint, std::string json, std::string path, std::string folder, UploadState state) {
    try {
        bool sent = Http::PostJson(endpoint, json).get();
        if (sent) {
            state->store(1);
            MoveToSent(path, folder);
        } else {
            state->store(-1);
        }
    } catch (...) {
        // An exception that left a thread function would end the process.
        state->store(-1);
    }
}

// A pending report with the text already read, so the upload thread need not open the file again.
struct Kept {
    fs::path path;
    std::string text;
};

void UploadPending(std::string endpoint, std::string folder, std::vector<Kept> kept) {
    for (const auto& k : kept) {
        // One try per report, so a failed post does not stop the ones after it; its file stays for
        // a later start.
        try {
            if (Http::PostJson(endpoint, k.text).get()) MoveToSent(k.path, folder);
        } catch (...) {
        }
    }
}

}  // namespace

// An empty game id becomes "vorn", while an empty version or channel leaves the earlier text in
// place.
void SetIdentity(const std::string& gameId, const std::string& version, const std::string& channel) {
    std::lock_guard lock(CrashMutex());
    const std::string id = Vorn::Util::ToAsciiLower(gameId);
    Copy(gState.gameId, sizeof gState.gameId, id.empty() ? "vorn" : id);
    if (!version.empty()) Copy(gState.version, sizeof gState.version, version);
    if (!channel.empty()) Copy(gState.channel, sizeof gState.channel, channel);
    Copy(gState.engineVersion, sizeof gState.engineVersion, "0.5.0");
    Copy(gState.platform, sizeof gState.platform, "linux");
}

void Install(const std::string& gameId, const std::string& version, const std::string& channel) {
    // Must come before the lock below: SetIdentity takes the same mutex, which is not recursive.
    SetIdentity(gameId, version, channel);
    fs::path folder = Util::UserDataFolder("Vorn") / "crashes";
    std::error_code ec;
    fs::create_directories(folder / "sent", ec);
    {
        std::lock_guard lock(CrashMutex());
        Copy(gState.folder, sizeof gState.folder, folder.string());
        // A ticket handed over by the Launcher must never reach a report.
        Copy(gState.secret, sizeof gState.secret, Util::GetEnvOr("VORN_PLAYER_TICKET", ""));
    }
    // exchange returns the old value, so only the first call installs handlers; later calls still
    // refresh the identity and folder.
    if (!gState.installed.exchange(true)) InstallHandlers();
}

void SetEndpoint(const std::string& url) {
    if (url.empty()) return;
    std::lock_guard lock(CrashMutex());
    Copy(gState.endpoint, sizeof gState.endpoint, url);
}

void SetGpu(const std::string& text) {
    std::lock_guard lock(CrashMutex());
    Copy(gState.gpu, sizeof gState.gpu, text);
}

void SetState(const std::optional<std::string>& screen, const std::optional<std::string>& level,
              const std::optional<std::string>& action) {
    std::lock_guard lock(CrashMutex());
    if (screen) Copy(gState.screen, sizeof gState.screen, *screen);
    if (level) Copy(gState.level, sizeof gState.level, *level);
    if (action) Copy(gState.action, sizeof gState.action, *action);
}

void AddCrumb(const std::string& text) {
    if (text.empty()) return;
    // The counter keeps growing and the remainder picks the slot, so once all slots are used the
    // next crumb replaces the oldest.
    uint32_t slot = gState.crumbCount.fetch_add(1) % kCrumbSlots;
    Copy(gState.crumbs[slot], kCrumbSize, text);
}

std::string Folder() {
    std::lock_guard lock(CrashMutex());
    return gState.folder;
}

std::string Hex16(uint64_t value) {
    char text[17];
    FormatHex16(value, text);
    return std::string(text, 16);
}

uint64_t Fnv1a(const char* data, size_t size) { return Fnv1aHash(data, size); }

ReportResult Report(const std::string& kind, const std::string& message, const std::string& trace) {
    ReportResult result;
    // Without a line break find_first_of gives npos, and substr then takes the whole message.
    std::string headline = message.substr(0, message.find_first_of("\r\n"));
    if (headline.size() > 220) headline.resize(220);
    result.headline = headline;
    result.trace = trace;
    bool upload = UploadEnabled.load();
    // With uploads off no thread is started, so the state stays at 2.
    result.upload = std::make_shared<std::atomic<int32_t>>(upload ? 0 : 2);
    int64_t time = NowSeconds();

    std::string json, endpoint, folder;
    {
        std::lock_guard lock(CrashMutex());
        // The signature leaves out time and trace, so the same error in the same game gets the
        // same one each time. The time is mixed in only for the report id.
        std::string sigText = std::string(gState.gameId) + "|" + kind + "|" + headline;
        uint64_t hash = Fnv1aHash(sigText.data(), sigText.size());
        result.signature = Hex16(hash);
        char id[9];
        FormatReportId(hash ^ static_cast<uint64_t>(time), id);
        result.id = id;
        // Keep this below the 32768 bytes SendPending accepts, or a full report would be passed
        // over at the next start.
        std::vector<char> buf(24576);
        size_t n = WriteReportJson(buf.data(), buf.size(), result.id.c_str(), result.signature.c_str(), kind.c_str(),
                                   headline.c_str(), trace.c_str(), time);
        json.assign(buf.data(), n);
        // Copied under the lock, for use after it is released.
        endpoint = gState.endpoint;
        folder = gState.folder;
        result.text = "Vorn Crash Report " + result.id + " (" + gState.gameId + " " + gState.version + " / Vorn " +
                      gState.engineVersion + ")\n" + "Platform: " + gState.platform + " | GPU: " + gState.gpu + "\n" +
                      "State: screen=" + gState.screen + " level=" + gState.level + " action=" + gState.action + "\n" +
                      "Error: " + headline + "\n\n" + trace + "\n";
        ScrubSecret(result.text.data(), result.text.size());
    }

    std::string path;
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(folder) / "sent", ec);
        fs::path file = fs::path(folder) / ("crash_" + std::to_string(time) + "_" + result.id + ".json");
        // path is set before the write, while jsonPath stays empty if the write fails, which is
        // how a caller can tell.
        path = file.string();
        // The report folder is the user's data folder: never written through a link.
        if (Vorn::Util::WriteFileAtomic(file, json)) result.jsonPath = path;
    }
    // Both must be scrubbed before the print below, which sends them to standard error.
    ScrubSecret(result.trace.data(), result.trace.size());
    ScrubSecret(result.headline.data(), result.headline.size());
    std::cerr << "[CRASH " << result.id << "] (" << kind << ") " << result.headline << "\n" << result.trace << "\n"
              << std::flush;

    // A folder that cannot be written does not keep the report from the server.
    if (upload) std::thread(UploadReport, endpoint, json, path, folder, result.upload).detach();
    return result;
}

// The whole message serves as the trace; the headline is its first line.
ReportResult ReportException(const std::string& message) { return Report("exception", message, message); }

// Counts the matching reports and describes the newest, even with upload false. With ten matches
// the count is 10, but only the newest eight are sent.
PendingInfo SendPending(bool upload, const std::string& gameId) {
    PendingInfo info;
    fs::path folder = Folder();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return info;

    struct Found {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Found> files;
    // Does not descend into subfolders, so reports already in "sent" are not counted or sent
    // again.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code e2;
        if (!entry.is_regular_file(e2) || entry.path().extension() != ".json") continue;
        auto t = entry.last_write_time(e2);
        // A file whose time cannot be read counts as the oldest and sorts last.
        files.push_back({entry.path(), e2 ? fs::file_time_type::min() : t});
    }
    // Newest first: the loop below fills info from the first match and keeps the first eight.
    std::stable_sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.time > b.time; });

    std::vector<Kept> kept;
    for (const auto& f : files) {
        std::string text;
        // A report is at most a few kilobytes: a larger file (or a pipe) is not one of ours.
        if (Vorn::Util::ReadWholeFileCapped(f.path, 32768, text) != Vorn::Util::CappedRead::Read) continue;
        if (text.empty()) continue;
        std::string game = JsonStringField(text, "game");
        if (!gameId.empty() && game != gameId) continue;
        if (info.count == 0) {
            info.id = JsonStringField(text, "id");
            info.game = game;
            info.kind = JsonStringField(text, "kind");
        }
        ++info.count;
        if (kept.size() < 8) kept.push_back({f.path, std::move(text)});
    }
    if (upload && UploadEnabled.load() && !kept.empty()) {
        std::string endpoint;
        {
            std::lock_guard lock(CrashMutex());
            endpoint = gState.endpoint;
        }
        std::thread(UploadPending, endpoint, folder.string(), std::move(kept)).detach();
    }
    return info;
}

// A plain search, not a JSON parser: it needs the key, colon and value without spaces between
// them, and the first match wins. A backslash is dropped and the character after it kept, so an
// escaped quote does not end the value. At most 96 bytes are returned.
std::string JsonStringField(const std::string& text, const std::string& key) {
    std::string needle = "\"" + key + "\":\"";
    auto at = text.find(needle);
    if (at == std::string::npos) return {};
    std::string value;
    for (size_t i = at + needle.size(); i < text.size() && value.size() < 96; ++i) {
        char c = text[i];
        if (c == '"') break;
        if (c == '\\') {
            if (++i >= text.size()) break;
            c = text[i];
        }
        value.push_back(c);
    }
    return value;
}

size_t WriteReportJson(char* buf, size_t capacity, const char* id, const char* signature, const char* kind,
                       const char* headline, const char* trace, int64_t time) {
    return WriteJson(buf, capacity, id, signature, kind, headline, trace, time);
}

}  // namespace Vorn::Crash
