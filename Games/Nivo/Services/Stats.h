#pragma once
// Anonymous game counts for the web service: counted by key, kept in "stats-pending.txt" beside
// the progress save until the service confirms them, and sent in batches as one JSON body.
//
//   StatsClient stats(savePath, "");        loads what an earlier run could not send
//   stats.Count("chapter_won", 1, "", 3, 3) one more of that key (and its analytics event)
//   stats.Flush(); ... stats.Poll();        send, then collect the answer once a frame
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <tuple>

namespace Nivo {

struct StatKey {
    std::string name;  // at most 32 characters
    int32_t chapter = -1;
    std::string mode;  // at most 16 characters, may be empty
    int32_t b = -1;
    int32_t hundredths = 0;

    auto Tie() const { return std::tie(name, chapter, mode, b, hundredths); }
    bool operator<(const StatKey& o) const { return Tie() < o.Tie(); }
    bool operator==(const StatKey& o) const { return Tie() == o.Tie(); }
};

inline constexpr int32_t kStatCountMax = 100000;
// The pending counts' file holds a line per stat key; one larger than this is not read.
inline constexpr uint64_t kPendingMaxBytes = 1 << 20;
inline constexpr const char* kStatsUrl = "https://play.vorn.invalid/api/hollowmere/stats";

// Passes a counted stat on to the platform's analytics hook as the events it stands for.
void ReportAnalytics(const std::string& name, int32_t chapter, const std::string& mode, int32_t b);

class StatsClient {
public:
    using Counts = std::map<StatKey, int32_t>;

    StatsClient(const std::filesystem::path& savePath, const std::string& url);

    void Count(const std::string& name, int32_t chapter, const std::string& mode, int32_t b, double value);
    // A UI script's count_stat call: the same as Count.
    void CountFromScript(const std::string& name, int32_t chapter, const std::string& mode, int32_t b, double value);
    void Flush();
    void Poll();
    void LoadPending();
    void SavePending();

    // Off drops what is queued and the pending file, and keeps it all from coming back.
    void SetOff(bool off);
    bool Off() const { return off_; }
    bool Posting() const { return post_.valid(); }

    const Counts& Queued() const { return queued_; }
    const Counts& InFlight() const { return inFlight_; }
    const std::string& Url() const { return url_; }
    const std::filesystem::path& PendingPath() const { return pendingPath_; }
    int32_t Confirmed() const { return confirmed_; }
    int32_t Failed() const { return failed_; }

    // The pending file's lines, and reading them back (bounded, odd lines dropped).
    static std::string PendingText(const Counts& counts);
    static Counts ParsePending(const std::string& text);

    // The body Flush posts for the in-flight counts.
    std::string Body() const;

private:
    void Complete(bool ok);

    std::string url_;
    std::filesystem::path pendingPath_;
    bool pendingUnsavedSaid_ = false;  // the queue could not be written; said once a stretch
    bool off_ = false;
    Counts queued_, inFlight_;
    std::future<bool> post_;
    int32_t confirmed_ = 0, failed_ = 0;
};

}  // namespace Nivo
