// The HTTP client over libcurl.
#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Engine/Online/Http.h"

namespace Vorn::Http {

namespace {

constexpr size_t kFetchBodyCap = 262144;

std::atomic<int> stallSeconds{kStallSeconds};
// An error page for a small file may be longer than the file; the file itself is held exactly.
constexpr uint64_t kErrorReplyRoom = 65536;

// A function-local static runs its initialiser once even when several threads arrive together, so
// background tasks can all call this before making a handle.
void GlobalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// Beyond the prefix test: an "http://127.0.0.1:" address must really name that host, so that
// "http://127.0.0.1:1@elsewhere/" cannot slip through as a user name.
bool HostIsLoopbackOnly(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool good = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* host = nullptr;
        char* user = nullptr;
        bool hasUser = curl_url_get(u, CURLUPART_USER, &user, 0) == CURLUE_OK;
        if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            good = std::strcmp(host, "127.0.0.1") == 0 && !hasUser;
        curl_free(host);
        curl_free(user);
    }
    curl_url_cleanup(u);
    return good;
}

bool ParsesAsUrl(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(u);
    return ok;
}

// Requests pass this gate before touching the network. An https address needs the prefix only;
// plain http must also pass the host test.
bool SafeUrl(const std::string& url) {
    if (!IsAllowedUrl(url)) return false;
    if (url.rfind("http://", 0) == 0) return HostIsLoopbackOnly(url);
    return true;
}

void CommonOptions(CURL* curl, const std::string& url) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Vorn");
    // SafeUrl sees the first address only, so a redirect comes back as its 3xx status instead of
    // leading to an unchecked one.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    // Transfers run on several threads; this keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

// Keeps what fits and ends the transfer once the cap is reached. With 262000 bytes held and 1000
// arriving, room is 144: 144 are appended and 0 is returned. A count other than n makes libcurl
// stop with a write error, which FetchSync ignores.
size_t AppendCapped(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t n = size * count;
    size_t room = kFetchBodyCap - std::min(body->size(), kFetchBodyCap);
    body->append(data, std::min(n, room));
    // Stop reading once the cap is reached; what arrived so far is the body.
    return body->size() >= kFetchBodyCap ? 0 : n;
}

long ResponseCode(CURL* curl) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// One cached connection per thread for the streaming calls, closed when the thread ends.
CURL* ThreadHandle() {
    thread_local std::unique_ptr<CURL, CurlDeleter> handle{curl_easy_init()};
    // The reset clears the last transfer's options but keeps the open connections. As a thread has
    // one handle, a sink must not start another streaming call on its own thread.
    if (handle) curl_easy_reset(handle.get());
    return handle.get();
}

// One transfer's state, living on the stack of Stream while curl_easy_perform runs. received
// counts this reply's body, not the bytes skipped by an offset, and the three flags tell Stream
// why a callback stopped the transfer.
struct StreamState {
    const Sink* sink;
    const std::atomic<bool>* cancel;
    CURL* curl;
    uint64_t maxBytes;
    uint64_t received = 0;
    long status = 0;
    bool stoppedBySink = false;
    bool cancelled = false;
    bool tooLarge = false;
};

// Returning anything but n ends the transfer. The limit is tested by subtraction so that it cannot
// overflow: with maxBytes 1000 and 900 received, a chunk of 200 exceeds the 100 left and none of
// it reaches the sink.
size_t StreamWrite(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<StreamState*>(user);
    size_t n = size * count;
    if (s->cancel && s->cancel->load()) {
        s->cancelled = true;
        return 0;
    }
    if (!s->status) s->status = ResponseCode(s->curl);
    if (n == 0) return 0;
    // A server may promise nothing (chunked) or lie about its length: count what arrives.
    if (n > s->maxBytes - std::min(s->received, s->maxBytes)) {
        s->tooLarge = true;
        return 0;
    }
    s->received += n;
    if (!(*s->sink)(static_cast<int>(s->status), data, static_cast<uint32_t>(n))) {
        s->stoppedBySink = true;
        return 0;
    }
    return n;
}

// libcurl calls this even while no data moves, so a cancel takes effect during connecting or a
// silent stretch, when StreamWrite would not run.
int StreamProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* s = static_cast<StreamState*>(user);
    if (s->cancel && s->cancel->load()) {
        s->cancelled = true;
        return 1;
    }
    return 0;
}

bool IsReachFailure(CURLcode rc) {
    return rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_PROXY;
}

}  // namespace

void SetStallWindowForTesting(int seconds) { stallSeconds.store(seconds > 0 ? seconds : kStallSeconds); }

bool IsAllowedUrl(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://127.0.0.1:", 0) == 0;
}

