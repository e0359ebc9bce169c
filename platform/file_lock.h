// An exclusive advisory lock on a lock file, shared by the processes that change one
// set of files: flock on POSIX, LockFileEx on Windows. The lock belongs to the open
// file, so two FileLock objects of one process exclude each other as two processes
// do. It binds only programs that take it; the lock file itself is never removed
// (removing it would let two holders lock two different files).
#pragma once

#include <chrono>
#include <string>

namespace kolvane::platform {

class FileLock {
 public:
  enum class Result {
    kLocked,  // held now
    kBusy,    // another holder kept it for the whole wait
    kFailed,  // the lock file cannot be opened or created
  };

  FileLock() = default;
  ~FileLock() { Unlock(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens path (creating it when it is missing) and takes the lock, trying again
  // until wait has passed. Taking a lock this object already holds is an error
  // (kFailed).
  Result Lock(const std::string& path, std::chrono::milliseconds wait);
  // Drops the lock and closes the file; nothing when not locked.
  void Unlock();
  bool locked() const;

 private:
  // The system's part (file_lock_posix.cpp, file_lock_win32.cpp): opening the lock
  // file, one attempt that does not wait (kBusy when another holder has the lock),
  // and closing, which also drops the lock.
  bool Open(const std::string& path);
  Result TryLock();
  void Close();

#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool locked_ = false;
};

}  // namespace kolvane::platform
