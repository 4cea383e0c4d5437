#pragma once
// Browser sign-in to the web service. A worker listens on the loopback address, sends the
// browser to the service's start page with the listener's port and a challenge, waits for the
// browser to come back with a grant, and trades the grant and the verifier behind the
// challenge for a session. The session token, player name and via live only in memory.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Launcher {

class SignIn {
public:
    enum State : int32_t { kIdle = 0, kWaiting = 1, kDone = 2, kFailed = 3, kCancelled = 4 };

    struct Signed {
        std::string session, name, via;
    };

    SignIn() = default;
    ~SignIn();
    SignIn(const SignIn&) = delete;
    SignIn& operator=(const SignIn&) = delete;

    // Cancels a running sign-in, clears the texts and starts a new worker (a thread that cannot
    // start is thrown).
    void Start(std::string serverBase, std::string provider, std::string appName, bool openBrowser);
    // Stops a running sign-in and waits for its worker.
    void Cancel();

    int32_t GetState() const { return state_.load(); }
    std::string Address() const;
    std::string Error() const;
    Signed Result() const;

    // "idle", "waiting", "done", "failed", "cancelled".
    static const char* StateName(int32_t state);
    // The value of key in the target's query, taken literally; empty when absent.
    static std::string QueryValue(const std::string& target, const std::string& key);
    // The request target of a request head: between its first two spaces, else empty.
    static std::string RequestTarget(const std::string& head);
    // What the browser's request asks for: 0 another page, 1 a declined or failed sign-in
    // (error set), 2 a valid grant (grant set), 3 anything else on the signed-in path.
    static int Judge(const std::string& head, std::string& error, std::string& grant);
    // The "session", "name" and "via" lines of the exchange's reply; true when session and name
    // are both there.
    static bool ReadSession(const std::string& body, Signed& out);
    // One whole HTTP response with the small page the listener shows.
    static std::string Page(const std::string& status, const std::string& title, const std::string& text);
    // Seconds the browser has to come back.
    static constexpr int kDeadlineSeconds = 600;
    // How long the next Start waits for the browser (tests shorten it).
    void SetDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }

private:
    void Worker(std::string serverBase, std::string provider, std::string appName, bool openBrowser);
    void Run(int& listener, const std::string& serverBase, const std::string& provider, const std::string& appName,
             bool openBrowser);
    void Exchange(const std::string& serverBase, const std::string& grant, const std::string& verifier);
    void Fail(const std::string& error);

    std::chrono::milliseconds deadline_{std::chrono::seconds(kDeadlineSeconds)};
    std::atomic<int32_t> state_{kIdle};
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    std::string error_, address_, session_, name_, via_;
    std::thread worker_;
};

}  // namespace Launcher
