#pragma once
// The kitchen game's release notice: a small text feed ("version=" and "url=" lines) fetched in the
// background at start-up and polled by the title screen. Anything unexpected gives no notice and
// nothing is reported.
//
//   ReleaseNotice                 version and download link, both empty for "nothing to announce"
//   UpdateChecker::Start, Poll    the background fetch and the per-frame pick-up
//   UpdateChecker::Fetch, ParseNotice, ParseVersion
#include <chrono>
#include <future>
#include <string>

namespace Tamsek {

inline constexpr const char* kRunningRelease = "0.8.1";
inline constexpr const char* kUpdateAgent = "Tamsek/0.2.0";
inline constexpr size_t kMaxFeedBytes = 16384;

struct ReleaseNotice {
    std::string version;
    std::string url;
};

class UpdateChecker {
public:
    // Starts a fetch unless the address is unacceptable or an earlier result was not yet polled.
    void Start(const std::string& feedUrl);
    // Takes a finished result into version and url; never waits.
    void Poll();
    bool Pending() const { return pending_.valid(); }
    // The background fetch has finished and waits for Poll to take it.
    bool Finished() const {
        return pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // The blocking fetch that Start runs in the background.
    static ReleaseNotice Fetch(const std::string& url);
    static ReleaseNotice ParseNotice(const std::string& text);
    static bool ParseVersion(const std::string& text, int& major, int& minor, int& patch);

    std::string version;
    std::string url;

private:
    std::future<ReleaseNotice> pending_;
};

}  // namespace Tamsek
