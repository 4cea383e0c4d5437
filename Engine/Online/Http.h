#pragma once
// A small HTTPS client. Only "https://" addresses (and "http://127.0.0.1:<port>" for local test
// servers) are used; redirects are never followed and certificates are always verified.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace Vorn::Http {

struct Reply {
    bool ok = false;     // status 200..299
    int32_t status = 0;  // 0 when there was no answer
    std::string body;    // at most 256 KiB
};

struct Got {
    bool ok = false;
    int32_t status = 0;
    std::string error;     // empty when ok
    bool tooLarge = false;  // the body passed its byte limit; the transfer stopped there
    bool stalled = false;   // under the low-speed limit for the whole stall window
    bool diskFull = false;  // a download's file could not take more bytes: no space left
};

// Every streaming transfer stops below 1 KiB/s held for the stall window (30 s).
inline constexpr long kLowSpeedBytes = 1024;
inline constexpr int kStallSeconds = 30;
// A reply with no size of its own (a list, a page) is cut off here.
inline constexpr uint64_t kReplyCap = 16u << 20;
// For tests that cannot wait 30 s for a stall; 0 puts back the default.
void SetStallWindowForTesting(int seconds);

using Headers = std::vector<std::pair<std::string, std::string>>;
// Called for every received chunk with the status; returning false stops the transfer.
using Sink = std::function<bool(int status, const char* data, uint32_t size)>;

bool IsAllowedUrl(const std::string& url);

// Short JSON exchanges on background tasks: POST when body is non-empty, else GET.
std::future<Reply> Fetch(const std::string& url, const std::string& body);
std::future<bool> PostJson(const std::string& url, const std::string& json);
// The blocking exchange under Fetch and PostJson.
Reply FetchSync(const std::string& url, const std::string& body, bool post);

// Blocking streaming calls for long transfers; they keep one connection cache per thread. A body
// past maxBytes stops the transfer with tooLarge set.
Got Stream(const std::string& url, const Headers& headers, uint64_t offset, const Sink& sink,
           const std::atomic<bool>* cancel, uint64_t maxBytes = kReplyCap);
// Fetches a text into out (cleared first), refusing to grow past maxBytes.
Got GetText(const std::string& url, const Headers& headers, std::string& out, uint64_t maxBytes,
            const std::atomic<bool>* cancel);
// Fetches into a file, resuming from its current size; progress holds the bytes in the file.
// A file that would grow past maxBytes is deleted and the result has tooLarge set.
Got Download(const std::string& url, const Headers& headers, const std::filesystem::path& path, uint64_t maxBytes,
             std::atomic<uint64_t>* progress, const std::atomic<bool>* cancel);

}  // namespace Vorn::Http
