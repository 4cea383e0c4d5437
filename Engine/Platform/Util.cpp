/*
 * Helpers over Linux and the standard library: text conversion, environment and paths, time,
 * opening links, and reading and checking files. Most stand alone and report failure by their
 * return value. Links from scripts pass ScriptLinkOpener::Open, which narrows the schemes and the
 * rate before handing on to OpenUrl. File reads share ReadRegular, which holds the size cap, and
 * KeyValueDamage judges text already in memory, line by line.
 */
#include "Engine/Platform/Util.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace Vorn::Util {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate; ToNarrow replaces others first. For
// example 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// When set, it receives the link in place of the scheme list and xdg-open, and its answer is what
// OpenUrl returns.
std::function<bool(const std::string&)> OpenUrlHook;

// Decodes strictly (no overlong forms, surrogates or values past U+10FFFF); each maximal
// invalid prefix of a sequence becomes one U+FFFD, as the Unicode standard recommends.
std::wstring ToWide(const std::string& text) {
    std::wstring out;
    if (text.empty()) return out;
    // Enough for any input, since a byte yields at most one character.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int need = 0;
        char32_t c = 0;
        // Only the second byte has a narrower range for some lead bytes: this shuts out overlong
        // forms (after E0 and F0), surrogates (after ED) and values past U+10FFFF (after F4).
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1; c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2; c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3; c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            const unsigned char lowLimit = k == 0 ? lo : 0x80;
            const unsigned char highLimit = k == 0 ? hi : 0xBF;
            // Running out of text counts as a bad byte, so a sequence cut off at the end gives one
            // replacement.
            if (j >= n || s[j] < lowLimit || s[j] > highLimit) {
                ok = false;
                break;
            }
            c = (c << 6) | (s[j] & 0x3F);
        }
        out += static_cast<wchar_t>(ok ? c : kReplacement);
        // On failure j stands at the offending byte, which is decoded afresh: E2 82 41 gives
        // U+FFFD and then "A".
        i = j;
    }
    return out;
}

std::string ToNarrow(const std::wstring& text) {
    std::string out;
    if (text.empty()) return out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const char32_t next = static_cast<char32_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {  // a UTF-16 pair carried over from elsewhere
                // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
        }
        // A surrogate still here had no partner; it becomes U+FFFD, so the output is well-formed
        // UTF-8.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
        AppendUtf8(out, c);
    }
    return out;
}

// Tells an unset variable (nullopt) from one set to nothing (an empty string).
std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// The fallback is for an unset variable only; one set to nothing comes back empty.
std::string GetEnvOr(const char* name, const std::string& fallback) {
    auto value = GetEnv(name);
    return value ? *value : fallback;
}

// The first variable that is set and not empty decides. With none of them the folder is relative
// to the working directory. Nothing is created here.
std::filesystem::path UserDataFolder(const std::string& name) {
    const std::string local = GetEnvOr("LOCALAPPDATA", "");
    if (!local.empty()) return std::filesystem::path(local) / name;
    const std::string xdg = GetEnvOr("XDG_DATA_HOME", "");
    if (!xdg.empty()) return std::filesystem::path(xdg) / name;
    const std::string home = GetEnvOr("HOME", "");
    if (!home.empty()) return std::filesystem::path(home) / ".local" / "share" / name;
    return std::filesystem::path(name);
}

