// The settings database: an ordered list of named settings (numbers and texts) kept
// in the file "CncSettings.dat" below the host's installation directory and shared
// with the host, which edits the same file. The list is loaded on first use, changed
// in memory, and written back when the last user releases it.
//
// One instance serves the whole process (Acquire/Release); tests and tools may also
// construct their own with an explicit directory. Programs that share the file take
// turns through a lock file beside it (LockFile): every save, and the creation of a
// new database, happens under that lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machines/host_directory.h"
#include "machines/setting_index.h"
#include "machines/settings_file.h"
#include "platform/file_lock.h"

namespace kolvane::machines {

// The key under which every setting of the library lives.
inline constexpr std::u16string_view kSettingsKey = u"RIRAvazud";
// Caption of the messages shown to the user.
inline constexpr std::u16string_view kSettingsMessageCaption = u"Kolvane";
// How long a change waits for the lock of the settings file that another program holds.
inline constexpr std::chrono::milliseconds kSettingsLockWait{5000};

class SettingsDatabase {
 public:
  explicit SettingsDatabase(HostDirectory host);
  ~SettingsDatabase() = default;  // saves nothing: Close() or Release() does
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;

  // The process-wide instance, created on first use (with the directory override if
  // one is set, else the default search); each call adds a reference.
  static SettingsDatabase* Acquire();
  // Drops a reference taken by Acquire; the last one closes the database (saving it
  // when dirty) and destroys the instance.
  void Release();
  // Makes the process-wide instance use directory as the host's installation
  // directory instead of searching for it (nullopt restores the search). Applies to
  // the instance in existence and to every one created later.
  static void SetHostDirectoryOverride(std::optional<std::string> directory);

  // Registry-like operations. Results are 0 for success and -1 for failure.
  //
  // OpenKey makes key current and loads the file unless loaded; returns the load's
  // result. CreateKey returns 0 when loaded; otherwise it tries to load the file and,
  // when that fails, creates a new database; then makes key current. CloseKey
  // changes nothing.
  int OpenKey(std::u16string_view key);
  int CreateKey(std::u16string_view key);
  int CloseKey() { return 0; }
  // 0 when current key + "." + name exists as a number (or text); value (or text) is
  // left alone otherwise. A full name of 64 characters or more is shown to the user
  // as too long and found nowhere.
  int QueryNumber(std::u16string_view name, int32_t& value) const;
  int QueryText(std::u16string_view name, std::u16string& text) const;
  // Stores a number (text) under current key + "." + name, replacing the first
  // setting of that name whatever its kind, else appending. A text over 255
  // characters or a full name over 63 is shown to the user and stores nothing.
  int SetNumber(std::u16string_view name, int32_t value);
  int SetText(std::u16string_view name, std::u16string_view text);

  // Creates a new, empty database and the data directory of machineName with its
  // "COMPENS.DAT"; sets loaded on success. Unless the database is loaded, this
  // happens under the file lock, and another program may have made the database
  // since the load failed: a file that is there and is not the one that failed to
  // load is loaded instead (nothing is created, and created() stays false). A file
  // that really fails to load is kept under a name of its own (the user is told
  // where), never overwritten.
  //
  // The new database reaches the disk at the next save; with fill, fill writes its
  // settings (returning 0, or the failure result) and the database is saved at once,
  // still under the lock, so that other programs find it whole or not at all and
  // only one of them creates it. The live file is never truncated.
  int CreateDatabase(std::u16string_view machineName, const std::function<int()>& fill = {});
  // CreateDatabase made a new database (rather than finding one) and, with fill,
  // saved it.
  bool created() const { return created_; }

