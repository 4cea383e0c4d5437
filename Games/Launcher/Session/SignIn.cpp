/*
 * Runs a sign-in on a worker thread while other threads poll its progress. The worker opens the
 * listener, publishes the start address, then serves the browser's connections from a single poll
 * loop until a request carries a grant or an error. A well-formed grant closes the listener and
 * moves on to the exchange, whose reply fills in the session texts. Those texts are guarded by the
 * mutex, while state and the cancel flag are atomics. Texts are written before the final state is
 * stored, so whoever sees done or failed finds them ready.
 */
#include "Games/Launcher/Session/SignIn.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "Engine/Assets/Sha256.h"
#include "Engine/Online/Http.h"
#include "Engine/Online/Transport.h"
#include "Engine/Platform/Util.h"
#include "Games/Launcher/Session/Loopback.h"

namespace Launcher {

namespace {

// A head that reaches this size is judged as it stands, without its blank line.
constexpr size_t kHeadCap = 16384;
// The loop looks at cancel_ and the deadline between waits, so on quiet sockets Cancel may block
// for about this long.
constexpr int kPollMs = 150;
constexpr int kReadWaitMs = 2000;  // a request head that stops this long is judged on what came
// One byte every 1.5 s never trips the 2 s stall, so this total is what cuts such a head: after 5
// s only about four bytes, "GET ", have come, and Judge returns 0.
constexpr int kHeadMs = 5000;      // the whole head of one request
constexpr size_t kMaxPending = 16;  // connections served at once; more wait in the backlog

// Exactly 64 lower-case hex digits, which also lets Exchange put the grant between JSON quotes
// without escaping.
bool IsGrant(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Eight 32-bit draws, each printed as eight zero-padded hex digits, give 64 characters. The piece
// buffer needs nine bytes for the closing NUL.
std::string MakeVerifier() {
    std::random_device device;
    std::string out;
    char piece[9];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(piece, sizeof piece, "%08x", static_cast<unsigned>(device()));
        out += piece;
    }
    return out;
}

}  // namespace

// The worker uses this object's members, and destroying a joinable std::thread ends the program,
// so it is joined first.
SignIn::~SignIn() { Cancel(); }

const char* SignIn::StateName(int32_t state) {
    switch (state) {
        case kIdle: return "idle";
        case kWaiting: return "waiting";
        case kDone: return "done";
        case kFailed: return "failed";
        case kCancelled: return "cancelled";
        default: return "idle";
    }
}

std::string SignIn::Address() const {
    std::lock_guard lock(mutex_);
    return address_;
}

std::string SignIn::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

SignIn::Signed SignIn::Result() const {
    std::lock_guard lock(mutex_);
    return {session_, name_, via_};
}

void SignIn::Start(std::string serverBase, std::string provider, std::string appName, bool openBrowser) {
    // Must come before cancel_ is cleared: a worker still running would otherwise miss the request
    // to stop, and the join would last until it ended by itself.
    Cancel();
    cancel_ = false;
    // Set before the thread exists, so a worker that fails at once is not overwritten with
    // waiting.
    state_ = kWaiting;
    {
        std::lock_guard lock(mutex_);
        error_.clear();
        address_.clear();
        session_.clear();
        name_.clear();
        via_.clear();
    }
    worker_ = std::thread(&SignIn::Worker, this, std::move(serverBase), std::move(provider), std::move(appName),
                          openBrowser);
}

void SignIn::Cancel() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    int32_t waiting = kWaiting;
    // Only a waiting state turns into cancelled; a sign-in that is idle, done or failed keeps its
    // state.
    state_.compare_exchange_strong(waiting, kCancelled);
}

void SignIn::Fail(const std::string& error) {
    {
        std::lock_guard lock(mutex_);
        error_ = error;
    }
    state_ = kFailed;
}

// Compares each part from its start, so in "?xgrant=1&grant=ab" the part "xgrant=1" does not match
// "grant" and the result is "ab". The first match wins. An empty value and a missing key look the
// same to the caller.
std::string SignIn::QueryValue(const std::string& target, const std::string& key) {
    const size_t mark = target.find('?');
    if (mark == std::string::npos) return "";
    const std::string wanted = key + "=";
    size_t at = mark + 1;
    while (true) {
        const size_t end = target.find('&', at);
        const std::string part = target.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part.compare(0, wanted.size(), wanted) == 0) return part.substr(wanted.size());
        if (end == std::string::npos) return "";
        at = end + 1;
    }
}

