#include "siemens_tcp/tcp_ip_msg.h"

#include "platform/text.h"

namespace kolvane::siemens_tcp {

namespace {

// The untruncated record "%d %d %s\n" (byte text, so it is assembled directly).
std::string FullRecord(std::int32_t code, std::int32_t sequence, const std::string& text) {
  std::string record = std::to_string(code);
  record += ' ';
  record += std::to_string(sequence);
  record += ' ';
  record += text;
  record += '\n';
  return record;
}

// Only the space separates the fields; a tab is part of the field it is in.
bool IsBlank(char c) { return c == ' '; }

std::int32_t LeadingInt(const std::string& field) { return platform::ParseLeadingInt(platform::Widen(field)); }

}  // namespace

std::string CTcpIpMsg::ToText() const {
  std::string record = FullRecord(code_, sequence_, text_);
  if (record.size() > kMaxRecordLength) record.resize(kMaxRecordLength);
  return record;
}

bool CTcpIpMsg::FitsOnWire() const {
  // The length of FullRecord without building it: two numbers, two blanks, the
  // text and the line feed.
  auto digits = [](std::int32_t n) {
    std::size_t count = n < 0 ? 2 : 1;
    for (std::int64_t v = n < 0 ? -static_cast<std::int64_t>(n) : n; v >= 10; v /= 10) ++count;
    return count;
  };
  return digits(code_) + digits(sequence_) + text_.size() + 3 <= kMaxRecordLength;
}

bool CTcpIpMsg::Parse(std::string_view line) {
  std::string fields[3];
  int current = 0;
  bool after_blank = !line.empty() && IsBlank(line.front());
  for (char c : line) {
    bool blank = IsBlank(c);
    if (!blank && after_blank && current < 2) ++current;
    if ((!blank || current == 2) && fields[current].size() < kMaxFieldLength) fields[current] += c;
    after_blank = blank;
  }
  code_ = LeadingInt(fields[0]);
  sequence_ = LeadingInt(fields[1]);
  text_ = std::move(fields[2]);
  return current >= 1;
}

}  // namespace kolvane::siemens_tcp
