#pragma once
// Crash reports: JSON files under the user data folder ("Vorn/crashes"), written for exceptions
// that reach the shell, script errors and native faults, and uploaded to the configured endpoint
// at once or at the next start. Uploaded reports move into "sent"; nothing is deleted.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vorn::Crash {

// Set by the shell (--no-crash-upload, crash.upload=0).
extern std::atomic<bool> UploadEnabled;

// 0 sending, 1 sent, -1 failed (kept for the next start), 2 not sent because uploads are off.
using UploadState = std::shared_ptr<std::atomic<int32_t>>;

struct ReportResult {
    std::string id;
    std::string signature;
    std::string headline;
    std::string trace;
    std::string jsonPath;
    std::string text;
    UploadState upload;
};

struct PendingInfo {
    int32_t count = 0;
    std::string id, game, kind;  // of the newest pending report
};

// Identity, report folder and (once per process) the fault and terminate handlers.
void Install(const std::string& gameId, const std::string& version, const std::string& channel);
void SetIdentity(const std::string& gameId, const std::string& version, const std::string& channel);
void SetEndpoint(const std::string& url);
void SetGpu(const std::string& text);
// An absent text leaves its field as it was.
void SetState(const std::optional<std::string>& screen, const std::optional<std::string>& level,
              const std::optional<std::string>& action);
void AddCrumb(const std::string& text);

// kind: "exception", "lua" (or "native" from the handlers).
ReportResult Report(const std::string& kind, const std::string& message, const std::string& trace);
ReportResult ReportException(const std::string& message);
// Uploads (up to eight of) the reports left by earlier runs; an empty game id means every game.
PendingInfo SendPending(bool upload, const std::string& gameId);

// The report folder ("" before Install).
std::string Folder();
// One-line report JSON into buf; returns the bytes written. Allocates nothing.
size_t WriteReportJson(char* buf, size_t capacity, const char* id, const char* signature, const char* kind,
                       const char* headline, const char* trace, int64_t time);
// The string value of key in a stored report ("" when absent).
std::string JsonStringField(const std::string& text, const std::string& key);
// 64-bit FNV-1a as 16 lower-case hex digits.
std::string Hex16(uint64_t value);
uint64_t Fnv1a(const char* data, size_t size);

}  // namespace Vorn::Crash
