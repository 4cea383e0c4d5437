#include "Games/Ferrant/Saves/SaveWriter.h"

#include <cstdio>

#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Ferrant {

std::string SaveTextDamage(const std::string& text, std::string* kept) {
    return Vorn::Util::KeyValueDamage(text, false, kept);
}

SaveWriter::SaveWriter(std::filesystem::path path, WriteFn write) : path_(std::move(path)), write_(std::move(write)) {
    if (!write_)
        write_ = [](const std::filesystem::path& p, const std::string& text) { return Vorn::Util::WriteFileAtomic(p, text); };
}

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
