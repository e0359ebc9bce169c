// TCP/IPv4 sockets over Winsock 2. The wake-up handle is a pair of UDP sockets on
// the loopback interface (Winsock waits on sockets only): Signal sends one datagram
// from the writing socket to the reading one, which WaitReadable watches.
//
// Every function that makes a socket or resolves a name first makes sure that
// Winsock is started, once per process and never ended before the process ends,
// so that callers written for POSIX (where nothing needs starting) work unchanged;
// StartNetwork and StopNetwork add and end users of their own on top.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "platform/send_within.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "platform/windows_text.h"

namespace kolvane::platform {

namespace {

SOCKET Sock(SocketHandle socket) { return static_cast<SOCKET>(socket); }
SocketHandle Handle(SOCKET socket) {
  return socket == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(socket);
}

// The standard error text of a Winsock error: the wording of the C library's
// strerror (and of the resolver) for the errors that have one, so that a link's
// error text reads the same on every platform; the system's own text otherwise.
std::string ErrorText(int code) {
  static const struct {
    int code;
    const char* text;
  } kStandard[] = {
      {WSAECONNREFUSED, "Connection refused"},
      {WSAETIMEDOUT, "Connection timed out"},
      {WSAECONNRESET, "Connection reset by peer"},
      {WSAECONNABORTED, "Software caused connection abort"},
      {WSAEHOSTUNREACH, "No route to host"},
      {WSAENETUNREACH, "Network is unreachable"},
      {WSAENETDOWN, "Network is down"},
      {WSAEADDRINUSE, "Address already in use"},
      {WSAEADDRNOTAVAIL, "Cannot assign requested address"},
      {WSAEINVAL, "Invalid argument"},
      {WSAENOTSOCK, "Socket operation on non-socket"},
      {WSAEISCONN, "Transport endpoint is already connected"},
      {WSAHOST_NOT_FOUND, "Name or service not known"},
      {WSATRY_AGAIN, "Temporary failure in name resolution"},
      {WSANO_DATA, "No address associated with hostname"},
  };
  for (const auto& entry : kStandard)
    if (entry.code == code) return entry.text;
  std::string text = ToUtf8(SystemErrorText(static_cast<DWORD>(code)));
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

bool SetNonBlocking(SOCKET socket, bool on) {
  u_long mode = on ? 1 : 0;
  return ioctlsocket(socket, FIONBIO, &mode) == 0;
}

timeval ToTimeval(std::chrono::milliseconds timeout) {
  long long ms = std::max<long long>(0, timeout.count());
  timeval tv;
  tv.tv_sec = static_cast<long>(ms / 1000);
  tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return tv;
}

// Whether socket is readable within timeout; -1 on error.
int Readable(SOCKET socket, std::chrono::milliseconds timeout) {
  fd_set read;
  FD_ZERO(&read);
  FD_SET(socket, &read);
  timeval tv = ToTimeval(timeout);
  int rc = select(0, &read, nullptr, nullptr, &tv);
  return rc < 0 ? -1 : (rc > 0 ? 1 : 0);
}

SOCKET LoopbackUdp(sockaddr_in* bound) {
  SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof local;
  if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0 || !SetNonBlocking(s, true)) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  *bound = local;
  return s;
}

// Starts Winsock for the process once; false when it cannot be started.
bool EnsureWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

}  // namespace

bool StartNetwork() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void StopNetwork() { WSACleanup(); }

SocketHandle OpenTcpSocket() {
  if (!EnsureWinsock()) return kInvalidSocket;
  return Handle(WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}

void CloseSocket(SocketHandle socket) {
  if (socket != kInvalidSocket) closesocket(Sock(socket));
}

bool ResolveHostIPv4(const std::string& host, std::uint32_t* address, std::string* error) {
  if (!EnsureWinsock()) {
    if (error) *error = ErrorText(WSANOTINITIALISED);
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0 || found == nullptr) {
    if (error) *error = ErrorText(rc != 0 ? rc : WSAHOST_NOT_FOUND);
    if (found) freeaddrinfo(found);
    return false;
  }
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return true;
}

bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port,
                 const std::function<bool()>& cancelled, std::string* error) {
  SOCKET s = Sock(socket);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  target.sin_addr.s_addr = address;
  auto fail = [&](int code) {
    if (error) *error = ErrorText(code);
    SetNonBlocking(s, false);
    return false;
  };
  if (!SetNonBlocking(s, true)) return fail(WSAGetLastError());
  if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    int code = WSAGetLastError();
    if (code != WSAEWOULDBLOCK) return fail(code);
    for (;;) {
      if (cancelled && cancelled()) {
        if (error) *error = "Connection cancelled";
        SetNonBlocking(s, false);
        return false;
      }
      // A connection that succeeds makes the socket writable; one that fails is
      // reported among the exceptions.
      fd_set write, except;
      FD_ZERO(&write);
      FD_ZERO(&except);
      FD_SET(s, &write);
      FD_SET(s, &except);
      timeval tv = ToTimeval(std::chrono::milliseconds(100));
      int rc = select(0, nullptr, &write, &except, &tv);
      if (rc < 0) return fail(WSAGetLastError());
      if (rc > 0) break;
    }
    int result = 0;
    int length = sizeof result;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&result), &length) != 0)
      return fail(WSAGetLastError());
    if (result != 0) return fail(result);
  }
  return true;
}

bool SetBlocking(SocketHandle socket, bool blocking) { return SetNonBlocking(Sock(socket), !blocking); }

