// Beacons of the fog chapters: where one may be placed and placing it.
#include <cmath>

#include "Games/Nivo/Data/Loader.h"
#include "Games/Nivo/Simulation/Sim.h"

namespace Nivo {

// Only beacons with ids from 1000 up count here, the range PlaceBeacon hands out, so a beacon with
// a lower id does not use up the limit.
int32_t Sim::BeaconCount() const {
    int32_t n = 0;
    for (const Building& b : buildings) n += b.kind == BuildKind::beacon && b.id >= 1000;
    return n;
}

// An empty string means a beacon may go down. Otherwise the first failing check decides the text,
// so a player short of both stack and distance hears about the stack.
std::string Sim::BeaconState() const {
    const Tuning& t = LiveTuning();
    if (!params.fog || player.respawn > 0) return "off";
    if (BeaconCount() >= t.fog_beacon_max) return t.fog_blocked[0];
    if (player.stack < t.fog_beacon_cost) return t.fog_blocked[1];
    if (std::hypot(player.x, player.y) < t.fog_beacon_min_r) return t.fog_blocked[2];
    for (const Building& b : buildings)
        if (b.kind == BuildKind::beacon && std::hypot(b.x - player.x, b.y - player.y) < t.fog_beacon_gap)
            return t.fog_blocked[3];
    for (const Outline& o : outlines)
        if (std::fabs(o.x - player.x) < o.w / 2 + 30 && std::fabs(o.y - player.y) < o.h / 2 + 30) return t.fog_blocked[4];
    return "";
}

bool Sim::PlaceBeacon() {
    if (!BeaconState().empty()) return false;
    const Tuning& t = LiveTuning();
    // BeaconState has just checked that the stack covers the cost, so this cannot go below zero.
    player.stack -= t.fog_beacon_cost;
    Building b;
    // Counted before the push: with two beacons standing, the third gets id 1002.
    b.id = 1000 + BeaconCount();
    b.kind = BuildKind::beacon;
    b.x = player.x;
    b.y = player.y - 6;
    b.level = 1;
    b.fuel = b.cap = t.fires_beacon.cap;
    buildings.push_back(b);
    // Moves the player only after the beacon took its position, leaving them 36 below it.
    player.y += 30;
    SimEvent e;
    e.kind = Ev::placed;
    e.x = b.x;
    e.y = b.y;
    e.n = BeaconCount();
    e.id = b.id;
    e.n2 = b.kind;
    events.push_back(e);
    return true;
}

}  // namespace Nivo
