#include "Games/Launcher/Session/Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Launcher::Loopback {

int Listen(int backlog, uint16_t& port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, backlog) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(s);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return s;
}

bool WaitAnyReadable(const std::vector<int>& sockets, int milliseconds, std::vector<bool>& ready) {
    std::vector<pollfd> polled;
    for (int s : sockets) polled.push_back({s, POLLIN, 0});
    ready.assign(sockets.size(), false);
    int n;
    do {
        n = ::poll(polled.data(), polled.size(), milliseconds);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    for (size_t i = 0; i < polled.size(); ++i) ready[i] = (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return true;
}

int Accept(int listener) {
    int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return s < 0 ? kNoSocket : s;
}

long Receive(int socket, std::string& out, size_t room) {
    char buffer[4096];
    if (room > sizeof buffer) room = sizeof buffer;
    ssize_t n;
    do {
        n = ::recv(socket, buffer, room, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
    return static_cast<long>(n);
}

void SendAll(int socket, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = ::send(socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

void Close(int& socket) {
    if (socket >= 0) ::close(socket);
    socket = kNoSocket;
}

}  // namespace Launcher::Loopback
