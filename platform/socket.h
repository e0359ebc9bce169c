// TCP/IPv4 stream sockets and a wake-up handle that a socket wait can watch, through
// one seam (POSIX sockets here; Winsock on Windows).
//
// These are thin calls over the operating system: they report failure by their
// result and an error text, never by exceptions; the link classes above them
// decide what a failure means.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kolvane::platform {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kInvalidSocket = -1;

// Starts the system's network library for one more user (Winsock needs it; POSIX
// does not). false when the library cannot be started.
bool StartNetwork();
// Ends one user started with StartNetwork.
void StopNetwork();

// A new TCP stream socket for IPv4, or kInvalidSocket.
SocketHandle OpenTcpSocket();
void CloseSocket(SocketHandle socket);

// The first IPv4 address of host (in network byte order). On failure false and the
// resolver's error text in *error.
bool ResolveHostIPv4(const std::string& host, std::uint32_t* address, std::string* error);

// Connects socket to address:port (address in network byte order). The attempt is
// given up, with the error text "Connection cancelled", as soon as cancelled()
// answers true; it is asked about every 100 ms while the connection is pending. On
// failure false and the system's error text in *error. A connected socket is left
// non-blocking: Receive never waits on it and SendAll waits for room within its bound.
bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port,
                 const std::function<bool()>& cancelled, std::string* error);

// Makes socket's reads and sends wait (true) or not (false); false on failure.
bool SetBlocking(SocketHandle socket, bool blocking);

// Number of bytes that can be read without blocking, or -1 when the socket cannot
// tell (an error).
long BytesWaiting(SocketHandle socket);

inline constexpr long kReceiveWouldBlock = -2;

// Reads at most size bytes into buffer; the number read, 0 at the end of the
// stream, -1 on error, kReceiveWouldBlock when a non-blocking socket holds nothing.
long Receive(SocketHandle socket, char* buffer, std::size_t size);

// Sends all of data on a blocking socket (repeating partial sends); never raises a
// signal for a closed connection. The number of bytes sent, or -1 on error.
long Send(SocketHandle socket, const char* data, std::size_t size);

enum class SendResult { kSent, kTimedOut, kCancelled, kFailed };

// Sends all of data on a non-blocking socket, waiting for room in its send buffer
// for at most timeout in all; cancelled (when given) is asked about every 100 ms
// while it waits and ends the wait. *sent (when given) receives the number of bytes
// that went out, all of them only for kSent. Never raises a signal.
SendResult SendAll(SocketHandle socket, const char* data, std::size_t size, std::chrono::milliseconds timeout,
                   const std::function<bool()>& cancelled = {}, std::size_t* sent = nullptr);

// Ends the sending direction: the partner reads the end of the stream after
// everything already sent.
void ShutdownSend(SocketHandle socket);

// A handle that one thread signals to end another thread's WaitReadable early.
// Signals do not count: one Drain() clears any number of them.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  void Signal();
  void Drain();
  bool valid() const { return read_ != kInvalidSocket; }
  SocketHandle handle() const { return read_; }  // what WaitReadable watches

 private:
  SocketHandle read_ = kInvalidSocket;
  SocketHandle write_ = kInvalidSocket;
};

inline constexpr int kSocketReadable = 1;  // data, the end of the stream or an error waits
inline constexpr int kWakerSignalled = 2;

// Waits until socket has something to read (kInvalidSocket: no socket), waker is
// signalled (nullptr: no waker) or timeout has passed. Returns a combination of
// kSocketReadable and kWakerSignalled, 0 for the time-out.
int WaitReadable(SocketHandle socket, const Waker* waker, std::chrono::milliseconds timeout);

// A listening socket on 127.0.0.1 (partners in tests and benchmarks). port 0 picks
// a free port; *bound_port receives the port in use. With listen false the socket
// is bound but refuses connections until StartListening. kInvalidSocket on failure.
SocketHandle OpenLoopbackListener(std::uint16_t port, std::uint16_t* bound_port, bool listen = true);
bool StartListening(SocketHandle listener);

// Accepts one connection, waiting at most timeout; kInvalidSocket when none came.
SocketHandle Accept(SocketHandle listener, std::chrono::milliseconds timeout);

}  // namespace kolvane::platform
