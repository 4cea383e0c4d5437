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
    std::string error;  // empty when ok
};

using Headers = std::vector<std::pair<std::string, std::string>>;
// Called for every received chunk with the status; returning false stops the transfer.
using Sink = std::function<bool(int status, const char* data, uint32_t size)>;

bool IsAllowedUrl(const std::string& url);

// Short JSON exchanges on background tasks: POST when body is non-empty, else GET.
std::future<Reply> Fetch(const std::string& url, const std::string& body);
std::future<bool> PostJson(const std::string& url, const std::string& json);
// The blocking exchange under Fetch and PostJson.
Reply FetchSync(const std::string& url, const std::string& body, bool post);

// Blocking streaming calls for long transfers; they keep one connection cache per thread.
Got Stream(const std::string& url, const Headers& headers, uint64_t offset, const Sink& sink,
           const std::atomic<bool>* cancel);
// Fetches a text into out (cleared first), refusing to grow past maxBytes.
Got GetText(const std::string& url, const Headers& headers, std::string& out, uint64_t maxBytes,
            const std::atomic<bool>* cancel);
// Fetches into a file, resuming from its current size; progress holds the bytes in the file.
Got Download(const std::string& url, const Headers& headers, const std::filesystem::path& path,
             std::atomic<uint64_t>* progress, const std::atomic<bool>* cancel);

}  // namespace Vorn::Http
