#include "Games/Tamsek/Session/OnlineRoom.h"

#include <new>

namespace Tamsek {

uint32_t OnlineRoom::CurrentRoomCode() const {
    if (!relayRoom) return 0;
    if (online == 1) return host.relay.roomId;
    if (online == 2 && client.joined) return client.roomCode;
    return 0;
}

void OnlineRoom::Leave(Sim* sim) {
    if (online == 1 && sim) host.Close(*sim);
    if (online == 2) client.Leave();
    online = 0;
    // Each end starts afresh, made again in place.
    host.~RoomHost();
    new (&host) RoomHost();
    client.~RoomClient();
    new (&client) RoomClient();
    statusText.clear();
    remoteHistory.clear();
    renderTick = -1;
}

}  // namespace Tamsek
