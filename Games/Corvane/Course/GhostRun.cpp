// Ghost recording, playback and files.
#include "Games/Corvane/Course/GhostRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"
#include "Engine/Scripting/ScriptFiles.h"
#include "Games/Corvane/Course/Level.h"

namespace Corvane {

namespace {

// Records a run, plays a loaded ghost back and moves both through a text format. AddSample fills
// recorded, which Text and Save write out; Load fills samples through Parse, and SampleAt reads
// them. The two lists stay separate, so a run can be recorded while another is raced. SampleAt
// depends on Parse having kept the sample times in order.
constexpr float kSampleInterval = 1.0f / 12.0f;
// A recorded ghost holds twelve samples a second of one run: this is room for hours of them.
constexpr uint64_t kGhostFileMaxBytes = 16u << 20;

// Whitespace-separated words; numbers are read locale-free, and "inf", "nan" or an overflowing
// exponent come back as the non-finite values they stand for.
class Words {
public:
    explicit Words(std::istream& in) : in_(in) {}
    // Stream extraction skips line breaks like any other whitespace, so the line layout of a ghost
    // file does not matter to the reader.
    bool Word(std::string& out) { return static_cast<bool>(in_ >> out); }
    bool Float(float& out) {
        std::string w;
        if (!Word(w)) return false;
        double v = 0.0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // The whole word must be a number: "1.5x" is refused, not read as 1.5.
        if (end != w.data() + w.size()) return false;
        // from_chars leaves v untouched when the value is out of range, so strtod supplies the
        // result: "1e999" becomes infinity.
        if (ec == std::errc::result_out_of_range) v = std::strtod(w.c_str(), nullptr);
        else if (ec != std::errc()) return false;
        // A finite double too large for float, such as 1e39, becomes infinity with its sign kept,
        // as converting it directly would be undefined.
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) v = v > 0 ? INFINITY : -INFINITY;
        out = static_cast<float>(v);
        return true;
    }
    bool Int(int32_t& out) {
        std::string w;
        if (!Word(w)) return false;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
        return ec == std::errc() && end == w.data() + w.size();
    }

private:
    std::istream& in_;
};

bool OneWord(const std::string& text) {
    if (text.empty()) return false;
    // Header fields are separated by whitespace, so a space inside one would shift the rest.
    // Unsigned bytes keep non-ASCII characters above the space test.
    for (unsigned char c : text)
        if (c <= ' ') return false;
    return true;
}

void AppendFloat(std::string& out, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5g", static_cast<double>(v));
    out += buf;
}

}  // namespace

void GhostRun::AddSample(float clock, Vec3 pos, float yaw, int32_t state, float dt, bool force) {
    // The clock is tested before dt is added, so the call that reaches the interval still returns
    // and the next one records.
    if (!force && !recorded.empty() && sampleClock < kSampleInterval) {
        sampleClock += dt;
        return;
    }
    // The clock restarts from zero without carrying over any excess, and a forced sample restarts
    // the wait as well.
    sampleClock = 0.0f;
    recorded.push_back({clock, pos.x, pos.y, pos.z, yaw, state});
}

GhostPose GhostRun::SampleAt(float time) const {
    GhostPose pose;
    if (!IsPlayable()) return pose;
    pose.valid = true;
    pose.time = time;
    const GhostSample& first = samples.front();
    const GhostSample& last = samples.back();
    // Holds one sample's pose; the velocity stays at its zero default.
    auto still = [&](const GhostSample& s) {
        pose.pos = Vec3(s.x, s.y, s.z);
        pose.yaw = s.yaw;
        pose.state = s.state;
    };
    if (time <= first.t) {
        still(first);
        return pose;
    }
    if (time >= last.t) {
        still(last);
        pose.ended = true;
        return pose;
    }
    // Finds the first sample at or after time. The early returns leave time strictly between first
    // and last, so the search cannot run off the end.
    auto it = std::lower_bound(samples.begin(), samples.end(), time,
                               [](const GhostSample& s, float t) { return s.t < t; });
    // A NaN time slips past both early returns and makes the search return the beginning; without
    // this step, it - 1 would point before the array.
    if (it == samples.begin()) ++it;
    const GhostSample& b = *it;
    const GhostSample& a = *(it - 1);
    // Samples may share a time or nearly so; the floor avoids dividing by zero.
    const float span = std::max(b.t - a.t, 0.0001f);
    const float f = std::clamp((time - a.t) / span, 0.0f, 1.0f);
    const Vec3 pa(a.x, a.y, a.z), pb(b.x, b.y, b.z);
    pose.pos = pa + (pb - pa) * f;
    pose.vel = (pb - pa) / span;
    float d = b.yaw - a.yaw;
    // Turns the short way round: from 170 to -170, d is -340 and becomes 20. The blended yaw is
    // not wrapped back, so it can exceed 180.
    if (d > 180.0f) d -= 360.0f;
    else if (d < -180.0f) d += 360.0f;
    pose.yaw = a.yaw + d * f;
    pose.state = f < 0.5f ? a.state : b.state;
    return pose;
}

