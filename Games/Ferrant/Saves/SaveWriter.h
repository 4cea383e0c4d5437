#pragma once
// Writes the game's save text on a worker thread so the scripts can save whenever something
// changes without stalling a frame. Only the newest text matters: one handed over while an older
// one still waits replaces it.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace Ferrant {

// The largest save text the game writes or reads; a bigger one is refused with a message.
inline constexpr size_t kMaxSaveBytes = 16u << 20;

// The first sign that a save text is not one the game wrote ("" for none): bytes that are not
// UTF-8 text, a line that is not key=value, a last line cut short. `kept`, when given, receives
// the whole key=value lines, the part of the text the scripts may still read.
std::string SaveTextDamage(const std::string& text, std::string* kept = nullptr);

// The first value of a whole save text the scripts cannot hold ("key=value is outside what the
// game allows", "" for none): a switch other than 0 or 1, a CRT mix outside 0..1, a run count
// that is not a count, a best time that is no time or of a route the game lacks. `kept`, when
// given, receives the text without those lines; keys the game does not know are kept, as the
// scripts keep a newer build's.
std::string SaveValueDamage(const std::string& text, const std::set<std::string>& routes, std::string* kept = nullptr);

class SaveWriter {
public:
    // How a text reaches the disk; tests slow it down. The default is WriteFileAtomic.
    using WriteFn = std::function<bool(const std::filesystem::path&, const std::string&)>;

    explicit SaveWriter(std::filesystem::path path, WriteFn write = nullptr);
    // Writes a text still pending, then stops the worker.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Never touches the disk; starts the worker on first use.
    bool Submit(std::string text);
    // Returns once nothing is pending and no write runs.
    void WaitIdle();
    const std::filesystem::path& Path() const { return path_; }
    int Writes();  // writes finished so far, failed ones too
    // Why the newest finished write failed, or empty once one has succeeded.
    std::string LastError();

private:
    void Run();

    std::filesystem::path path_;
    WriteFn write_;
    std::mutex lock_;
    std::condition_variable work_, idle_;
    std::string pendingText_, lastError_;
    std::thread worker_;
    bool pending_ = false, busy_ = false, stop_ = false;
    bool failing_ = false;  // the worker's last write failed (the worker alone uses it)
    int writes_ = 0;
};

}  // namespace Ferrant
