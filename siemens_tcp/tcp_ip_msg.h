// The message record of the Siemens link: a code, a sequence number and a text,
// written on the wire as one line "<code> <sequence> <text>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolvane::siemens_tcp {

class CTcpIpMsg {
 public:
  // A record on the wire, line feed included, is at most this long.
  static constexpr std::size_t kMaxRecordLength = 510;
  // Each field that Parse fills keeps at most this many characters.
  static constexpr std::size_t kMaxFieldLength = 511;

  CTcpIpMsg() = default;
  CTcpIpMsg(std::int32_t code, std::int32_t sequence, std::string text)
      : code_(code), sequence_(sequence), text_(std::move(text)) {}
  CTcpIpMsg(const CTcpIpMsg&) = default;
  CTcpIpMsg& operator=(const CTcpIpMsg&) = default;
  virtual ~CTcpIpMsg() = default;

  std::int32_t GetCode() const { return code_; }
  void SetCode(std::int32_t code) { code_ = code; }
  std::int32_t GetSequence() const { return sequence_; }
  void SetSequence(std::int32_t sequence) { sequence_ = sequence; }
  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  // "%d %d %s\n" with code, sequence and text, cut to kMaxRecordLength characters
  // (a cut record loses its line feed).
  std::string ToText() const;

  // Whether ToText() holds the whole record, nothing cut.
  bool FitsOnWire() const;

  // Fills the three fields from one received line (without its line feed): blank
  // separated code and sequence, then the text with its blanks, each field cut to
  // kMaxFieldLength. Code and sequence are read as C's atoi reads them. A line that
  // starts with a blank puts its first number into the sequence. True when the
  // sequence field was reached; otherwise the fields stay as far as they were filled.
  bool Parse(std::string_view line);

  bool operator==(const CTcpIpMsg& other) const {
    return code_ == other.code_ && sequence_ == other.sequence_ && text_ == other.text_;
  }

 private:
  std::int32_t code_ = 0;
  std::int32_t sequence_ = 0;
  std::string text_;
};

}  // namespace kolvane::siemens_tcp
