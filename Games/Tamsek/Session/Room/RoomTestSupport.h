#pragma once
// Shared by the room tests and benchmark: a busy kitchen of the shipped content.
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Online/Transport.h"
#include "Games/Tamsek/Simulation/SimTestSupport.h"

namespace Tamsek::Testing {

// The descriptor of the UDP socket bound to the transport's port (found among the process's
// descriptors, so that a test can wait on it without the transport giving it out); -1 if none.
inline int SocketOf(const Vorn::Net::Transport& t) {
    const uint16_t port = t.LocalPort();
    if (port == 0) return -1;
    int found = -1;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(dir)) {
            const int fd = std::atoi(e->d_name);
            if (e->d_name[0] < '0' || e->d_name[0] > '9' || fd == dirfd(dir)) continue;
            int type = 0;
            socklen_t typeLen = sizeof type;
            sockaddr_storage a{};
            socklen_t len = sizeof a;
            if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLen) != 0 || type != SOCK_DGRAM) continue;
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) continue;
            uint16_t bound = 0;
            if (a.ss_family == AF_INET) bound = ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
            else if (a.ss_family == AF_INET6) bound = ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
            if (bound == port) {
                found = fd;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

// Waits until a datagram waits on one of the transports' sockets, at most `limit` (a loaded
// machine may hand loopback delivery to a kernel thread that runs later); false if none came.
inline bool Arrived(const std::vector<const Vorn::Net::Transport*>& transports,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::vector<pollfd> fds;
    for (const Vorn::Net::Transport* t : transports) fds.push_back({SocketOf(*t), POLLIN, 0});
    return poll(fds.data(), fds.size(), static_cast<int>(limit.count())) > 0;
}
inline bool Arrived(const Vorn::Net::Transport& t, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return Arrived({&t}, limit);
}

// A fresh Sim of the shipped shift, as a joining client loads it before the first snapshot.
inline std::unique_ptr<Sim> FreshKitchen(const std::string& shift, int crew, uint64_t seed = 99) {
    auto sim = MakeSim();
    sim->StartShift(Shipped(shift), crew, {}, seed, nullptr);
    return sim;
}

// The shift played by the bot in service for a while, then every free hand and counter slot
// filled, so the snapshot carries as much as a kitchen holds.
inline std::unique_ptr<Sim> BusyKitchen(const std::string& shift = "endless", int crew = 8, int ticks = 120 * 90,
                                        bool fill = true) {
    const DataSet& data = Shipped(shift);
    auto sim = MakeSim();
    sim->StartShift(data, crew, {}, 20261231, nullptr);
    for (int i = 0; i < crew; ++i) {
        sim->chefs[i].name = "Chef " + std::to_string(i);
        sim->chefs[i].look = {static_cast<uint8_t>(i % 6), static_cast<uint8_t>(i), 3, static_cast<uint8_t>(i % 4)};
        sim->chefs[i].build = i % 2;
    }
    sim->hearts = 1 << 20;
    sim->phase = 1;
    sim->serviceStartTick = sim->tick;
    sim->phaseDeadline = sim->tick + ticks + 1000;
    for (WaveRunner& w : sim->waveRunners) w.nextTick = sim->tick + 1;
    KitchenBot bot(*sim);
    std::array<InputFrame, kSeats> frames{};
    for (int i = 0; i < ticks; ++i) {
        bot.Frames(*sim, frames);
        sim->Tick(frames);
        sim->events.clear();
    }
    if (fill && !data.containers.empty()) {
        for (int i = 0; i < crew; ++i)
            for (int h = 0; h < 2; ++h)
                if (sim->chefs[i].hands[0] < 0 || (h == 1 && sim->chefs[i].hands[1] < 0 && sim->chefs[i].twoHands)) {
                    if (sim->chefs[i].hands[0] >= 0) sim->chefs[i].SwapHands();
                    Dish& d = sim->CreateDish(0, h);
                    d.AddCount(0, 2);
                    sim->MoveDish(d.id, {ItemPlace::Chef, static_cast<int16_t>(i), -1});
                }
        for (Station& s : sim->stations)
            for (size_t j = 0; j < s.slots.size(); ++j)
                if (s.slots[j] < 0 && (s.kind == 8 || s.kind == 5)) {
                    Dish& d = sim->CreateDish(0, 0);
                    sim->MoveDish(d.id, {ItemPlace::Slot, static_cast<int16_t>(s.id), static_cast<int16_t>(j)});
                }
    }
    return sim;
}

}  // namespace Tamsek::Testing
