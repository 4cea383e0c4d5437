/*
 * Turns presence data into the text Discord receives and picks single fields out of its messages,
 * without building a parse tree. The two field readers walk a message once, skip strings through
 * one shared token reader and track depth, so that only names in the outermost object match. Text
 * supplied by the caller passes through the escaper, and a join secret enters an activity only
 * after it parses as a room code. The remaining functions read the config and write the desktop
 * entry through which a link starts the game. No state is kept between calls.
 */
#include "Engine/Online/DiscordPayload.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Engine/Online/RoomCode.h"
#include "Engine/Platform/AtomicFile.h"
#include "Engine/Platform/Util.h"

namespace Vorn::Discord {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Gives s.size() when nothing but space is left, so callers compare the result with the size
// before indexing.
size_t SkipSpace(std::string_view s, size_t i) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    return i;
}

// Reads the string token whose opening quote is at i; a backslash makes the next byte literal.
// Returns the index after the closing quote, or npos when the token never ends.
size_t ReadString(std::string_view s, size_t i, std::string* token) {
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\') {
            // A backslash as the very last byte has nothing to make literal; the token counts as
            // unterminated.
            if (++i >= s.size()) return std::string_view::npos;
            if (token) token->push_back(s[i]);
        } else if (c == '"') {
            return i + 1;
        } else if (token) {
            token->push_back(c);
        }
    }
    return std::string_view::npos;
}

// The object starting at the brace at i, through its closing brace; empty when deeper than 16
// or never closed.
std::string ObjectAt(std::string_view s, size_t i) {
    const size_t start = i;
    int depth = 0;
    while (i < s.size()) {
        char c = s[i];
        // Jumping over the whole string keeps its braces out of the count: in {"s":"}{"} only the
        // outer pair changes depth.
        if (c == '"') {
            i = ReadString(s, i, nullptr);
            if (i == std::string_view::npos) return {};
            continue;
        }
        if (c == '{') {
            // The object's own brace is depth 1, so a 17th nested brace gives up. Square brackets
            // are not counted here.
            if (++depth > 16) return {};
        } else if (c == '}') {
            if (--depth == 0) return std::string(s.substr(start, i - start + 1));
        }
        ++i;
    }
    return {};
}

bool IsAssetKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

std::string JsonEscape(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // char may be signed; a UTF-8 byte such as 0xC3 would then be negative and pass the test
        // for control bytes.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32) {
            // Backslash, u, four hex digits and the terminating zero make seven.
            char esc[7];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    }
    out += '"';
    return out;
}

// Looks at depth 1 for a string that equals key and is followed by a colon. In
// {"data":{"evt":"ERROR"},"evt":"READY"} the first evt is met at depth 2 and passed over; the
// second gives READY.
std::string JsonStringField(std::string_view s, std::string_view key) {
    int depth = 0;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            std::string token;
            size_t after = ReadString(s, i, &token);
            if (after == std::string_view::npos) return {};
            i = after;
            // i already stands behind the string, so the scan resumes there. A value that happens
            // to equal the key has no colon after it and is passed over by the next test.
            if (depth != 1 || token != key) continue;
            size_t j = SkipSpace(s, i);
            if (j >= s.size() || s[j] != ':') continue;
            j = SkipSpace(s, j + 1);
            if (j >= s.size() || s[j] != '"') return {};
            std::string value;
            if (ReadString(s, j, &value) == std::string_view::npos) return {};
            return value;
        }
        // Brackets count too, which puts the strings of an array in the outer object at depth 2,
        // out of reach of the match.
        if (c == '{' || c == '[') ++depth;
        else if (c == '}' || c == ']') --depth;
        ++i;
    }
    return {};
}

std::string JsonObjectField(std::string_view s, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    int depth = 0;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            size_t after = ReadString(s, i, nullptr);
            if (after == std::string_view::npos) return {};
            // Compares raw bytes, quotes included: a name the message spells with a backslash does
            // not match its plain spelling.
            const bool match = depth == 1 && s.substr(i, after - i) == quoted;
            i = after;
            if (!match) continue;
            size_t j = SkipSpace(s, i);
            if (j >= s.size() || s[j] != ':') return {};
            j = SkipSpace(s, j + 1);
            if (j >= s.size() || s[j] != '{') return {};
            return ObjectAt(s, j);
        }
        if (c == '{' || c == '[') ++depth;
        else if (c == '}' || c == ']') --depth;
        ++i;
    }
    return {};
}