std::string SignIn::RequestTarget(const std::string& head) {
    const size_t first = head.find(' ');
    if (first == std::string::npos) return "";
    const size_t second = head.find(' ', first + 1);
    if (second == std::string::npos) return "";
    return head.substr(first + 1, second - first - 1);
}

// An error outranks a grant: "error=oops&grant=..." gives 1, while "error=" counts as no error. A
// head cut off before its second space has an empty target, so on this path it gives 3.
int SignIn::Judge(const std::string& head, std::string& error, std::string& grant) {
    if (head.rfind("GET /signed-in?", 0) != 0) return 0;
    const std::string target = RequestTarget(head);
    error = QueryValue(target, "error");
    if (!error.empty()) return 1;
    grant = QueryValue(target, "grant");
    return IsGrant(grant) ? 2 : 3;
}

bool SignIn::ReadSession(const std::string& body, Signed& out) {
    out = {};
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        const size_t tab = body.find('\t', at);
        // The tab search can run past the line's end. In "no tab here\nsession\tT1" the first line
        // ends at 11 but the tab found is at 19, so that line is skipped. Only the first tab
        // splits, so values may hold tabs.
        if (tab != std::string::npos && tab < end) {
            const std::string_view key(body.data() + at, tab - at);
            std::string value = body.substr(tab + 1, end - tab - 1);
            if (key == "session") out.session = std::move(value);
            else if (key == "name") out.name = std::move(value);
            else if (key == "via") out.via = std::move(value);
        }
        at = end + 1;
    }
    return !out.session.empty() && !out.name.empty();
}

