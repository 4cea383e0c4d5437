#pragma once
// Small platform helpers every module uses: text conversion, environment, the per-user data
// folder, sleeping and the steady clock, the executable's path and opening links.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Vorn::Util {

// UTF-8 <-> wide text (UTF-32 here). Malformed input becomes U+FFFD; nothing throws.
std::wstring ToWide(const std::string& text);
std::string ToNarrow(const std::wstring& text);

// An environment variable; set-but-empty is present with an empty value.
std::optional<std::string> GetEnv(const char* name);
std::string GetEnvOr(const char* name, const std::string& fallback);
inline std::optional<std::string> GetEnv(const std::string& name) { return GetEnv(name.c_str()); }
inline std::string GetEnvOr(const std::string& name, const std::string& fallback) { return GetEnvOr(name.c_str(), fallback); }

// $LOCALAPPDATA/<name> when LOCALAPPDATA is set and non-empty, else $XDG_DATA_HOME/<name>,
// else ~/.local/share/<name>, else the bare name (relative). Nothing is created.
std::filesystem::path UserDataFolder(const std::string& name);

// 0 or less yields the time slice; a positive count sleeps.
void SleepMs(int ms);
// Milliseconds of the monotonic clock; only differences mean anything.
int64_t SteadyNow();

// Full path of the running executable, empty when it cannot be read.
std::filesystem::path ExePath();

// Installed by a platform layer (or a test); when set, OpenUrl hands every link to it alone.
extern std::function<bool(const std::string&)> OpenUrlHook;
// Hands an https://, http://, discord:// or mailto: link to the desktop's opener; true when handed on.
bool OpenUrl(const std::string& url);

// Opens the web links scripts ask for: http:// and https:// only, and at most one a second, so
// a script calling it in a loop starts one opener, not one per call. The clock gives
// milliseconds (SteadyNow unless a test hands its own).
class ScriptLinkOpener {
public:
    explicit ScriptLinkOpener(std::function<int64_t()> clock = SteadyNow) : clock_(std::move(clock)) {}
    // True when the link went to OpenUrl; false with the reason otherwise.
    bool Open(const std::string& url, std::string* refusal = nullptr);

private:
    std::function<int64_t()> clock_;
    std::optional<int64_t> last_;
};

// The whole of a regular file on disk; false when it cannot be read. Nothing but a regular file
// (or a link to one) is opened, so a pipe, a device or a folder there is no read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

// The same for a file that must stay under a size: one larger than maxBytes is refused before a
// byte of it is read.
enum class CappedRead { Read, Unreadable, TooLarge };
CappedRead ReadWholeFileCapped(const std::filesystem::path& path, uint64_t maxBytes, std::string& out);

// The first sign that a "key=value" save text was not written whole by its game ("" for none):
// bytes that are not UTF-8 text, a line that is not key=value (blank and "#" lines pass when
// `comments`), a last line cut short. `kept`, when given, receives the lines that are sound.
std::string KeyValueDamage(const std::string& text, bool comments, std::string* kept = nullptr);

// Without leading and trailing spaces, tabs and carriage returns.
std::string Trim(const std::string& text);

}  // namespace Vorn::Util