  // Loads the file into the list (replacing what it held). Fails when the host is
  // not found, the file does not open, its header is short or names another record
  // size, or it holds five settings or fewer; the list is empty then. A file of an
  // older schema is copied to the recovery name and rewritten.
  int Load();
  // Writes the list when dirty, holding the file lock. The new contents go to a
  // temporary file in the same directory and are flushed to disk; then the old file
  // becomes the backup "CncSettings.dato" (as a second name of the same data, so the
  // database's own name never goes missing) and the new file is renamed into place.
  // At every point of a crash the old or the new database is whole under the
  // database's name; a save that completes leaves no temporary name behind.
  int Save();
  // Saves when dirty, empties the list and marks the database not loaded.
  void Close();

  // The lock that serialises the changes of the programs sharing the file: an
  // advisory lock on "CncSettings.dat.lock" beside it (its directory is made when
  // missing). Saves and the creation of a database take it themselves (the user is
  // told when it cannot be had); a program that reads, changes and saves holds it
  // from before the load to after the save, so that no other change comes between.
  // Holds nest: only the outermost takes and drops the lock. LockFile tells nobody;
  // its result says why the lock was not had.
  platform::FileLock::Result LockFile();
  void UnlockFile();
  // How long LockFile waits for another holder (kSettingsLockWait unless changed).
  void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
  std::chrono::milliseconds lockWait() const { return lockWait_; }
  // The lock file's path; empty when the host is not found.
  std::string LockFilePath() const;

  // The installation directory as found now; empty when the host is not found.
  std::string InstallationDirectory() const { return host_.Find(); }
  // The database file's path (set by the last load or creation).
  const std::string& filePath() const { return filePath_; }
  bool loaded() const { return loaded_; }
  bool dirty() const { return dirty_; }
  const SettingList& settings() const { return settings_; }

  // The lowest slot n in [1, maxSlot] whose setting current key + "." + prefix + n
  // (n written as "%d") is read as the number value, by the same first-match rule as
  // QueryNumber; a single pass over the list, so a huge slot count costs nothing.
  std::optional<int32_t> LowestSlotWithNumber(std::u16string_view prefix, int32_t value, int32_t maxSlot) const;

  // Points in a save at which a test can stop it as a crash would (the hook returns
  // false to stop; nothing is cleaned up then).
  enum class SaveStep { kNewFileWritten, kBackupMade };
  void SetSaveInterruptionForTesting(std::function<bool(SaveStep)> hook) { saveHook_ = std::move(hook); }

 private:
  std::u16string FullName(std::u16string_view name) const;
  // Position of the setting for name, or SettingIndex::kNotFound.
  size_t Lookup(std::u16string_view name) const;
  int Store(const tag_Setting& setting);
  std::string DataDirectory(const std::string& host) const;
  int CreateMachineDataDirectory(const std::string& dataDirectory, std::u16string_view machineName);
  // Renames the database file out of the way; false (and the file untouched) when
  // that fails.
  bool PreserveUnreadableFile();
  void MakeBackup();
  // The database file's path by the current host directory; empty without a host.
  std::string DatabasePath() const;
  // LockFile, telling the user when the lock cannot be had; consequence ends the
  // message ("the settings were not saved").
  bool LockFileOrTell(std::u16string_view consequence);
  std::u16string LockBusyMessage(std::u16string_view consequence) const;
  std::string DatabasePathForMessages() const { return filePath_.empty() ? DatabasePath() : filePath_; }
  // Under the lock: whether the file at the database's name is one that may be
  // replaced by a new database (it is missing, or it fails to load now as it did
  // before); loads it and returns false when it is readable.
  bool MayReplaceFile();

  HostDirectory host_;
  bool loaded_ = false;
  bool dirty_ = false;
  SettingList settings_;
  SettingIndex index_;
  std::u16string currentKey_{kSettingsKey};
  std::string filePath_;
  std::atomic<int32_t> references_{0};
  std::function<bool(SaveStep)> saveHook_;
  platform::FileLock fileLock_;
  int lockDepth_ = 0;
  std::chrono::milliseconds lockWait_ = kSettingsLockWait;
  // Fingerprint of the file whose last load failed after it opened.
  std::optional<uint64_t> failedFingerprint_;
  bool created_ = false;
};

}  // namespace kolvane::machines
