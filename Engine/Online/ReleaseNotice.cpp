/*
 * Fetches a small text feed on a background thread and turns it into a version and link when it
 * announces something newer than the running release. Start launches Fetch, which streams the body
 * under a Watchdog and passes it to ParseNotice; Poll later moves the result into the public
 * fields. The future stays valid until Poll takes the result, and that is what holds back a second
 * Start.
 */
#include "Engine/Online/ReleaseNotice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

#include "Engine/Online/Http.h"

namespace Tamsek {

namespace {

constexpr auto kAnswerTime = std::chrono::milliseconds(4000);  // connect 2 s, then 2 s for the answer
constexpr auto kBodyTime = std::chrono::milliseconds(4000);

// Fetch addresses: https (or the local test server's form the HTTP client allows), short, and
// free of white space and line breaks.
bool IsAcceptableAddress(const std::string& url, bool allowLocalServer) {
    if (url.size() < 8 || url.size() >= 2048) return false;
    if (url.find_first_of("\r\n\t ") != std::string::npos) return false;
    if (url.rfind("https://", 0) == 0) return true;
    return allowLocalServer && Vorn::Http::IsAllowedUrl(url);
}

// Cancels the transfer when the answer or the body takes too long.
class Watchdog {
public:
    explicit Watchdog(std::atomic<bool>& cancel) : cancel_(cancel), thread_([this] { Watch(); }) {}
    // Sets the flag under the mutex so the wake-up cannot fall between the thread's check and its
    // wait, then joins, so the thread never outlives the cancel flag it refers to.
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // The body started: it has kBodyTime from now.
    void BodyStarted() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first chunk moves the deadline; otherwise a slow trickle of data could extend
        // the transfer without end.
        if (!bodyStarted_) {
            bodyStarted_ = true;
            deadline_ = std::chrono::steady_clock::now() + kBodyTime;
            wake_.notify_all();
        }
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Each wake-up goes round the loop again to read done_ and the current deadline_. The
        // clock is checked as well because BodyStarted may have moved the deadline just as the old
        // one ran out.
        while (!done_) {
            if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= deadline_) {
                cancel_ = true;
                return;
            }
        }
    }
    std::atomic<bool>& cancel_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool bodyStarted_ = false;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + kAnswerTime;
    // Declared last because members are initialised in order: the thread starts in the constructor
    // and uses the mutex, flags and deadline at once.
    std::thread thread_;
};

bool Newer(int a, int b, int c, int x, int y, int z) {
    if (a != x) return a > x;
    if (b != y) return b > y;
    return c > z;
}

}  // namespace

void UpdateChecker::Start(const std::string& feedUrl) {
    // Replacing a valid future from std::async would block here until its fetch ended.
    if (!IsAcceptableAddress(feedUrl, true) || pending_.valid()) return;
    pending_ = std::async(std::launch::async, [feedUrl] { return Fetch(feedUrl); });
}

void UpdateChecker::Poll() {
    if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    try {
        // get() leaves the future invalid even when it throws, so a new Start is possible either
        // way.
        ReleaseNotice notice = pending_.get();
        version = std::move(notice.version);
        url = std::move(notice.url);
    } catch (...) {
        version.clear();
        url.clear();
    }
}

ReleaseNotice UpdateChecker::Fetch(const std::string& feedUrl) {
    if (!IsAcceptableAddress(feedUrl, true)) return {};
    std::atomic<bool> cancel{false};
    std::string body;
    bool tooLong = false;
    Vorn::Http::Got got;
    {
        // The inner scope joins the watchdog before cancel is read below, so its value is final by
        // then.
        Watchdog watchdog(cancel);
        got = Vorn::Http::Stream(feedUrl, {{"User-Agent", kUpdateAgent}}, 0, [&](int, const char* data, uint32_t size) {
            watchdog.BodyStarted();
            if (body.size() + size > kMaxFeedBytes) {
                tooLong = true;
                return false;
            }
            body.append(data, size);
            return true;
        }, &cancel);
    }
    if (!got.ok || got.status != 200 || tooLong || cancel) return {};
    return ParseNotice(body);
}

ReleaseNotice UpdateChecker::ParseNotice(const std::string& text) {
    if (text.size() > kMaxFeedBytes) return {};
    std::string feedVersion, feedUrl;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("version=", 0) == 0) feedVersion = line.substr(8);
        else if (line.rfind("url=", 0) == 0) feedUrl = line.substr(4);
    }
    int a = 0, b = 0, c = 0, x = 0, y = 0, z = 0;
    // Yields 0, 8, 1 from "0.8.1"; an equal version in the feed is not newer and gives no notice.
    ParseVersion(kRunningRelease, x, y, z);
    if (!ParseVersion(feedVersion, a, b, c) || !Newer(a, b, c, x, y, z)) return {};
    // The download link itself must be https.
    if (!IsAcceptableAddress(feedUrl, false)) return {};
    return {feedVersion, feedUrl};
}

// The outputs may be changed even when the result is false, so use them only after true.
bool UpdateChecker::ParseVersion(const std::string& text, int& major, int& minor, int& patch) {
    std::istringstream in(text);
    char dot1 = 0, dot2 = 0;
    // Extraction skips white space before each part and fails on a number too large for int, such
    // as 99999999999.
    if (!(in >> major >> dot1 >> minor >> dot2 >> patch) || dot1 != '.' || dot2 != '.') return false;
    in >> std::ws;
    if (!in.eof()) return false;
    for (int part : {major, minor, patch})
        if (part < 0 || part > 99999) return false;
    return true;
}

}  // namespace Tamsek
