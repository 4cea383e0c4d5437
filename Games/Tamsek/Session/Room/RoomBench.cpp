// Kitchen snapshots against their cadence. The busiest content kitchen: of the endless shift and
// the last campaign shift of each restaurant, each with eight chefs after ten minutes of bot play
// (and the endless shift after an hour: the order history only grows), a full order board and an
// item in every free hand and counter slot, the one with the largest snapshot. Host side: Snapshot packet written (body, events,
// state hash, acknowledgements) and compressed; client side: the same datagram expanded, read
// into a Sim of the same shift and hashed. The yardstick is the host's snapshot cadence, 1/15 s
// of real time: each ratio is that cadence over the time of one side's work, on one core. Rounds
// alternate the two sides; min, median and max are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Testing/CpuClock.h"
#include "Games/Tamsek/Session/Room/KitchenSnapshot.h"
#include "Games/Tamsek/Session/Room/Packets.h"
#include "Games/Tamsek/Session/Room/RoomTestSupport.h"

using namespace Tamsek;
using Clock = Vorn::Testing::ThreadCpuClock;

namespace {

struct Stats {
    double min, median, max;
};

Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main() {
    // The candidates' sizes side by side; the largest is timed.
    std::unique_ptr<Sim> host;
    std::string busiest;
    size_t largest = 0;
    const std::pair<const char*, int> candidates[] = {{"endless", 10}, {"endless", 60}, {"q06", 10}, {"g06", 10}, {"b05", 10}};
    for (const auto& [shift, minutes] : candidates) {
        auto sim = Testing::BusyKitchen(shift, 8, 120 * 60 * minutes);
        // A full order board: admit until the profile's limit.
        for (int i = 0; i < 16; ++i) sim->AdmitCustomer(0);
        for (int i = 0; i < 12; ++i) sim->Emit(EvServed, 0, i, i);
        const std::vector<uint8_t> packet = Wire::WriteSnapshot(1, *sim, {});
        std::printf("%-8s after %2d min: %3zu customers, %6zu bytes plain, %5zu compressed\n", shift, minutes,
                    sim->customers.size(), packet.size(), Wire::Compress(packet).size());
        if (packet.size() > largest) {
            largest = packet.size();
            busiest = shift;
            host = std::move(sim);
        }
    }
    auto client = Testing::FreshKitchen(busiest, 8);
    Wire::EdgeAcks acks;
    acks.runId = host->runId;

    const double cadence = 1.0 / 15.0;
    const int rounds = 15, perRound = 200;
    std::vector<double> hostRatio, clientRatio;
    std::vector<uint8_t> plain, wire;
    uint32_t mismatches = 0;
    for (int round = 0; round < rounds + 1; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            plain = Wire::WriteSnapshot(static_cast<uint32_t>(i + 1), *host, acks);
            wire = Wire::Compress(plain);
        }
        const double hostSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / perRound;

        t0 = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            std::vector<uint8_t> packet = wire;
            if (!Wire::Expand(packet)) return 1;
            Vorn::Net::ByteReader r(packet.data() + 15, packet.size() - 15);
            if (!KitchenSnapshot::Read(r, *client)) return 2;
            client->events.clear();
            KitchenSnapshot::ReadEvents(r, *client);
            const uint32_t hash = r.ReadU32();
            mismatches += KitchenSnapshot::Hash(*client) != hash;
        }
        const double clientSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / perRound;
        if (round == 0) continue;  // warm-up
        hostRatio.push_back(cadence / hostSeconds);
        clientRatio.push_back(cadence / clientSeconds);
    }

    std::printf("timed: %s, %d chefs, %zu stations, %zu items, %zu customers, %zu walkers, %zu events\n",
                busiest.c_str(), host->chefCount, host->stations.size(), host->items.size(), host->customers.size(),
                host->walkers.size(), host->events.size());
    std::printf("snapshot packet: %zu bytes plain, %zu bytes compressed (limit 32768; receive buffer 65536)\n",
                plain.size(), wire.size());
    const Stats h = Summarise(hostRatio), c = Summarise(clientRatio);
    std::printf("host   write+hash+compress  x cadence: min %.0f  median %.0f  max %.0f\n", h.min, h.median, h.max);
    std::printf("client expand+read+hash     x cadence: min %.0f  median %.0f  max %.0f\n", c.min, c.median, c.max);
    std::printf("hash mismatches: %u\n", mismatches);
    const bool ok = h.min >= 200 && c.min >= 200 && wire.size() < 32768 && mismatches == 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 3;
}
