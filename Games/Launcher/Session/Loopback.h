#pragma once
// The sign-in's loopback listener on BSD sockets: one TCP socket on 127.0.0.1, select for the
// waits, descriptors closed on exec so started games never inherit them, and sends that cannot
// raise SIGPIPE when a browser hangs up early.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Launcher::Loopback {

constexpr int kNoSocket = -1;

// A listening socket on 127.0.0.1 with a port of the system's choice; kNoSocket on failure.
int Listen(int backlog, uint16_t& port);
// Waits up to the time for any of the sockets to become readable (or hung up); ready[i] tells
// which. False on time-out or error.
bool WaitAnyReadable(const std::vector<int>& sockets, int milliseconds, std::vector<bool>& ready);
// A connection from the listening socket, or kNoSocket.
int Accept(int listener);
// Up to `room` bytes appended to `out`; the count read, 0 at the end, negative on error.
long Receive(int socket, std::string& out, size_t room);
// Sends everything, stopping when a send gives 0 or an error.
void SendAll(int socket, const std::string& bytes);
void Close(int& socket);

}  // namespace Launcher::Loopback
