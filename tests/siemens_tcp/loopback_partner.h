// A partner program for the link's tests: a listener on 127.0.0.1 (port 0) that
// accepts the client's connection, reads its lines and sends what a test tells it.
// Every wait is bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"

namespace kolvane::siemens_tcp::testing {

using namespace std::chrono_literals;

class LoopbackPartner {
 public:
  // listening false: the port is reserved but refuses connections until Listen().
  explicit LoopbackPartner(bool listening = true);
  ~LoopbackPartner();
  LoopbackPartner(const LoopbackPartner&) = delete;
  LoopbackPartner& operator=(const LoopbackPartner&) = delete;

  std::uint16_t port() const { return port_; }
  // The connection text for Connect: "127.0.0.1 <port>".
  std::u16string ConnectionText() const;

  bool Listen();
  // Accepts the next connection (closing the one before); false on time-out.
  bool Accept(std::chrono::milliseconds timeout = 5s);
  // Accepts the next connection while the one before stays open, then closes that
  // one: true when the client connected anew by itself.
  bool AcceptWhileOpen(std::chrono::milliseconds timeout = 5s);
  void CloseConnection();

  void Send(std::string_view bytes);

  // The next line without its line feed; nullopt on time-out or at the end of the
  // stream.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = 5s);
  // The next line that is neither empty nor a greeting record.
  std::optional<std::string> NextCommand(std::chrono::milliseconds timeout = 5s);
  // Reads until the client closes the connection; false on time-out. *lines gets
  // the complete lines; bytes after the last line feed are not returned.
  bool ReadToEnd(std::vector<std::string>* lines, std::chrono::milliseconds timeout = 5s);

  bool ended() const { return ended_; }

 private:
  // Reads what has arrived, waiting at most until deadline; false at time-out or end.
  bool Fill(std::chrono::steady_clock::time_point deadline);

  platform::SocketHandle listener_ = platform::kInvalidSocket;
  platform::SocketHandle connection_ = platform::kInvalidSocket;
  std::uint16_t port_ = 0;
  std::string pending_;
  bool ended_ = false;
};

// Whether line is a greeting record "1 <n> Hello from ORVANT".
bool IsGreeting(std::string_view line);

}  // namespace kolvane::siemens_tcp::testing
