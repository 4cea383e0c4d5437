#pragma once
// Test support: a test's look inside an online room, its host and client halves and the Network
// screen's choices, to stage a case and to read what a step did. Product code never includes it;
// it calls the room's own operations.
#include "Games/Tamsek/Session/OnlineRoom.h"

namespace Tamsek {

struct RoomProbe {
    static RoomHost& Host(OnlineRoom& room) { return room.host; }
    static const RoomHost& Host(const OnlineRoom& room) { return room.host; }
    static RoomClient& Client(OnlineRoom& room) { return room.client; }
    static const RoomClient& Client(const OnlineRoom& room) { return room.client; }
    static RoomOptions& Options(OnlineRoom& room) { return room.options; }
};

}  // namespace Tamsek
