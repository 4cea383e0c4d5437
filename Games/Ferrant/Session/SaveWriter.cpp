/*
 * Checks save text line by line and writes saves to disk on a background thread, so the caller
 * does not wait for the disk. Submit leaves a text in a single pending slot, where a newer one
 * replaces it; Run takes it out, writes it with the lock released and records the outcome. One
 * mutex guards the slot, the flags, the last error and the write count. WaitIdle blocks until
 * nothing is pending or being written, and the destructor lets the worker finish a pending text
 * before joining it.
 */
#include "Games/Ferrant/Session/SaveWriter.h"

#include <cstdio>
#include <string_view>

#include "Engine/Platform/AtomicFile.h"

namespace Ferrant {

namespace {

// Well-formed UTF-8 without control characters other than a tab or a carriage return.
bool PlainText(std::string_view line) {
    size_t i = 0;
    while (i < line.size()) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        if (b < 0x80) {
            if ((b < 0x20 && b != '\t' && b != '\r') || b == 0x7F) return false;
            ++i;
            continue;
        }
        int need = 0;
        // Only the second byte's range depends on the lead byte: this shuts out overlong forms
        // after E0 and F0, surrogates after ED and code points above U+10FFFF after F4.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) need = 1;
        else if (b >= 0xE0 && b <= 0xEF) need = 2, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4) need = 3, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        else return false;
        // i + need is the index of the sequence's last byte, so a sequence cut off by the line's
        // end fails before the loop can read past it.
        if (i + static_cast<size_t>(need) >= line.size()) return false;
        for (int k = 1; k <= need; ++k) {
            const unsigned char c = static_cast<unsigned char>(line[i + static_cast<size_t>(k)]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
        }
        i += static_cast<size_t>(need) + 1;
    }
    return true;
}

}  // namespace

// Returns the first damage found, or an empty string, but scans on so that kept gathers each sound
// line. "a=1\nb\nc=3" gives "a line is not key=value" and keeps "a=1\n": the unterminated c=3 is
// dropped. kept is cleared first, so it must not be the same string as text.
std::string SaveTextDamage(const std::string& text, std::string* kept) {
    std::string damage;
    if (kept) kept->clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (damage.empty()) damage = "its last line is cut short";
            break;
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        if (!PlainText(line)) {
            if (damage.empty()) damage = "it holds bytes that are not text";
        } else if (eq == std::string_view::npos || eq == 0) {
            if (damage.empty()) damage = "a line is not key=value";
        } else if (kept) {
            kept->append(line);
            kept->push_back('\n');
        }
    }
    return damage;
}

SaveWriter::SaveWriter(std::filesystem::path path, WriteFn write) : path_(std::move(path)), write_(std::move(write)) {
    if (!write_)
        write_ = [](const std::filesystem::path& p, const std::string& text) { return Vorn::Util::WriteFileAtomic(p, text); };
}

SaveWriter::~SaveWriter() {
    {
        // Set under the lock, so the worker cannot miss it between testing stop_ and starting to
        // wait.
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
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    work_.notify_one();
    // The replaced text is freed here, outside the lock.
    return true;
}

void SaveWriter::WaitIdle() {
    std::unique_lock<std::mutex> hold(lock_);
    // Both flags are needed: during a write the slot is already empty and only busy_ tells.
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
        busy_ = true;
        hold.unlock();
        const bool ok = write_(path_, text);
        const std::string error = ok ? "" : "could not save to " + path_.generic_string();
        if (!ok) {
            const std::string line = "FERRANT: " + error + "\n";
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
        hold.lock();
        lastError_ = error;
        busy_ = false;
        ++writes_;
        idle_.notify_all();
    }
}

}  // namespace Ferrant