void SleepMs(int ms) {
    // Zero or less gives up the rest of the time slice and does not sleep.
    if (ms <= 0) {
        sched_yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Milliseconds from an arbitrary start, never going back: good for differences, not for the time
// of day.
int64_t SteadyNow() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<int64_t>(ns.count() / 1000000);
}

std::filesystem::path ExePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t got = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (got < 0) return {};
        // readlink neither ends the text with a zero nor reports a cut, so only a result shorter
        // than the buffer is known to be whole. A full buffer is doubled and read again, up to 1
        // MiB; after that, or on an error, the path is empty.
        if (static_cast<size_t>(got) < buffer.size()) return std::filesystem::path(std::string(buffer.data(), got));
        if (buffer.size() >= (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

bool OpenUrl(const std::string& url) {
    if (OpenUrlHook) return OpenUrlHook(url);
    static const char* const kSchemes[] = {"https://", "http://", "discord://", "mailto:"};
    bool allowed = false;
    for (const char* scheme : kSchemes) {
        // Matches the exact lower-case prefix; a link shorter than the scheme does not match.
        if (url.compare(0, std::char_traits<char>::length(scheme), scheme) == 0) allowed = true;
    }
    if (!allowed) return false;
    // The link is one argument of xdg-open, never shell text.
    std::string program = "xdg-open";
    std::string link = url;
    // argv needs writable characters, hence the local copies of the program name and the link.
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener in the background so it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // True means the opener was started, not that it managed to open the link.
    return true;
}

bool ScriptLinkOpener::Open(const std::string& url, std::string* refusal) {
    auto refuse = [&](const std::string& why) {
        if (refusal) *refusal = why;
        return false;
    };
    // The desktop opener would also start mail, chat or file handlers.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return refuse("only http and https links open");
    const int64_t now = clock_();
    // An empty last_ lets the first link through. With links at 5000, 5400 and 6000 ms the second
    // is refused and the third passes, since a refused link does not move last_.
    if (last_ && now - *last_ < 1000) return refuse("one link a second");
    // Noted before the attempt, so a link that fails to open uses up the second as well.
    last_ = now;
    if (!OpenUrl(url)) return refuse("no program opened the link");
    if (refusal) refusal->clear();
    return true;
}

// A newline is not among the trimmed characters and stays; text of nothing but spaces, tabs and
// carriage returns gives an empty string.
std::string Trim(const std::string& text) {
    const char* kSpace = " \t\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

namespace {

// Reads a regular file whole, at most maxBytes (one more byte tells a larger file). Nothing else
// is opened: a pipe or a device would hold the read, and opening some devices does something.
CappedRead ReadRegular(const std::filesystem::path& path, uint64_t maxBytes, std::string& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return CappedRead::Unreadable;
    // Non-blocking, so a pipe put there since the look above is not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return CappedRead::Unreadable;
    // Closes the descriptor on every way out, an exception included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The path may name something else since the first look; this asks about the file actually
    // opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return CappedRead::Unreadable;
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return CappedRead::TooLarge;
    std::string bytes;
    try {
        // The extra byte leaves room for the read that finds the end, so a file of the expected
        // size needs no second buffer.
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
    } catch (const std::exception&) {
        return CappedRead::TooLarge;
    }
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            // A file still growing is held to the cap all the same.
            if (bytes.size() > maxBytes) return CappedRead::TooLarge;
            // Never beyond maxBytes + 1, the one byte that proves a file too large. A file that
            // reports size 0 but has contents grows from 1 to 4098 bytes, if the cap allows.
            bytes.resize(std::min<uint64_t>(maxBytes + 1, uint64_t(bytes.size()) * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return CappedRead::Unreadable;
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > maxBytes) return CappedRead::TooLarge;
    bytes.resize(have);
    // Only a complete read touches out; on failure the caller's string is as it was.
    out = std::move(bytes);
    return CappedRead::Read;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    // One below the maximum, because ReadRegular adds 1 to the cap and would wrap to 0.
    return ReadRegular(path, std::numeric_limits<uint64_t>::max() - 1, out) == CappedRead::Read;
}

CappedRead ReadWholeFileCapped(const std::filesystem::path& path, uint64_t maxBytes, std::string& out) {
    return ReadRegular(path, maxBytes, out);
}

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
        unsigned char lo = 0x80, hi = 0xBF;
        // The same ranges as in ToWide, but here a bad sequence fails the line and is not
        // replaced.
        if (b >= 0xC2 && b <= 0xDF) need = 1;
        else if (b >= 0xE0 && b <= 0xEF) need = 2, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4) need = 3, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        else return false;
        // The last byte of the sequence must lie inside the line: a three-byte lead at 4 needs a
        // length of at least 7.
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

// Returns the first damage found, or an empty string, but goes on to the end so that kept gathers
// the good lines, comments included. "a=1\n=2\nb" gives "a line is not key=value" and keeps
// "a=1\n".
std::string KeyValueDamage(const std::string& text, bool comments, std::string* kept) {
    std::string damage;
    if (kept) kept->clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // A last line without its newline is damage and is not kept, even if it reads as
        // key=value, since its value may be incomplete.
        if (end == std::string::npos) {
            if (damage.empty()) damage = "its last line is cut short";
            break;
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        const size_t eq = line.find('=');
        // Without comments a blank line is damage, and a line starting with # is judged like any
        // other.
        const bool comment = comments && (line.empty() || line == "\r" || line[0] == '#');
        if (!PlainText(line)) {
            // The first reason stands; later ones do not replace it.
            if (damage.empty()) damage = "it holds bytes that are not text";
        } else if (!comment && (eq == std::string_view::npos || eq == 0)) {
            if (damage.empty()) damage = "a line is not key=value";
        } else if (kept) {
            kept->append(line);
            kept->push_back('\n');
        }
    }
    return damage;
}

}  // namespace Vorn::Util
