// The little-endian byte codec and room codes: a packet read field by field as the input's
// first bytes direct, and the rest taken as a typed room code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/Online/ByteCodec.h"
#include "Engine/Online/RoomCode.h"

using namespace Vorn::Net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t plan = data[0] % 16;
    ByteReader reader(data + 1, size - 1);
    for (size_t i = 0; i < 64; ++i) {
        switch ((plan + i * 7) % 4) {
            case 0: reader.ReadU8(); break;
            case 1: reader.ReadU16(); break;
            case 2: reader.ReadU32(); break;
            default: reader.ReadString(); break;
        }
        if (!reader.Ok() && (reader.ReadU32() != 0 || !reader.ReadString().empty())) __builtin_trap();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t room = 0;
    if (RoomCode::Decode(text, room)) {
        uint32_t again = 0;
        if (!RoomCode::Decode(RoomCode::Encode(room), again) || again != room) __builtin_trap();
    }
    return 0;
}
