// Stats: counting, the pending file and the batch post.
#include "Games/Nivo/Services/Stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <system_error>

#include "Engine/Online/Hooks.h"
#include "Engine/Online/Http.h"
#include "Engine/Online/OnlineTable.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Nivo {

namespace fs = std::filesystem;

namespace {

constexpr size_t kNameMax = 32, kModeMax = 16;
constexpr int kPendingLinesMax = 2000;

// Counts stop at kStatCountMax instead of wrapping; the sum is made in 64 bits so that it cannot
// overflow before the cap. A new key starts at 0.
void AddSat(StatsClient::Counts& into, const StatKey& key, int64_t n) {
    int32_t& c = into[key];
    c = static_cast<int32_t>(std::min<int64_t>(kStatCountMax, static_cast<int64_t>(c) + n));
}

// Quotes and backslashes would break the body, control codes have no business in it.
std::string Clean(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 32) out += c;
    return out;
}

// 1.25 becomes 125 and -1 becomes -100. NaN, which is not equal to itself, becomes 0, and the
// clamp is needed because casting a double outside the range of int32_t is undefined.
int32_t Hundredths(double value) {
    const double h = std::round(value * 100.0);
    if (!(h == h)) return 0;
    return static_cast<int32_t>(std::clamp(h, -2147483648.0, 2147483647.0));
}

}  // namespace

// Forwards a chosen few names to the platform; others, such as run_start, are counted but not
// reported. Winning chapter 0 with an empty mode sends a second event.
void ReportAnalytics(const std::string& name, int32_t chapter, const std::string& mode, int32_t b) {
    using Param = Vorn::Analytics::Param;
    auto& hook = Vorn::Analytics::Instance().logEvent;
    if (!hook) return;
    if (name == "chapter_won") {
        hook("chapter_won", {Param{"chapter", int64_t{chapter}}, Param{"mode", mode}, Param{"stars", int64_t{b}}});
        if (chapter == 0 && mode.empty()) hook("pine_hollow_won", {});
    } else if (name == "return_day") {
        hook("return_day", {Param{"day", int64_t{b}}});
    } else if (name == "placement" || name == "rewarded_ad_watched" || name == "first_rescue" ||
               name == "run_resumed" || name == "opened_from") {
        hook(name, {});
    }
}

StatsClient::StatsClient(const fs::path& savePath, const std::string& url) : url_(kStatsUrl) {
    if (!url.empty() && Vorn::Http::IsAllowedUrl(url)) url_ = url;
    pendingPath_ = savePath.has_parent_path() ? savePath.parent_path() / "stats-pending.txt" : fs::path("stats-pending.txt");
    // Needs pendingPath_ set; counts left by an earlier run join the queue here.
    LoadPending();
}

void StatsClient::Count(const std::string& name, int32_t chapter, const std::string& mode, int32_t b, double value) {
    if (off_ || name.empty()) return;
    // The pending file separates fields by blanks: none may stay inside a name or a mode.
    auto word = [](std::string text, size_t max) {
        text = text.substr(0, max);
        for (char& c : text)
            if (static_cast<unsigned char>(c) <= 32) c = '_';
        return text;
    };
    StatKey key{word(name, kNameMax), chapter, word(mode, kModeMax), b, Hundredths(value)};
    // Only memory changes here; Flush and Complete bring the file up to date.
    AddSat(queued_, key, 1);
    ReportAnalytics(name, chapter, mode, b);
}

void StatsClient::CountFromScript(const std::string& name, int32_t chapter, const std::string& mode, int32_t b,
                                  double value) {
    Count(name, chapter, mode, b, value);
}

std::string StatsClient::Body() const {
    std::string out = "{\"game\":\"hollowmere\",\"v\":\"0.8.3\",\"p\":\"";
    out += Vorn::Online::kPlatformName;
    out += "\",\"c\":[";
    bool first = true;
    // Reads the batch that Flush has just filled. Two wins of chapter 1 in storm with b 3 and
    // value 3 give ["chapter_won",1,"storm",3,300,2].
    for (const auto& [key, count] : inFlight_) {
        if (!first) out += ',';
        first = false;
        out += "[\"" + Clean(key.name) + "\"," + std::to_string(key.chapter) + ",\"" + Clean(key.mode) + "\"," +
               std::to_string(key.b) + "," + std::to_string(key.hundredths) + "," + std::to_string(count) + "]";
    }
    out += "]}";
    return out;
}