std::string SignIn::Page(const std::string& status, const std::string& title, const std::string& text) {
    const std::string body =
        "<!doctype html><meta charset=utf-8><meta name=viewport content='width=device-width'><title>" + title +
        "</title><style>body{margin:0;min-height:100vh;display:grid;place-items:center;background:#f4f1ea;"
        "color:#1d1d24;font:18px/1.5 system-ui,sans-serif;text-align:center}h1{font-size:32px;margin:0 0 8px}"
        "p{margin:0;color:#5b5b66}</style><main><h1>" +
        title + "</h1><p>" + text + "</p></main>";
    // The length counts the body's bytes, not its characters. Each connection gets one answer and
    // is then closed, as the header says.
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nReferrer-Policy: "
           "no-referrer\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

void SignIn::Worker(std::string serverBase, std::string provider, std::string appName, bool openBrowser) {
    // Held here and passed by reference so that Run can return from many places and the listener
    // is still closed afterwards.
    int listener = Loopback::kNoSocket;
    Run(listener, serverBase, provider, appName, openBrowser);
    Loopback::Close(listener);
}

void SignIn::Run(int& listener, const std::string& serverBase, const std::string& provider,
                 const std::string& appName, bool openBrowser) {
    if (!Vorn::Net::StartSockets()) return Fail("this computer's network is not ready");
    uint16_t port = 0;
    listener = Loopback::Listen(4, port);
    if (listener == Loopback::kNoSocket) return Fail("could not listen for the browser");

    // The verifier stays with this worker until the exchange; the address carries only its SHA-256
    // hash.
    const std::string verifier = MakeVerifier();
    const std::string challenge = Vorn::Util::Sha256::Hex(verifier);
    const std::string address = serverBase + "/api/account/" + provider + "/start?port=" + std::to_string(port) +
                                "&challenge=" + challenge;
    {
        // Published once the listener is open, so whoever reads the address can use it at once,
        // even when no browser is opened here.
        std::lock_guard lock(mutex_);
        address_ = address;
    }
    if (openBrowser) Vorn::Util::OpenUrl(address);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + deadline_;
    // Connections whose request head is still coming in. Each is served as its bytes arrive, so
    // a client that trickles its head holds only its own connection, and only for a while.
    struct Pending {
        int socket;
        std::string head;
        Clock::time_point lastByte, headDeadline;
    };
    std::vector<Pending> pending;
    auto closeAll = [&] {
        for (Pending& p : pending) Loopback::Close(p.socket);
        pending.clear();
    };
    // Answers one request; true when the sign-in ends with it.
    auto serve = [&](Pending& p) {
        auto answer = [&](const char* status, const char* title, const std::string& text) {
            Loopback::SendAll(p.socket, Page(status, title, text));
            Loopback::Close(p.socket);
        };
        std::string error, grant;
        switch (Judge(p.head, error, grant)) {
            case 0:
                answer("404 Not Found", "Nothing here", "Go back to " + appName + ".");
                return false;
            case 1:
                answer("200 OK", "Not signed in", "You can close this page and try again from " + appName + ".");
                closeAll();
                Fail(error == "declined" ? "it was turned down in the browser" : "the service did not answer");
                return true;
            case 2:
                answer("200 OK", "You're signed in", "You can close this page and go back to " + appName + ".");
                closeAll();
                // Exchange blocks this thread and nothing would serve further connections, so
                // listening stops first.
                Loopback::Close(listener);
                Exchange(serverBase, grant, verifier);
                return true;
            default:
                // A malformed grant does not end the sign-in; a later request can still complete
                // it.
                answer("400 Bad Request", "That did not work", "Try again from " + appName + ".");
                return false;
        }
    };

    std::vector<int> sockets;
    std::vector<bool> ready;
    while (true) {
        if (cancel_) {
            closeAll();
            state_ = kCancelled;
            return;
        }
        if (Clock::now() > deadline) {
            closeAll();
            return Fail("nobody signed in within ten minutes");
        }
        sockets.clear();
        // When full, the listener is left out of the wait; a queued connection that cannot be
        // accepted yet would otherwise keep waking the loop. This also shifts the indexes:
        // connection i is ready[i + 1] with the listener present and ready[i] without it.
        const bool roomForMore = pending.size() < kMaxPending;
        if (roomForMore) sockets.push_back(listener);
        for (const Pending& p : pending) sockets.push_back(p.socket);
        const bool any = Loopback::WaitAnyReadable(sockets, kPollMs, ready);
        const auto now = Clock::now();
        std::vector<bool> done(pending.size(), false);
        for (size_t i = 0; i < pending.size(); ++i) {
            Pending& p = pending[i];
            if (any && ready[i + (roomForMore ? 1 : 0)]) {
                // A closed or failed connection is not dropped silently; its head is still judged
                // on the bytes it sent.
                if (Loopback::Receive(p.socket, p.head, 2048) <= 0) done[i] = true;
                else p.lastByte = now;
                if (p.head.size() >= kHeadCap || p.head.find("\r\n\r\n") != std::string::npos) done[i] = true;
            }
            // A head that stalls, or is not whole in time, is judged on what came.
            if (now - p.lastByte >= std::chrono::milliseconds(kReadWaitMs) || now >= p.headDeadline) done[i] = true;
        }
        // When serve returns true it has already emptied pending, so the loop must be left without
        // touching another entry.
        for (size_t i = 0; i < pending.size(); ++i)
            if (done[i] && serve(pending[i])) return;
        std::vector<Pending> left;
        for (size_t i = 0; i < pending.size(); ++i)
            if (!done[i]) left.push_back(std::move(pending[i]));
        pending = std::move(left);
        // Accepting comes last because ready and done were sized for the old list. A newcomer is
        // first read in the next round, and one is taken per round.
        if (any && roomForMore && ready[0]) {
            const int client = Loopback::Accept(listener);
            if (client != Loopback::kNoSocket)
                pending.push_back({client, {}, now, now + std::chrono::milliseconds(kHeadMs)});
        }
    }
}

void SignIn::Exchange(const std::string& serverBase, const std::string& grant, const std::string& verifier) {
    const std::string body = "{\"grant\":\"" + grant + "\",\"verifier\":\"" + verifier + "\"}";
    // Blocks the worker; cancel_ is looked at only after it returns, and then a cancel wins even
    // over a good reply, whose session is discarded.
    const Vorn::Http::Reply reply = Vorn::Http::FetchSync(serverBase + "/api/account/session", body, true);
    if (cancel_) {
        state_ = kCancelled;
        return;
    }
    if (reply.status >= 200 && reply.status <= 299) {
        // Parsed into a local first, so an unreadable reply leaves the shared texts empty.
        Signed got;
        if (!ReadSession(reply.body, got)) return Fail("the server's answer was not readable");
        {
            std::lock_guard lock(mutex_);
            session_ = std::move(got.session);
            name_ = std::move(got.name);
            via_ = std::move(got.via);
        }
        state_ = kDone;
        return;
    }
    // Status 0 is taken as no reply at all; any other status outside 200 to 299 is shown in the
    // error.
    if (reply.status != 0) return Fail("the server did not take the sign-in (" + std::to_string(reply.status) + ")");
    Fail("no answer from the server");
}

}  // namespace Launcher