bool IsValidApplicationId(std::string_view id) {
    // The size test comes first, so id[0] is not read from an empty view.
    if (id.size() < 17 || id.size() > 20 || id[0] == '0') return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

Config ReadConfig(const std::filesystem::path& path) {
    Config config;
    std::ifstream file(path, std::ios::binary);
    if (!file) return config;
    std::string line;
    // Unknown lines are skipped and a repeated key overwrites the earlier value. The id is stored
    // as found; RegisterUrlProtocol tests it before use.
    while (std::getline(file, line)) {
        // The binary stream keeps the carriage return of a CRLF file, which would otherwise become
        // the last character of the id.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // 15 and 12 are the lengths of the two prefixes and must change with them.
        if (line.rfind("application_id=", 0) == 0) config.applicationId = line.substr(15);
        else if (line.rfind("large_image=", 0) == 0) config.largeImage = line.substr(12);
    }
    if (!IsAssetKey(config.largeImage)) config.largeImage.clear();
    return config;
}

std::string BuildActivityJson(const Activity& a, const Config& config) {
    std::string json = "{\"type\":0,\"details\":" + JsonEscape(a.details) + ",\"state\":" + JsonEscape(a.state);
    if (a.startTime > 0) json += ",\"timestamps\":{\"start\":" + std::to_string(a.startTime) + "}";
    // No players, or 3 of 2, drops the party. 8 of 8 keeps it, while the stricter test below
    // withholds the secret.
    if (a.partySize > 0 && a.partyCapacity >= a.partySize) {
        json += ",\"party\":{";
        if (!a.partyId.empty()) json += "\"id\":" + JsonEscape(a.partyId) + ",";
        json += "\"size\":[" + std::to_string(a.partySize) + "," + std::to_string(a.partyCapacity) + "]}";
    }
    // Only the verdict of ParseJoinSecret matters here; the decoded code is not used.
    uint32_t code = 0;
    // A full party offers no invitation.
    if (a.partySize > 0 && a.partySize < a.partyCapacity && !a.partyId.empty() && ParseJoinSecret(a.joinSecret, code))
        json += ",\"secrets\":{\"join\":" + JsonEscape(a.joinSecret) + "},\"instance\":true";
    if (!config.largeImage.empty())
        json += ",\"assets\":{\"large_image\":" + JsonEscape(config.largeImage) + ",\"large_text\":\"Pim & Posy\"}";
    json += "}";
    return json;
}

std::string MakeJoinSecret(uint32_t roomCode) {
    if (roomCode == 0) return {};
    return "pim:16:" + Vorn::Net::RoomCode::Encode(roomCode);
}

bool ParseJoinSecret(std::string_view text, uint32_t& out) {
    out = 0;
    // Seven prefix characters and six of code, as MakeJoinSecret writes them.
    if (text.size() != 13 || text.substr(0, 7) != "pim:16:") return false;
    const std::string_view code = text.substr(7);
    uint32_t value = 0;
    if (!Vorn::Net::RoomCode::Decode(code, value) || value == 0) return false;
    // Only the canonical spelling: no lower case, dashes or spaces.
    if (Vorn::Net::RoomCode::Encode(value) != code) return false;
    out = value;
    return true;
}

std::string LaunchCommand(const std::string& executable) {
    if (executable.empty()) return {};
    // Inside a quoted Exec argument ", `, $ and \ take a backslash and % is doubled; then the
    // value's own escaping doubles every backslash.
    std::string quoted;
    for (char c : executable) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A newline would end the Exec line and turn the rest of the path into a line of its own,
        // so such a path is refused, not escaped.
        if (u < 32 || u == 127) return {};
        if (c == '\\') quoted += "\\\\\\\\";  // four backslashes
        else if (c == '"' || c == '`' || c == '$') quoted += std::string("\\\\") + c;
        else if (c == '%') quoted += "%%";
        else quoted += c;
    }
    return "\"" + quoted + "\" --game tamsek";
}

std::wstring LaunchCommand(const std::wstring& executable) {
    return Vorn::Util::ToWide(LaunchCommand(Vorn::Util::ToNarrow(executable)));
}

// The environment is read on each call, and a variable set to nothing counts as unset.
std::filesystem::path UrlHandlerFolder() {
    const std::string dataHome = Vorn::Util::GetEnvOr("XDG_DATA_HOME", "");
    if (!dataHome.empty()) return std::filesystem::path(dataHome) / "applications";
    const std::string home = Vorn::Util::GetEnvOr("HOME", "");
    if (!home.empty()) return std::filesystem::path(home) / ".local/share/applications";
    return {};
}

bool RegisterUrlProtocol(const Config& config) {
    // Tested before anything else because the id becomes part of both the scheme and the file
    // name; digits alone cannot add a path separator or a new line to either.
    if (!IsValidApplicationId(config.applicationId)) return false;
    const std::string exe = Vorn::Util::ExePath().string();
    if (exe.empty() || exe.size() > 32767) return false;
    const std::string command = LaunchCommand(exe);
    const std::filesystem::path folder = UrlHandlerFolder();
    if (command.empty() || folder.empty()) return false;
    const std::string scheme = "discord-" + config.applicationId;
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=Pim & Posy\n"
          << "Exec=" << command << "\n"
          << "MimeType=x-scheme-handler/" << scheme << ";\n"
          << "NoDisplay=true\n"
          << "Terminal=false\n";
    // The id in the file name lets entries for different applications stand side by side.
    return Vorn::Util::WriteFileAtomic(folder / (scheme + ".desktop"), entry.str());
}

}  // namespace Vorn::Discord