long BytesWaiting(SocketHandle socket) {
  u_long count = 0;
  if (ioctlsocket(Sock(socket), FIONREAD, &count) != 0) return -1;
  return static_cast<long>(count);
}

long Receive(SocketHandle socket, char* buffer, std::size_t size) {
  int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
  int rc = recv(Sock(socket), buffer, chunk, 0);
  if (rc != SOCKET_ERROR) return rc;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kReceiveWouldBlock : -1;
}

long Send(SocketHandle socket, const char* data, std::size_t size) {
  std::size_t sent = 0;
  while (sent < size) {
    int chunk = static_cast<int>(std::min<std::size_t>(size - sent, 1u << 30));
    int rc = send(Sock(socket), data + sent, chunk, 0);
    if (rc == SOCKET_ERROR) return -1;
    sent += static_cast<std::size_t>(rc);
  }
  return static_cast<long>(sent);
}

SendResult SendAll(SocketHandle socket, const char* data, std::size_t size, std::chrono::milliseconds timeout,
                   const std::function<bool()>& cancelled, std::size_t* sent) {
  SOCKET s = Sock(socket);
  const auto trySend = [&](const char* from, std::size_t left) {
    int chunk = static_cast<int>(std::min<std::size_t>(left, 1u << 30));
    int rc = send(s, from, chunk, 0);
    if (rc != SOCKET_ERROR) return SendAttempt{SendAttempt::kWent, static_cast<std::size_t>(rc)};
    return SendAttempt{WSAGetLastError() == WSAEWOULDBLOCK ? SendAttempt::kFull : SendAttempt::kFailed};
  };
  const auto waitForRoom = [&](std::chrono::milliseconds limit) {
    fd_set write;
    FD_ZERO(&write);
    FD_SET(s, &write);
    timeval tv = ToTimeval(limit);
    return select(0, nullptr, &write, nullptr, &tv) >= 0;
  };
  return SendWithin(data, size, timeout, cancelled, sent, trySend, waitForRoom);
}

void ShutdownSend(SocketHandle socket) { shutdown(Sock(socket), SD_SEND); }

Waker::Waker() {
  if (!EnsureWinsock()) return;
  sockaddr_in readAddress{}, writeAddress{};
  SOCKET reader = LoopbackUdp(&readAddress);
  if (reader == INVALID_SOCKET) return;
  SOCKET writer = LoopbackUdp(&writeAddress);
  if (writer == INVALID_SOCKET ||
      connect(writer, reinterpret_cast<const sockaddr*>(&readAddress), sizeof readAddress) != 0 ||
      connect(reader, reinterpret_cast<const sockaddr*>(&writeAddress), sizeof writeAddress) != 0) {
    if (writer != INVALID_SOCKET) closesocket(writer);
    closesocket(reader);
    return;
  }
  read_ = Handle(reader);
  write_ = Handle(writer);
}

Waker::~Waker() {
  if (read_ != kInvalidSocket) closesocket(Sock(read_));
  if (write_ != kInvalidSocket) closesocket(Sock(write_));
}

void Waker::Signal() {
  if (write_ == kInvalidSocket) return;
  char byte = 1;
  // A full buffer is already signalled enough.
  send(Sock(write_), &byte, 1, 0);
}

void Waker::Drain() {
  if (read_ == kInvalidSocket) return;
  char buffer[64];
  while (recv(Sock(read_), buffer, sizeof buffer, 0) > 0) {
  }
}

int WaitReadable(SocketHandle socket, const Waker* waker, std::chrono::milliseconds timeout) {
  fd_set read;
  FD_ZERO(&read);
  bool watchSocket = socket != kInvalidSocket;
  bool watchWaker = waker != nullptr && waker->valid();
  if (watchSocket) FD_SET(Sock(socket), &read);
  if (watchWaker) FD_SET(Sock(waker->handle()), &read);
  if (!watchSocket && !watchWaker) {
    // select() needs at least one socket; with none this is a plain wait.
    if (timeout.count() > 0) ::Sleep(static_cast<DWORD>(timeout.count()));
    return 0;
  }
  timeval tv = ToTimeval(timeout);
  int rc = select(0, &read, nullptr, nullptr, &tv);
  if (rc <= 0) return 0;
  int result = 0;
  if (watchSocket && FD_ISSET(Sock(socket), &read)) result |= kSocketReadable;
  if (watchWaker && FD_ISSET(Sock(waker->handle()), &read)) result |= kWakerSignalled;
  return result;
}

SocketHandle OpenLoopbackListener(std::uint16_t port, std::uint16_t* bound_port, bool listen) {
  if (!EnsureWinsock()) return kInvalidSocket;
  SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return kInvalidSocket;
  // No other socket may take over the port while this one holds it.
  BOOL one = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof local;
  if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0 || (listen && ::listen(s, 16) != 0)) {
    closesocket(s);
    return kInvalidSocket;
  }
  if (bound_port) *bound_port = ntohs(local.sin_port);
  return Handle(s);
}

bool StartListening(SocketHandle listener) { return listen(Sock(listener), 16) == 0; }

SocketHandle Accept(SocketHandle listener, std::chrono::milliseconds timeout) {
  if (Readable(Sock(listener), timeout) <= 0) return kInvalidSocket;
  return Handle(accept(Sock(listener), nullptr, nullptr));
}

}  // namespace kolvane::platform
#endif
