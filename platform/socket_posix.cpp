#ifndef _WIN32

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/send_within.h"
#include "platform/socket.h"

namespace kolvane::platform {

namespace {

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

#ifdef SOCK_CLOEXEC
constexpr int kStreamType = SOCK_STREAM | SOCK_CLOEXEC;
#else
constexpr int kStreamType = SOCK_STREAM;
#endif

int Fd(SocketHandle socket) { return static_cast<int>(socket); }

bool SetNonBlocking(int fd, bool on) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags) == 0;
}

// poll() that resumes after a signal, with the time left.
int PollFor(pollfd* fds, nfds_t count, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) left = std::chrono::milliseconds(0);
    int rc = poll(fds, count, static_cast<int>(left.count()));
    if (rc >= 0 || errno != EINTR) return rc;
  }
}

}  // namespace

bool StartNetwork() { return true; }
void StopNetwork() {}

SocketHandle OpenTcpSocket() {
  int fd = ::socket(AF_INET, kStreamType, 0);
  if (fd < 0) return kInvalidSocket;
#ifdef SO_NOSIGPIPE
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
  return fd;
}

void CloseSocket(SocketHandle socket) {
  if (socket != kInvalidSocket) ::close(Fd(socket));
}

bool ResolveHostIPv4(const std::string& host, std::uint32_t* address, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0 || found == nullptr) {
    if (error) *error = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
    if (found) freeaddrinfo(found);
    return false;
  }
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return true;
}

bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port,
                 const std::function<bool()>& cancelled, std::string* error) {
  int fd = Fd(socket);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  target.sin_addr.s_addr = address;
  auto fail = [&](int code) {
    if (error) *error = std::strerror(code);
    SetNonBlocking(fd, false);
    return false;
  };
  if (!SetNonBlocking(fd, true)) return fail(errno);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return fail(errno);
    for (;;) {
      if (cancelled && cancelled()) {
        if (error) *error = "Connection cancelled";
        SetNonBlocking(fd, false);
        return false;
      }
      pollfd p{fd, POLLOUT, 0};
      int rc = PollFor(&p, 1, std::chrono::milliseconds(100));
      if (rc < 0) return fail(errno);
      if (rc > 0) break;
    }
    int code = 0;
    socklen_t length = sizeof code;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length) != 0) return fail(errno);
    if (code != 0) return fail(code);
  }
  return true;
}

bool SetBlocking(SocketHandle socket, bool blocking) { return SetNonBlocking(Fd(socket), !blocking); }

long BytesWaiting(SocketHandle socket) {
  int count = 0;
  if (ioctl(Fd(socket), FIONREAD, &count) != 0) return -1;
  return count;
}

long Receive(SocketHandle socket, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t rc = ::recv(Fd(socket), buffer, size, 0);
    if (rc >= 0) return static_cast<long>(rc);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kReceiveWouldBlock;
    if (errno != EINTR) return -1;
  }
}

long Send(SocketHandle socket, const char* data, std::size_t size) {
  std::size_t sent = 0;
  while (sent < size) {
    ssize_t rc = ::send(Fd(socket), data + sent, size - sent, kSendFlags);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    sent += static_cast<std::size_t>(rc);
  }
  return static_cast<long>(sent);
}

SendResult SendAll(SocketHandle socket, const char* data, std::size_t size, std::chrono::milliseconds timeout,
                   const std::function<bool()>& cancelled, std::size_t* sent) {
  const auto trySend = [&](const char* from, std::size_t left) {
    for (;;) {
      ssize_t rc = ::send(Fd(socket), from, left, kSendFlags);
      if (rc >= 0) return SendAttempt{SendAttempt::kWent, static_cast<std::size_t>(rc)};
      if (errno == EINTR) continue;
      return SendAttempt{errno == EAGAIN || errno == EWOULDBLOCK ? SendAttempt::kFull : SendAttempt::kFailed};
    }
  };
  const auto waitForRoom = [&](std::chrono::milliseconds limit) {
    pollfd p{Fd(socket), POLLOUT, 0};
    return PollFor(&p, 1, limit) >= 0;
  };
  return SendWithin(data, size, timeout, cancelled, sent, trySend, waitForRoom);
}

void ShutdownSend(SocketHandle socket) { ::shutdown(Fd(socket), SHUT_WR); }

Waker::Waker() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  for (int fd : fds) {
    SetNonBlocking(fd, true);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  read_ = fds[0];
  write_ = fds[1];
}

Waker::~Waker() {
  if (read_ != kInvalidSocket) ::close(Fd(read_));
  if (write_ != kInvalidSocket) ::close(Fd(write_));
}

void Waker::Signal() {
  if (write_ == kInvalidSocket) return;
  char byte = 1;
  // A full pipe is already signalled enough.
  while (::write(Fd(write_), &byte, 1) < 0 && errno == EINTR) {
  }
}

void Waker::Drain() {
  if (read_ == kInvalidSocket) return;
  char buffer[64];
  for (;;) {
    ssize_t rc = ::read(Fd(read_), buffer, sizeof buffer);
    if (rc > 0) continue;
    if (rc < 0 && errno == EINTR) continue;
    return;
  }
}

int WaitReadable(SocketHandle socket, const Waker* waker, std::chrono::milliseconds timeout) {
  pollfd fds[2];
  nfds_t count = 0;
  int socket_slot = -1, waker_slot = -1;
  if (socket != kInvalidSocket) {
    socket_slot = static_cast<int>(count);
    fds[count++] = {Fd(socket), POLLIN, 0};
  }
  if (waker != nullptr && waker->valid()) {
    waker_slot = static_cast<int>(count);
    fds[count++] = {Fd(waker->handle()), POLLIN, 0};
  }
  int rc = PollFor(fds, count, timeout);
  if (rc <= 0) return 0;
  int result = 0;
  if (socket_slot >= 0 && (fds[socket_slot].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0)
    result |= kSocketReadable;
  if (waker_slot >= 0 && (fds[waker_slot].revents & POLLIN) != 0) result |= kWakerSignalled;
  return result;
}

SocketHandle OpenLoopbackListener(std::uint16_t port, std::uint16_t* bound_port, bool listen) {
  int fd = ::socket(AF_INET, kStreamType, 0);
  if (fd < 0) return kInvalidSocket;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof local;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      (listen && ::listen(fd, 16) != 0)) {
    ::close(fd);
    return kInvalidSocket;
  }
  if (bound_port) *bound_port = ntohs(local.sin_port);
  return fd;
}

bool StartListening(SocketHandle listener) { return ::listen(Fd(listener), 16) == 0; }

SocketHandle Accept(SocketHandle listener, std::chrono::milliseconds timeout) {
  pollfd p{Fd(listener), POLLIN, 0};
  if (PollFor(&p, 1, timeout) <= 0) return kInvalidSocket;
  int fd = ::accept(Fd(listener), nullptr, nullptr);
  if (fd < 0) return kInvalidSocket;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

}  // namespace kolvane::platform

#endif  // _WIN32
