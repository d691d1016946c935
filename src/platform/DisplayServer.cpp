#include "DisplayServer.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Long enough for a forwarded display over a slow link, short enough for a script that has none.
constexpr int kConnectTimeoutMs = 2000;

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A connection that is under way is waited for, at most the timeout.
bool Connected(int fd, const sockaddr* address, socklen_t length) {
    if (::connect(fd, address, length) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, kConnectTimeoutMs) != 1)
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// A socket path; abstract (the Linux namespace without a file) when it begins with a zero byte.
bool LocalSocketAnswers(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    return socket.get() >= 0 && Connected(socket.get(), reinterpret_cast<const sockaddr*>(&address), length);
}

bool TcpPortAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool answers = false;
    for (const addrinfo* entry = found; entry && !answers; entry = entry->ai_next) {
        const Socket socket(::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        answers = socket.get() >= 0 && Connected(socket.get(), entry->ai_addr, entry->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return answers;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") is the local socket of that number.
bool X11DisplayAnswers(const char* display) {
    if (display == nullptr || *display == '\0')
        return false;
    const std::string text(display);
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = text.substr(0, colon);
    char* end = nullptr;
    const long number = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (end == text.c_str() + colon + 1 || number < 0 || number > 65535 - 6000)
        return false;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        return LocalSocketAnswers(path) || LocalSocketAnswers(std::string(1, '\0') + path);
    }
    return TcpPortAnswers(host, 6000 + static_cast<int>(number));
}

bool WaylandCompositorAnswers() {
    // A socket handed over by whoever started the program.
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket && *socket)
        return true;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    if (*name == '/')
        return LocalSocketAnswers(name);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return false;
    return LocalSocketAnswers(std::string(runtime) + "/" + name);
}

} // namespace

bool DisplayServerReachable() {
    return X11DisplayAnswers(std::getenv("DISPLAY")) || WaylandCompositorAnswers();
}
