// The TCP connection under the Siemens link: a socket whose copies share one
// handle, and the client socket that is connected once constructed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/socket.h"

namespace kolvane::siemens_tcp {

// A failure of the network library, of socket creation, of name resolution or of
// the connection; what() is the text kept as the last connection error.
class SocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A TCP stream socket (IPv4). Copies share the handle, which is closed with the last
// copy. The network library is started with the first live socket of the process
// and stopped with the last. Used by one thread at a time.
class Socket {
 public:
  // Throws SocketError "Could not start WSA" or "INVALID_SOCKET".
  Socket();
  Socket(const Socket&) = default;
  Socket& operator=(const Socket&) = default;
  virtual ~Socket();

  // The bytes that have arrived and can be read without waiting, read 1024 at a
  // time, at most about limit of them (a partner that floods cannot hold the
  // reader); possibly empty. Never waits: the connected socket is non-blocking, and
  // a short read means nothing more waits. A read error or a closed connection
  // counts as the absence of data; *closed (when given) tells which of them it was.
  std::string ReceiveBytes(bool* closed = nullptr, std::size_t limit = SIZE_MAX);

  // Sends text followed by one line feed, waiting for room at most timeout;
  // cancelled is asked every 100 ms meanwhile (see platform::SendAll).
  platform::SendResult SendLine(const std::string& text, std::chrono::milliseconds timeout,
                                const std::function<bool()>& cancelled = {});

  // Ends the sending direction after what was sent (see platform::ShutdownSend).
  void ShutdownSend();

  platform::SocketHandle handle() const;

  // Number of live Socket objects in the process (copies not counted).
  static int LiveCount();

 private:
  class Handle;
  std::shared_ptr<Handle> handle_;
};

// A socket connected to host:port when its construction completes.
class SocketClient : public Socket {
 public:
  // Resolves host by name and connects to its first IPv4 address. Throws
  // SocketError with the resolver's or the system's error text; "Invalid port" for
  // a port outside 0 to 65535. cancelled, asked while the connection is pending,
  // gives the attempt up ("Connection cancelled").
  SocketClient(const std::string& host, int port, const std::function<bool()>& cancelled = {});
};

}  // namespace kolvane::siemens_tcp
