// The Discord local interface: frames split off a byte stream, then the JSON fields and join
// secrets the client reads from each payload.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Online/DiscordPayload.h"
#include "Engine/Online/DiscordPipe.h"

using namespace Vorn::Discord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string buffer(reinterpret_cast<const char*>(data), size);
    for (int frames = 0; frames < 64; ++frames) {
        uint32_t opcode = 0;
        std::string payload;
        if (DecodeFrame(buffer, opcode, payload) != kFrame) break;
        for (const char* key : {"cmd", "evt", "nonce", "secret", "code", "message"}) JsonStringField(payload, key);
        const std::string inner = JsonObjectField(payload, "data");
        const std::string secret = JsonStringField(inner, "secret");
        uint32_t room = 0;
        if (ParseJoinSecret(secret, room) && MakeJoinSecret(room).empty()) __builtin_trap();
        JsonEscape(payload);
        IsValidApplicationId(payload);
    }
    return 0;
}
