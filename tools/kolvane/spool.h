// Text put aside on disk while an output is read, so that a section which the
// output's format places before other sections, or heads with a count, can be
// written whole at the end without holding it in memory: an unnamed temporary file
// that the system removes when it is closed.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

namespace kolvane::tools {

class Spool {
 public:
  Spool();
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void Write(std::string_view bytes);
  bool empty() const { return size_ == 0; }

  // Hands the spooled text to consume in pieces, from the start.
  void Replay(const std::function<void(std::string_view)>& consume);

 private:
  std::FILE* file_;
  size_t size_ = 0;
};

}  // namespace kolvane::tools
