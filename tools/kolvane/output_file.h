// Where a command's output goes: standard output, or a file written under a
// temporary name in the same directory and renamed into place when it is whole, in
// a directory that must exist. A file is never left half written under its name.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace kolvane::tools {

class Spool;

// Writes contents to path, or to standard output when path is empty or "-"; what
// names the contents in messages. Throws Failure(kExitFile) when the directory is
// missing or the write fails; nothing is left at path then.
void WriteOutput(const std::string& path, std::string_view contents, const char* what);

// An output written piece by piece, for outputs too large to hold: standard output
// when path is empty or "-", else a temporary file beside path that Commit renames
// into place. Writes are buffered; a failing write throws Failure(kExitFile). An
// output destroyed without Commit removes its temporary file.
class OutputFile {
 public:
  // Whether standard output may show the first part of an output that then fails
  // (a view of records as they arrive), or only a whole one (a program): then the
  // output is put aside on disk until Commit.
  enum class Partial { kShown, kNever };

  OutputFile(const std::string& path, const char* what, Partial partial = Partial::kShown);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  // Flushes the output and, for a file, puts it in place under its name.
  void Commit();
  bool toStandardOutput() const { return temp_.empty(); }

 private:
  [[noreturn]] void Fail() const;

  std::string path_, temp_;
  const char* what_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<Spool> held_;  // standard output's text until Commit, with Partial::kNever
  bool committed_ = false;
};

}  // namespace kolvane::tools
