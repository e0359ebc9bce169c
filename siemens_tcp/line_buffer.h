// Cuts the byte stream of the link into lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kolvane::siemens_tcp {

class LineBuffer {
 public:
  // Longest line kept; the bytes of a line beyond it are dropped up to its line
  // feed. A record's fields are cut at 511 characters anyway, so this bounds the
  // memory a partner can make the link hold without changing any sane record.
  static constexpr std::size_t kMaxLineLength = 4096;

  // Appends chunk and calls on_line with each line it completes (the bytes before a
  // line feed, without it), in order. Bytes after the last line feed wait for the
  // next chunk.
  void Feed(std::string_view chunk, const std::function<void(std::string_view)>& on_line);

  // Bytes held of the unfinished line.
  std::size_t pending() const { return partial_.size(); }
  void Clear() { partial_.clear(); }

 private:
  void Append(std::string_view bytes);

  std::string partial_;
};

}  // namespace kolvane::siemens_tcp
