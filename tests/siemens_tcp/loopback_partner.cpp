#include "tests/siemens_tcp/loopback_partner.h"

#include <stdexcept>

#include "platform/text.h"

namespace kolvane::siemens_tcp::testing {

using Clock = std::chrono::steady_clock;

LoopbackPartner::LoopbackPartner(bool listening) {
  listener_ = platform::OpenLoopbackListener(0, &port_, listening);
  if (listener_ == platform::kInvalidSocket) throw std::runtime_error("no loopback listener");
}

LoopbackPartner::~LoopbackPartner() {
  CloseConnection();
  platform::CloseSocket(listener_);
}

std::u16string LoopbackPartner::ConnectionText() const {
  return platform::Widen("127.0.0.1 " + std::to_string(port_));
}

bool LoopbackPartner::Listen() { return platform::StartListening(listener_); }

bool LoopbackPartner::Accept(std::chrono::milliseconds timeout) {
  CloseConnection();
  connection_ = platform::Accept(listener_, timeout);
  return connection_ != platform::kInvalidSocket;
}

bool LoopbackPartner::AcceptWhileOpen(std::chrono::milliseconds timeout) {
  platform::SocketHandle next = platform::Accept(listener_, timeout);
  if (next == platform::kInvalidSocket) return false;
  CloseConnection();
  connection_ = next;
  return true;
}

void LoopbackPartner::CloseConnection() {
  platform::CloseSocket(connection_);
  connection_ = platform::kInvalidSocket;
  pending_.clear();
  ended_ = false;
}

void LoopbackPartner::Send(std::string_view bytes) {
  if (connection_ != platform::kInvalidSocket) platform::Send(connection_, bytes.data(), bytes.size());
}

bool LoopbackPartner::Fill(Clock::time_point deadline) {
  if (connection_ == platform::kInvalidSocket || ended_) return false;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return false;
  if ((platform::WaitReadable(connection_, nullptr, left) & platform::kSocketReadable) == 0) return false;
  char buffer[4096];
  long got = platform::Receive(connection_, buffer, sizeof buffer);
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

std::optional<std::string> LoopbackPartner::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::size_t feed = pending_.find('\n');
    if (feed != std::string::npos) {
      std::string line = pending_.substr(0, feed);
      pending_.erase(0, feed + 1);
      return line;
    }
    if (!Fill(deadline)) return std::nullopt;
  }
}

std::optional<std::string> LoopbackPartner::NextCommand(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    std::optional<std::string> line = ReadLine(left.count() > 0 ? left : 0ms);
    if (!line || (!line->empty() && !IsGreeting(*line))) return line;
  }
}

bool LoopbackPartner::ReadToEnd(std::vector<std::string>* lines, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!ended_) {
    if (!Fill(deadline) && !ended_) return false;
  }
  std::size_t feed;
  while ((feed = pending_.find('\n')) != std::string::npos) {
    lines->push_back(pending_.substr(0, feed));
    pending_.erase(0, feed + 1);
  }
  return true;
}

bool IsGreeting(std::string_view line) {
  return line.starts_with("1 ") && line.ends_with(" Hello from ORVANT");
}

}  // namespace kolvane::siemens_tcp::testing
