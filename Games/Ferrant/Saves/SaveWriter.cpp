/*
 * Checks save texts for values the game would not allow, and writes new ones to disk on a
 * background thread. Submit leaves its text in a single slot, where a newer text replaces one not
 * yet taken, so a burst of saves may end in one write. The worker takes the text from the slot,
 * writes it without holding the lock, and then records the outcome for LastError and Writes.
 * WaitIdle blocks until the slot is empty and no write is running.
 */
#include "Games/Ferrant/Saves/SaveWriter.h"

#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Ferrant {

std::string SaveTextDamage(const std::string& text, std::string* kept) {
    return Vorn::Util::KeyValueDamage(text, false, kept);
}

namespace {

// A number as the scripts' tonumber reads one the game wrote: decimal, finite.
bool ReadNumber(const std::string& text, double& out) {
    // The limit on characters below shuts out forms strtod would accept, such as hexadecimal,
    // "inf", "nan" and leading spaces.
    if (text.empty() || text.size() > 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // "1.5e" passes the character test but strtod stops before the e, so it is refused; "1e999"
    // overflows to infinity and fails the last check.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// A key not listed here passes with any value, so a new setting is accepted until it gets a rule.
bool ValueAllowed(const std::string& key, const std::string& value, const std::set<std::string>& routes) {
    double v = 0;
    if (key == "crt" || key == "fullscreen" || key == "sound") return value == "0" || value == "1";
    if (key == "crt_mix") return ReadNumber(value, v) && v >= 0 && v <= 1;
    if (key == "runs") {
        // Nine digits stay below 2^31, so the count fits an int.
        if (value.empty() || value.size() > 9) return false;
        for (char c : value)
            if (c < '0' || c > '9') return false;
        return true;
    }
    if (key.rfind("best.", 0) == 0) return routes.count(key.substr(5)) && ReadNumber(value, v) && v > 0;
    return true;
}

}  // namespace

// Returns a message for the first bad line, or an empty string, while kept receives the remaining
// lines in order. Lines without "=" are kept too, as only values are judged here.
std::string SaveValueDamage(const std::string& text, const std::set<std::string>& routes, std::string* kept) {
    std::string first, sound;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The line keeps its newline, so good lines are copied byte for byte, including a last one
        // that has none.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        start = end;
        std::string body = line;
        if (!body.empty() && body.back() == '\n') body.pop_back();
        const size_t eq = body.find('=');
        if (eq != std::string::npos && !ValueAllowed(body.substr(0, eq), body.substr(eq + 1), routes)) {
            if (first.empty()) first = body + " is outside what the game allows";
            continue;
        }
        sound += line;
    }
    if (kept) *kept = std::move(sound);
    return first;
}

SaveWriter::SaveWriter(std::filesystem::path path, WriteFn write) : path_(std::move(path)), write_(std::move(write)) {
    if (!write_)
        write_ = [](const std::filesystem::path& p, const std::string& text) { return Vorn::Util::WriteFileAtomic(p, text); };
}

// Waits for the worker, which still writes a pending text before it stops. The flag is set under
// the lock so that the worker cannot miss it between its test and its wait.
SaveWriter::~SaveWriter() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    work_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool SaveWriter::Submit(std::string text) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        pendingText_.swap(text);
        pending_ = true;
        // The thread starts with the first save, so a writer that is never used costs none.
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    work_.notify_one();
    // The replaced text is freed here, outside the lock.
    return true;
}

void SaveWriter::WaitIdle() {
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [this] { return !pending_ && !busy_; });
}

std::string SaveWriter::LastError() {
    std::lock_guard<std::mutex> hold(lock_);
    return lastError_;
}

int SaveWriter::Writes() {
    std::lock_guard<std::mutex> hold(lock_);
    return writes_;
}

void SaveWriter::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        // A pending text is written even after stop, so nothing handed over is lost.
        while (!pending_) {
            if (stop_) return;
            work_.wait(hold);
        }
        std::string text;
        text.swap(pendingText_);
        pending_ = false;
        // Set under the same lock that empties the slot, so WaitIdle cannot see both flags down
        // while a write is still to come.
        busy_ = true;
        hold.unlock();
        const bool ok = write_(path_, text);
        std::string error;
        if (!ok) {
            // A device or another user's file there is named; a folder fails as any write does.
            int code = 0;
            const std::string why = Vorn::Util::NotOurs(path_, &code);
            error = "could not save to " + path_.generic_string() + (why.empty() || code == EISDIR ? "" : ": " + why);
        }
        // Said once a failing stretch: the scripts save at every change.
        if (!ok && !failing_) {
            const std::string line = "FERRANT: " + error + "\n";
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
        // Needs no lock, since only the worker uses it.
        failing_ = !ok;
        hold.lock();
        // A successful write leaves error empty and so clears an earlier failure. The count below
        // includes failed attempts.
        lastError_ = error;
        busy_ = false;
        ++writes_;
        idle_.notify_all();
    }
}

}  // namespace Ferrant
