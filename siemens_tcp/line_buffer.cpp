#include "siemens_tcp/line_buffer.h"

#include <algorithm>

namespace kolvane::siemens_tcp {

void LineBuffer::Append(std::string_view bytes) {
  std::size_t room = kMaxLineLength - std::min(kMaxLineLength, partial_.size());
  partial_.append(bytes.substr(0, std::min(room, bytes.size())));
}

void LineBuffer::Feed(std::string_view chunk, const std::function<void(std::string_view)>& on_line) {
  for (;;) {
    std::size_t feed = chunk.find('\n');
    if (feed == std::string_view::npos) {
      Append(chunk);
      return;
    }
    Append(chunk.substr(0, feed));
    std::string line;
    line.swap(partial_);
    on_line(line);
    chunk.remove_prefix(feed + 1);
  }
}

}  // namespace kolvane::siemens_tcp
