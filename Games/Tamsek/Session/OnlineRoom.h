#pragma once
// The session's side of an online room: whether it hosts or joined one, the room's host and
// client, the addresses and room options of the Network screen, the send timers and a client's
// copy of the host's stream (prediction, the snapshot history remote chefs are drawn from, the
// last input frame sent). The session owns one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Games/Tamsek/Session/Room/RoomClient.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Simulation/Sim.h"

namespace Tamsek {

struct OnlineRoom {
    int32_t online = 0;  // 0 none, 1 host, 2 client
    RoomHost host;
    RoomClient client;
    int32_t clientSeat = 0;
    std::string relayAddress;
    int32_t directPort = 47000;
    int32_t roomSize = 4;
    std::string joinAddress = "127.0.0.1:47000";
    bool onlineCheck = false;
    bool relayRoom = true;  // rooms go through Vornet unless a direct address is chosen
    std::string shownAddress;
    std::string statusText;
    float rosterTimer = 0, profileTimer = 0, inputTimer = 0;
    float predictAccumulator = 0;
    double renderTick = -1;
    float sinceSnapshot = 0;
    struct RemoteEntry {
        double tick = 0;
        std::array<Point, kSeats> chefs{};
        std::vector<float> walkers;
        uint8_t kidState = 0;
        Point kid, ball;
        float ballHeight = 0;
    };
    std::vector<RemoteEntry> remoteHistory;
    int32_t lastResyncs = 0;
    InputFrame heldFrame;
    bool hostAutoStart = false;

    // The relay room's code while hosting or joined through the relay, else 0.
    uint32_t CurrentRoomCode() const;
    // Closes the room this end hosts (telling the guests, with the kitchen given) or leaves the
    // one it joined, and forgets the room: its host and client start afresh.
    void Leave(Sim* sim);
};

}  // namespace Tamsek
