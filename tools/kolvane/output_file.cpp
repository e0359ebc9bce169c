#include "tools/kolvane/output_file.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/file_io.h"
#include "platform/file_path.h"
#include "tools/kolvane/report.h"
#include "tools/kolvane/spool.h"

namespace kolvane::tools {

namespace {

// A directory that is not there is a mistyped path, not one to make.
void RequireDirectory(const std::string& path, const char* what) {
  const std::filesystem::path directory = platform::FsPath(path).parent_path();
  std::error_code error;
  if (!directory.empty() && !std::filesystem::is_directory(directory, error))
    throw Failure(kExitFile, std::string("cannot write the ") + what + " to " + path + ": the directory " +
                                 platform::NarrowPath(directory) + " does not exist");
}

bool ToStandardOutput(const std::string& path) { return path.empty() || path == "-"; }

}  // namespace

void WriteOutput(const std::string& path, std::string_view contents, const char* what) {
  if (ToStandardOutput(path)) {
    if (std::fwrite(contents.data(), 1, contents.size(), stdout) != contents.size() || std::fflush(stdout) != 0)
      throw Failure(kExitFile, std::string("cannot write the ") + what + " to standard output");
    return;
  }
  RequireDirectory(path, what);
  if (!platform::WriteFileAtomically(path, contents, platform::MissingDirectories::kFail))
    throw Failure(kExitFile, std::string("cannot write the ") + what + " to " + path);
}

OutputFile::OutputFile(const std::string& path, const char* what, Partial partial) : path_(path), what_(what) {
  if (ToStandardOutput(path)) {
    file_ = stdout;
    if (partial == Partial::kNever) held_ = std::make_unique<Spool>();
    return;
  }
  RequireDirectory(path, what);
  std::random_device random;
  temp_ = path + ".tmp" + std::to_string(random() & 0xFFFFFF);
#ifdef _WIN32
  file_ = _wfopen(platform::FsPath(temp_).c_str(), L"wb");
#else
  file_ = std::fopen(temp_.c_str(), "wb");
#endif
  if (file_ == nullptr) throw Failure(kExitFile, std::string("cannot write the ") + what + " to " + path);
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

OutputFile::~OutputFile() {
  if (temp_.empty() || committed_) return;
  if (file_ != nullptr) std::fclose(file_);
  std::error_code error;
  std::filesystem::remove(platform::FsPath(temp_), error);
}

void OutputFile::Fail() const {
  throw Failure(kExitFile, std::string("cannot write the ") + what_ + " to " +
                               (temp_.empty() ? std::string("standard output") : path_));
}

void OutputFile::Write(std::string_view bytes) {
  if (held_) {
    held_->Write(bytes);
    return;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail();
}

void OutputFile::Commit() {
  if (temp_.empty()) {
    if (held_) {
      std::unique_ptr<Spool> held = std::move(held_);
      held->Replay([&](std::string_view bytes) { Write(bytes); });
    }
    if (std::fflush(stdout) != 0) Fail();
    committed_ = true;
    return;
  }
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed || !platform::SyncFile(temp_)) Fail();
  std::error_code error;
  std::filesystem::rename(platform::FsPath(temp_), platform::FsPath(path_), error);
  if (error) Fail();
  committed_ = true;
}

}  // namespace kolvane::tools
