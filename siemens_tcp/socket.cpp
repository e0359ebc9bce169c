#include "siemens_tcp/socket.h"

#include <mutex>

namespace kolvane::siemens_tcp {

namespace {

std::mutex gNetworkMutex;
int gLiveSockets = 0;  // guarded by gNetworkMutex

void AcquireNetwork() {
  std::lock_guard lock(gNetworkMutex);
  if (gLiveSockets == 0 && !platform::StartNetwork()) throw SocketError("Could not start WSA");
  ++gLiveSockets;
}

void ReleaseNetwork() {
  std::lock_guard lock(gNetworkMutex);
  if (--gLiveSockets == 0) platform::StopNetwork();
}

}  // namespace

// The handle shared by the copies of one socket; its destruction closes the handle
// and ends the socket's share of the network library.
class Socket::Handle {
 public:
  Handle() {
    AcquireNetwork();
    value = platform::OpenTcpSocket();
    if (value == platform::kInvalidSocket) {
      ReleaseNetwork();
      throw SocketError("INVALID_SOCKET");
    }
  }
  ~Handle() {
    platform::CloseSocket(value);
    ReleaseNetwork();
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  platform::SocketHandle value;
};

Socket::Socket() : handle_(std::make_shared<Handle>()) {}

Socket::~Socket() = default;

platform::SocketHandle Socket::handle() const { return handle_->value; }

int Socket::LiveCount() {
  std::lock_guard lock(gNetworkMutex);
  return gLiveSockets;
}

std::string Socket::ReceiveBytes(bool* closed, std::size_t limit) {
  constexpr std::size_t kChunk = 1024;
  std::string received;
  if (closed) *closed = false;
  while (received.size() < limit) {
    char buffer[kChunk];
    long got = platform::Receive(handle(), buffer, kChunk);
    if (got == platform::kReceiveWouldBlock) break;
    if (got < 1) {
      if (closed) *closed = true;
      break;
    }
    received.append(buffer, static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < kChunk) break;
  }
  return received;
}

platform::SendResult Socket::SendLine(const std::string& text, std::chrono::milliseconds timeout,
                                      const std::function<bool()>& cancelled) {
  std::string line;
  line.reserve(text.size() + 1);
  line += text;
  line += '\n';
  return platform::SendAll(handle(), line.data(), line.size(), timeout, cancelled);
}

void Socket::ShutdownSend() { platform::ShutdownSend(handle()); }

SocketClient::SocketClient(const std::string& host, int port, const std::function<bool()>& cancelled) {
  std::uint32_t address = 0;
  std::string error;
  if (!platform::ResolveHostIPv4(host, &address, &error)) throw SocketError(error);
  if (port < 0 || port > 65535) throw SocketError("Invalid port");
  if (!platform::ConnectIPv4(handle(), address, static_cast<std::uint16_t>(port), cancelled, &error))
    throw SocketError(error);
}

}  // namespace kolvane::siemens_tcp
