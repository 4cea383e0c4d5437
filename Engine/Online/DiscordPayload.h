#pragma once
// What the Discord presence client says, apart from the framing: the lobby activity JSON, the join
// secret that carries a room code, JSON escaping and the two small field readers used on Discord's
// messages, discord.cfg, the application id test and the registration of the discord-<id> URL
// scheme (a desktop entry for the x-scheme-handler here).
//
//   JsonEscape, JsonStringField, JsonObjectField
//   IsValidApplicationId, Config, ReadConfig
//   Activity, BuildActivityJson
//   MakeJoinSecret, ParseJoinSecret
//   LaunchCommand, UrlHandlerFolder, RegisterUrlProtocol
//
// Nothing here throws for bad input: readers give empty strings, parsers false.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Vorn::Discord {

// A JSON string literal, quotes included; bytes below 32 become \u00XX, nothing else is escaped
// but the quote and the backslash.
std::string JsonEscape(std::string_view text);
// The string value of key directly inside the outermost object (empty when absent or not a string).
std::string JsonStringField(std::string_view message, std::string_view key);
// The text of key's object value, braces included, directly inside the outermost object.
std::string JsonObjectField(std::string_view message, std::string_view key);

// 17 to 20 decimal digits, the first not '0'.
bool IsValidApplicationId(std::string_view id);

struct Config {
    std::string applicationId;
    std::string largeImage;  // asset key; cleared unless 1-64 of [a-z0-9_-]
};
// application_id= and large_image= lines; a missing file leaves both empty.
Config ReadConfig(const std::filesystem::path& path);

struct Activity {
    std::string details;
    std::string state;
    int partySize = 0;
    int partyCapacity = 0;
    int64_t startTime = 0;  // Unix seconds; 0 or less: none
    std::string partyId;
    std::string joinSecret;
};
std::string BuildActivityJson(const Activity& activity, const Config& config);

// "pim:16:" + the room code's six characters; empty for 0.
std::string MakeJoinSecret(uint32_t roomCode);
// out is 0 unless the text is exactly such a secret of a non-zero code.
bool ParseJoinSecret(std::string_view text, uint32_t& out);

// The desktop entry's Exec line for the executable: the path quoted as an argument, then
// --game tamsek. Empty for a path that no Exec line can carry (empty, control characters).
std::string LaunchCommand(const std::string& executable);
std::wstring LaunchCommand(const std::wstring& executable);
// $XDG_DATA_HOME/applications, else ~/.local/share/applications; empty without either.
std::filesystem::path UrlHandlerFolder();
// Writes discord-<id>.desktop handling x-scheme-handler/discord-<id>; false at the first failure.
bool RegisterUrlProtocol(const Config& config);

}  // namespace Vorn::Discord