Reply FetchSync(const std::string& url, const std::string& body, bool post) {
    Reply result;
    if (!SafeUrl(url)) return result;
    GlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl{curl_easy_init()};
    if (!curl) return result;
    CommonOptions(curl.get(), url);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, 6000L);  // resolve + connect
    // Under 1 KiB/s for 5 s while sending or receiving ends the exchange.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 5L);
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    if (post) {
        headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
        // libcurl does not copy the body, so it must stay alive until curl_easy_perform returns.
        // The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    std::string received;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendCapped);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &received);
    CURLcode rc = curl_easy_perform(curl.get());
    (void)rc;  // a cut body or a broken transfer still carries the status it had
    long status = ResponseCode(curl.get());
    if (status == 0) return result;
    result.status = static_cast<int32_t>(status);
    result.ok = status >= 200 && status <= 299;
    result.body = std::move(received);
    return result;
}

std::future<Reply> Fetch(const std::string& url, const std::string& body) {
    if (!SafeUrl(url)) {
        std::promise<Reply> refused;
        refused.set_value(Reply{});
        return refused.get_future();
    }
    // The strings are captured by copy since the caller's may be gone before the task runs. A
    // future from std::async waits in its destructor, so dropping it blocks until the exchange
    // ends.
    return std::async(std::launch::async, [url, body] { return FetchSync(url, body, !body.empty()); });
}

std::future<bool> PostJson(const std::string& url, const std::string& json) {
    if (!SafeUrl(url)) {
        std::promise<bool> refused;
        refused.set_value(false);
        return refused.get_future();
    }
    return std::async(std::launch::async, [url, json] { return FetchSync(url, json, true).ok; });
}

Got Stream(const std::string& url, const Headers& headers, uint64_t offset, const Sink& sink,
           const std::atomic<bool>* cancel, uint64_t maxBytes) {
    Got got;
    if (!SafeUrl(url)) {
        got.error = "only https:// addresses are allowed";
        return got;
    }
    if (!ParsesAsUrl(url)) {
        got.error = "a bad address";
        return got;
    }
    GlobalInit();
    CURL* curl = ThreadHandle();
    if (!curl) {
        got.error = "libcurl did not start";
        return got;
    }
    CommonOptions(curl, url);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 20000L);  // resolve + connect
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds.load()));
    // A promised length past the limit is refused before any of the body is taken.
    if (maxBytes < static_cast<uint64_t>(INT64_MAX))
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 65536L);

    std::unique_ptr<curl_slist, SlistDeleter> list;
    for (const auto& [name, value] : headers) {
        std::string line = name + ": " + value;
        // On a non-empty list curl_slist_append returns the same head, and on failure it returns
        // null and frees nothing. Hence append, release, then reset: a reset alone would free the
        // list just extended.
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (!grown) {
            got.error = "cannot make the request";
            return got;
        }
        list.release();
        list.reset(grown);
    }
    // An offset of 5000 asks for "bytes=5000-". A server may ignore the range and answer 200 with
    // the whole body, so the sink must look at the status.
    if (offset > 0) {
        std::string range = "Range: bytes=" + std::to_string(offset) + "-";
        curl_slist* grown = curl_slist_append(list.get(), range.c_str());
        if (grown) {
            list.release();
            list.reset(grown);
        }
    }
    if (list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());

    StreamState state{&sink, cancel, curl, maxBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, StreamWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StreamProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    CURLcode rc = curl_easy_perform(curl);
    long status = state.status ? state.status : ResponseCode(curl);
    // The handle outlives this call but the list does not, so the pointer is taken back.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

    // The flags are read ahead of rc, because a callback that stops the transfer leaves just a
    // general write or abort error there.
    if (state.cancelled) {
        got.status = static_cast<int32_t>(status);
        got.error = "stopped";
        return got;
    }
    if (status == 0) {
        if (IsReachFailure(rc)) got.error = "cannot reach the server";
        else got.error = std::string("no answer from the server (") + curl_easy_strerror(rc) + ")";
        return got;
    }
    got.status = static_cast<int32_t>(status);
    if (state.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        got.tooLarge = true;
        got.error = "the reply was too long";
        return got;
    }
    if (state.stoppedBySink) {
        got.error = "stopped";
        return got;
    }
    // A connect timeout gives the same code but has no status, so it was already reported above as
    // no answer.
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        got.stalled = true;
        got.error = "the download stalled";
        return got;
    }
    if (rc != CURLE_OK) {
        got.error = "the download broke off";
        return got;
    }
    got.ok = status >= 200 && status <= 299;
    if (!got.ok) got.error = "the server said " + std::to_string(status);
    return got;
}

Got GetText(const std::string& url, const Headers& headers, std::string& out, uint64_t maxBytes,
            const std::atomic<bool>* cancel) {
    out.clear();
    bool tooLong = false;
    // The sink ignores the status, so an error page is collected too: after a 404, out holds the
    // page while ok is false.
    Got got = Stream(url, headers, 0, [&](int, const char* data, uint32_t size) {
        if (out.size() + size > maxBytes) {
            tooLong = true;
            return false;
        }
        out.append(data, size);
        return true;
    }, cancel, maxBytes);
    if (tooLong || got.tooLarge) {
        got.ok = false;
        got.tooLarge = true;
        got.error = "the reply was too long";
    }
    return got;
}