bool GhostRun::Parse(std::istream& in, const std::string& course, std::vector<GhostSample>& samplesOut,
                     float& totalOut, std::string& labelOut) {
    Words words(in);
    std::string magic, fileCourse, fileLabel;
    int32_t version = 0;
    float fileTotal = 0.0f;
    if (!words.Word(magic) || !words.Int(version) || !words.Word(fileCourse) || !words.Float(fileTotal) ||
        !words.Word(fileLabel))
        return false;
    // The finite test is needed because infinity would pass the positive test.
    if (magic != "CORVANE_GHOST" || version != 1 || fileCourse != course || !std::isfinite(fileTotal) ||
        !(fileTotal > 0.0f))
        return false;
    std::vector<GhostSample> kept;
    // Reading stops at the first group that does not parse in full, whether from end of file, a
    // cut-off line or other text; that partial sample is dropped.
    for (;;) {
        GhostSample s;
        if (!words.Float(s.t) || !words.Float(s.x) || !words.Float(s.y) || !words.Float(s.z) || !words.Float(s.yaw) ||
            !words.Int(s.state))
            break;
        if (!std::isfinite(s.t) || !std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) return false;
        // Compares with the last kept sample, so one that goes back in time is skipped while equal
        // times stay. SampleAt's binary search needs this order.
        if (!kept.empty() && s.t < kept.back().t) continue;
        kept.push_back(s);
    }
    if (kept.size() < 2) return false;
    samplesOut = std::move(kept);
    totalOut = fileTotal;
    labelOut = std::move(fileLabel);
    return true;
}

bool GhostRun::Load(const Vorn::Games::GameSpec& spec, const std::filesystem::path& ghostFolder,
                    const std::string& course, bool skipUser) {
    // Cleared before anything can fail, so a failed Load leaves no ghost, whereas a failed Parse
    // leaves its outputs alone.
    samples.clear();
    label.clear();
    total = 0.0f;
    // The key becomes part of file names.
    if (!IsCourseKey(course)) return false;
    if (!skipUser && !ghostFolder.empty()) {
        // A recorded run is a few hundred kilobytes; a larger file (or a pipe) is not read.
        std::string recorded;
        // The local recorded holds the file's bytes and hides the member of that name, so the run
        // being recorded is untouched. If the read or the parse fails, the par ghost is tried
        // next.
        if (Vorn::Util::ReadWholeFileCapped(ghostFolder / ("ghost_" + course + ".txt"), kGhostFileMaxBytes, recorded) ==
            Vorn::Util::CappedRead::Read) {
            std::istringstream file(recorded);
            if (Parse(file, course, samples, total, label)) return true;
        }
    }
    std::string text;
    try {
        const std::filesystem::path par = Vorn::Scripts::ScriptFolder::Resolve(spec, "ghosts/" + course + "_par.txt");
        if (!Vorn::Package::ReadFile(par, text)) return false;
    } catch (const std::exception&) {
        return false;  // a mod file that links out of the game is no ghost
    }
    std::istringstream in(text);
    return Parse(in, course, samples, total, label);
}

bool GhostRun::Save(const std::filesystem::path& path, const std::string& course, float totalTime,
                    const std::string& runLabel, std::string* error) const {
    const std::string out = Text(course, totalTime, runLabel);
    // Returns without touching error, since nothing was attempted on disk.
    if (out.empty()) return false;
    return Vorn::Util::WriteCappedFileAtomic(path, out, kGhostFileMaxBytes, error);
}

std::string GhostRun::Text(const std::string& course, float totalTime, const std::string& runLabel) const {
    if (recorded.size() < 2 || !OneWord(course) || !OneWord(runLabel)) return "";
    std::string out = "CORVANE_GHOST 1 " + course + " ";
    AppendFloat(out, totalTime);
    out += " " + runLabel + "\n";
    // The 48 bytes per sample only limit reallocation; longer lines still fit.
    out.reserve(out.size() + recorded.size() * 48);
    for (const GhostSample& s : recorded) {
        // This order must match the reads in Parse.
        for (float v : {s.t, s.x, s.y, s.z, s.yaw}) {
            AppendFloat(out, v);
            out += ' ';
        }
        out += std::to_string(s.state);
        out += '\n';
    }
    return out;
}

}  // namespace Corvane
