#pragma once
// Writes the game's save text on a worker thread so the scripts can save whenever something
// changes without stalling a frame. Only the newest text matters: one handed over while an older
// one still waits replaces it.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Ferrant {

// The largest save text the game writes or reads; a bigger one is refused with a message.
inline constexpr size_t kMaxSaveBytes = 16u << 20;

// The first sign that a save text is not one the game wrote ("" for none): bytes that are not
// UTF-8 text, a line that is not key=value, a last line cut short. `kept`, when given, receives
// the whole key=value lines, the part of the text the scripts may still read.
std::string SaveTextDamage(const std::string& text, std::string* kept = nullptr);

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
    int writes_ = 0;
};

}  // namespace Ferrant