Got Download(const std::string& url, const Headers& headers, const std::filesystem::path& path, uint64_t maxBytes,
             std::atomic<uint64_t>* progress, const std::atomic<bool>* cancel) {
    std::error_code ec;
    uint64_t offset = 0;
    if (std::filesystem::is_regular_file(path, ec)) {
        auto size = std::filesystem::file_size(path, ec);
        if (!ec) offset = size;
    }
    if (progress) progress->store(offset);

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // Opened at the first chunk, not before: the status decides between appending, starting over
    // and leaving the file alone.
    std::unique_ptr<std::FILE, FileCloser> file;
    bool decided = false;
    bool errorReply = false;
    std::string errorBody;
    std::string sinkError;
    bool diskFull = false;
    uint64_t count = offset;
    bool tooLarge = false;

    // Runs at most once per download. With an offset of 5000, a 206 appends and count stays 5000;
    // a 200 carries the whole body, so the file is truncated and count restarts at 0. An error
    // status opens nothing, which leaves the partial file for a later resume.
    auto open = [&](int status) {
        decided = true;
        if (status < 200 || status > 299) {
            errorReply = true;
            return true;
        }
        bool append = status == 206 && offset > 0;
        if (!append) count = 0;
        // Never through a link planted at the partial file's name, and never into a pipe, a device
        // or another user's file standing there.
        struct stat there {};
        if (::lstat(path.c_str(), &there) == 0 && (!S_ISREG(there.st_mode) || there.st_uid != ::geteuid())) {
            sinkError = "cannot write " + path.filename().string() + ": something not this user's file is there";
            return false;
        }
        // O_NOFOLLOW also refuses a link that appears after the lstat, and O_NONBLOCK keeps the
        // open from waiting on a pipe. Truncation happens here, as fdopen with "wb" does not
        // truncate.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                                (append ? O_APPEND : O_TRUNC),
                              0644);
        file.reset(fd < 0 ? nullptr : ::fdopen(fd, append ? "ab" : "wb"));
        if (!file && fd >= 0) ::close(fd);
        if (!file) {
            sinkError = "cannot write " + path.filename().string();
            return false;
        }
        if (progress) progress->store(count);
        return true;
    };

    Got got = Stream(url, headers, offset, [&](int status, const char* data, uint32_t size) {
        if (!decided && !open(status)) return false;
        if (errorReply) {
            // Up to 200 bytes are kept for the error message; returning true lets the reply run to
            // its normal end.
            if (errorBody.size() < 200) errorBody.append(data, std::min<size_t>(size, 200 - errorBody.size()));
            return true;
        }
        // Holds the file to maxBytes, resumed bytes included: with maxBytes 1000 and count 900, a
        // chunk of 200 is refused. The min covers a file already longer than the limit, where the
        // subtraction would wrap around. Stream's own limit can be wider, to let an error page
        // through.
        if (size > maxBytes - std::min(count, maxBytes)) {
            tooLarge = true;
            return false;
        }
        if (std::fwrite(data, 1, size, file.get()) != size) {
            sinkError = "the disk is full or cannot be written";
            diskFull = errno == ENOSPC || errno == EDQUOT;
            return false;
        }
        count += size;
        if (progress) progress->store(count);
        return true;
    }, cancel, std::max<uint64_t>(maxBytes, kErrorReplyRoom));

    // A successful empty reply still means the file is what the server holds.
    if (!decided && got.ok && !(got.status == 206 && offset > 0)) open(got.status);
    // fwrite fills a buffer, so a full disk may show up only at this flush. An earlier error is
    // kept.
    if (file && std::fflush(file.get()) != 0 && sinkError.empty()) {
        sinkError = "the disk is full or cannot be written";
        diskFull = errno == ENOSPC || errno == EDQUOT;
    }
    file.reset();

    if (tooLarge || got.tooLarge) {
        std::filesystem::remove(path, ec);
        if (progress) progress->store(0);
        got.ok = false;
        got.tooLarge = true;
        got.error = "the reply was too long";
        return got;
    }
    // A 416 says that the server has no bytes from the offset on, as when the file is already
    // complete. The file is kept and reported as ok, with status left at 416.
    if (!got.ok && got.status == 416 && offset > 0) {
        got.ok = true;
        got.error.clear();
        return got;
    }
    // Replaces the "stopped" that Stream reports when the sink returns false.
    if (!sinkError.empty()) {
        got.ok = false;
        got.diskFull = diskFull;
        got.error = sinkError;
        return got;
    }
    // A short plain text such as "no such file\n" becomes the error without its line end. A text
    // containing '<' is taken for markup, and Stream's "the server said 404" stays.
    if (!got.ok && errorReply) {
        while (!errorBody.empty() && (errorBody.back() == '\n' || errorBody.back() == '\r' || errorBody.back() == ' '))
            errorBody.pop_back();
        if (!errorBody.empty() && errorBody.find('<') == std::string::npos) got.error = errorBody;
    }
    return got;
}

}  // namespace Vorn::Http