// The batch moves to inFlight_, is written to disk and only then posted, so a program that ends
// before the answer finds its counts at the next start. While a post is under way the queue simply
// waits.
void StatsClient::Flush() {
    if (off_ || post_.valid()) return;
    for (const auto& [key, count] : queued_) AddSat(inFlight_, key, count);
    queued_.clear();
    if (inFlight_.empty()) return;
    SavePending();
    post_ = Vorn::Http::PostJson(url_, Body());
}

void StatsClient::Poll() {
    if (!post_.valid()) return;
    if (post_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    bool ok = false;
    try {
        // get() rethrows what the request threw; that counts as a failed post, and the batch
        // returns to the queue.
        ok = post_.get();
    } catch (...) {
        ok = false;
    }
    post_ = {};
    Complete(ok);
}

// A failed batch is merged with what was counted meanwhile and goes out at the next Flush, not at
// once. inFlight_ must be cleared before SavePending, which would otherwise write the batch again.
void StatsClient::Complete(bool ok) {
    if (ok) {
        ++confirmed_;
    } else {
        ++failed_;
        if (!off_)
            for (const auto& [key, count] : inFlight_) AddSat(queued_, key, count);
    }
    inFlight_.clear();
    if (!off_) SavePending();
}

std::string StatsClient::PendingText(const Counts& counts) {
    std::string text;
    // An empty mode is written as "-": with fields parted by blanks, nothing at all would shift
    // the ones after it.
    for (const auto& [key, count] : counts)
        text += key.name + " " + std::to_string(key.chapter) + " " + (key.mode.empty() ? "-" : key.mode) + " " +
                std::to_string(key.b) + " " + std::to_string(key.hundredths) + " " + std::to_string(count) + "\n";
    return text;
}

StatsClient::Counts StatsClient::ParsePending(const std::string& text) {
    Counts out;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string line;
    for (int n = 0; n < kPendingLinesMax && std::getline(in, line); ++n) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        StatKey key;
        // Read in 64 bits, so a count too big for int32_t is capped instead of dropping its line;
        // chapter, b and hundredths must fit.
        int64_t chapter = 0, b = 0, hundredths = 0, count = 0;
        if (!(fields >> key.name >> chapter >> key.mode >> b >> hundredths >> count)) continue;
        if (count < 1 || key.name.size() > kNameMax || key.mode.size() > kModeMax) continue;
        auto fits = [](int64_t v) { return v >= -2147483648LL && v <= 2147483647LL; };
        if (!fits(chapter) || !fits(b) || !fits(hundredths)) continue;
        if (key.mode == "-") key.mode.clear();
        key.chapter = static_cast<int32_t>(chapter);
        key.b = static_cast<int32_t>(b);
        key.hundredths = static_cast<int32_t>(hundredths);
        // Lines with the same key add up, under the same cap.
        AddSat(out, key, std::min<int64_t>(count, kStatCountMax));
    }
    return out;
}

void StatsClient::SavePending() {
    // The file covers the queue and the batch under way, because neither is confirmed yet.
    Counts all = queued_;
    for (const auto& [key, count] : inFlight_) AddSat(all, key, count);
    if (all.empty()) {
        Vorn::Util::RemoveOwnFile(pendingPath_);
        return;
    }
    // A file that cannot be written loses nothing: the counts stay in memory. Said once a stretch.
    std::string error;
    const bool written = Vorn::Util::WriteCappedFileAtomic(pendingPath_, PendingText(all), kPendingMaxBytes, &error);
    if (!written && !pendingUnsavedSaid_)
        std::fprintf(stderr, "NIVO: stats queue not saved to %s: %s\n", pendingPath_.string().c_str(), error.c_str());
    // A successful write clears the flag, so a later failure is reported again.
    pendingUnsavedSaid_ = !written;
}

void StatsClient::LoadPending() {
    std::string text;
    const Vorn::Util::CappedRead read = Vorn::Util::ReadWholeFileCapped(pendingPath_, kPendingMaxBytes, text);
    if (read == Vorn::Util::CappedRead::TooLarge) {
        // Far more than every count there is: kept aside, not read, and a fresh queue begins.
        Vorn::Util::ReportDamagedSave(pendingPath_, nullptr, "NIVO", "stats queue",
                                      "larger than " + std::to_string(kPendingMaxBytes) + " bytes");
        return;
    }
    if (read != Vorn::Util::CappedRead::Read) return;
    for (const auto& [key, count] : ParsePending(text)) AddSat(queued_, key, count);
}

// Turning stats off forgets the counts in memory and on disk. A post already under way is not
// cancelled, but with inFlight_ empty its failure brings nothing back.
void StatsClient::SetOff(bool off) {
    off_ = off;
    if (!off) return;
    queued_.clear();
    inFlight_.clear();
    Vorn::Util::RemoveOwnFile(pendingPath_);
}

}  // namespace Nivo
