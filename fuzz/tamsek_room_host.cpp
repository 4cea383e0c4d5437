// The kitchen host's door: any run of datagrams from any sources, direct or relayed, leaves the
// peers and the pending table within their bounds, gives no seat twice and seats nobody who never
// echoed the run id. Input: datagrams split on "\n--\n"; each one's first byte picks the sender
// (bit 7: through the relay; 0xff: the relay itself) and its second how far the clock moves.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Online/RelayDatagram.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

using namespace Tamsek;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

const DataSet& Data() {
    static DataSet* data = [] {
        auto* d = new DataSet(Testing::Shipped("endless"));
        d->ruleSet.reset();
        return d;
    }();
    return *data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Sim sim;
    sim.StartShift(Data(), 4, {}, 7, nullptr);
    RoomHost host;
    host.lobby = (size & 1) != 0;
    const Vorn::Net::Endpoint relay = Ipv4Endpoint(0x7F000001, 47100, false);
    host.UseRelay(relay, 0);
    std::vector<uint8_t> runId(8);
    std::memcpy(runId.data(), &sim.runId, 8);
    const bool echoed = input.find(std::string(runId.begin(), runId.end())) != std::string::npos;
    double now = 1;
    size_t at = 0;
    while (at < input.size()) {
        size_t end = input.find("\n--\n", at);
        if (end == std::string::npos) end = input.size();
        const std::string d = input.substr(at, end - at);
        at = end + 4;
        if (d.size() < 2) continue;
        const uint8_t who = uint8_t(d[0]);
        const std::vector<uint8_t> payload(d.begin() + 2, d.end());
        std::vector<Vorn::Net::Datagram> got(1);
        if (who == 0xff) {
            got[0].from = relay;
            got[0].payload = payload;
        } else if (who & 0x80) {
            got[0].from = relay;
            got[0].payload = Vorn::Net::Relay::Delivered(0x0A000000u + (who & 0x3f), 5000, payload);
        } else {
            got[0].from = Ipv4Endpoint(0x0A000000u + (who & 0x3f), uint16_t(5000 + (who >> 6)), false);
            got[0].payload = payload;
        }
        host.TickWith(sim, got, "shifts/endless.lua", 1, now);
        now += double(uint8_t(d[1])) / 64.0;
        Check(host.peers.size() <= size_t(host.maxPeers));
        Check(host.pending.Size() <= RoomHost::kMaxPending);
        Check(host.punches.size() <= RoomHost::kMaxPunches);
        for (size_t i = 0; i < host.peers.size(); ++i) {
            Check(host.peers[i].seat >= 1 && host.peers[i].seat < sim.chefCount && host.peers[i].confirmed);
            for (size_t j = i + 1; j < host.peers.size(); ++j) Check(host.peers[i].seat != host.peers[j].seat);
        }
        Check(echoed || host.peers.empty());
    }
    return 0;
}
