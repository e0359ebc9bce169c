#include "machines/settings_database.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>

#include "platform/durable_file.h"
#include "platform/file_io.h"
#include "platform/file_path.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/user_message.h"

namespace kolvane::machines {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataDirectoryName = "CncMachineData";
constexpr const char* kDatabaseFileName = "CncSettings.dat";
constexpr const char* kBackupSuffix = "o";
constexpr const char* kRecoverySuffix = "Recover";
constexpr const char* kUnreadableSuffix = ".unreadable-";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kCompensationFileName = "COMPENS.DAT";
// A file being written is named after the file it replaces: "<name>.new-" and eight
// hexadecimal digits.
constexpr const char* kTemporaryInfix = ".new-";
constexpr int kTemporaryDigits = 8;

constexpr size_t kCompensationValues = 1514;

void Tell(std::u16string_view text) { platform::ShowUserMessage(text, kSettingsMessageCaption); }

// What identifies a file's contents well enough to tell whether it was replaced:
// FNV-1a over every byte, with the length.
class Fingerprint {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211u;
    size_ += size;
  }
  uint64_t value() const { return hash_ ^ (size_ * 0x9E3779B97F4A7C15u); }

 private:
  uint64_t hash_ = 14695981039346656037u;
  uint64_t size_ = 0;
};

class FileByteSource : public ByteSource {
 public:
  FileByteSource(std::FILE* file, size_t sizeHint) : file_(file), sizeHint_(sizeHint) {}
  size_t Read(void* buffer, size_t size) override { return std::fread(buffer, 1, size, file_); }
  size_t SizeHint() const override { return sizeHint_; }

 private:
  std::FILE* file_;
  size_t sizeHint_;
};

// The fingerprint of everything in file from its start. Through the handle that a
// load read, it covers exactly the bytes of that load: a save never writes into the
// live file, it renames a new one over its name.
uint64_t FingerprintFrom(std::FILE* file) {
  Fingerprint fingerprint;
  std::rewind(file);
  char buffer[16384];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) != 0) fingerprint.Add(buffer, n);
  return fingerprint.value();
}

// The fingerprint of the file at path now; nothing when it does not open.
std::optional<uint64_t> FingerprintOf(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  return FingerprintFrom(file.get());
}

// A name next to path that no file has: path + suffix + random hex digits.
std::string TemporaryNameFor(const std::string& path) {
  static std::mt19937_64 generator{std::random_device{}()};
  for (;;) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%s%0*x", kTemporaryInfix, kTemporaryDigits, static_cast<unsigned>(generator()));
    std::string name = path + suffix;
    std::error_code ec;
    if (!fs::exists(platform::FsPath(name), ec)) return name;
  }
}

std::string ParentDirectory(const std::string& path) {
  return platform::NarrowPath(platform::FsPath(path).parent_path());
}

// Whether name is one that TemporaryNameFor(path) gives, for a path of that file name.
bool IsTemporaryNameOf(const std::string& name, const std::string& fileName) {
  const std::string prefix = fileName + kTemporaryInfix;
  if (name.size() != prefix.size() + kTemporaryDigits || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes what saves of the file at path left behind when they were killed before
// their rename: the new files and the new backups under their temporary names.
// Called only while the lock is held, so no save that is still running (every save
// holds the lock from its new file to its rename) has a temporary name here.
void RemoveStaleTemporaries(const std::string& path) {
  const fs::path file = platform::FsPath(path);
  const std::string fileName = platform::NarrowPath(file.filename());
  const std::string names[] = {fileName, fileName + kBackupSuffix};
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = platform::NarrowPath(it->path().filename());
    if (!std::any_of(std::begin(names), std::end(names), [&](const std::string& n) { return IsTemporaryNameOf(name, n); }))
      continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
  }
}

std::string Timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char text[16] = {};
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y%m%d%H%M%S", local);
  return text;
}

// The three records of "COMPENS.DAT", little-endian doubles.
std::string CompensationFileContents() {
  static constexpr double kEnds[3][2] = {{-110.0, -120.0}, {-210.0, -220.0}, {129.0, 119.0}};
  std::string out;
  out.reserve(3 * kCompensationValues * sizeof(double));
  for (const auto& ends : kEnds) {
    double values[kCompensationValues] = {};
    const double a = ends[0], b = ends[1];
    const double head[8] = {a, 0.0, 0.0, 5.0, b, a, 0.0, 200.0};
    std::memcpy(values, head, sizeof head);
    for (double v : values) {
      uint64_t bits = std::bit_cast<uint64_t>(v);
      for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
  }
  return out;
}

// Process-wide instance.
std::mutex gInstanceMutex;
SettingsDatabase* gInstance = nullptr;
std::optional<std::string> gDirectoryOverride;

HostDirectory ProcessHostDirectory() {
  return gDirectoryOverride ? HostDirectory::Fixed(*gDirectoryOverride) : HostDirectory::Search();
}

}  // namespace

SettingsDatabase::SettingsDatabase(HostDirectory host) : host_(std::move(host)) {}

SettingsDatabase* SettingsDatabase::Acquire() {
  std::lock_guard lock(gInstanceMutex);
  if (gInstance == nullptr) gInstance = new SettingsDatabase(ProcessHostDirectory());
  gInstance->references_.fetch_add(1);
  return gInstance;
}

void SettingsDatabase::Release() {
  std::lock_guard lock(gInstanceMutex);
  if (references_.fetch_sub(1) != 1) return;
  Close();
  if (gInstance == this) gInstance = nullptr;
  delete this;
}

void SettingsDatabase::SetHostDirectoryOverride(std::optional<std::string> directory) {
  std::lock_guard lock(gInstanceMutex);
  gDirectoryOverride = std::move(directory);
  if (gInstance != nullptr) gInstance->host_ = ProcessHostDirectory();
}

std::u16string SettingsDatabase::FullName(std::u16string_view name) const {
  std::u16string full;
  full.reserve(currentKey_.size() + 1 + name.size());
  full += currentKey_;
  full += u'.';
  full += name;
  return full;
}

size_t SettingsDatabase::Lookup(std::u16string_view name) const {
  // The full name of a value that a record can hold is composed on the stack: a
  // lookup allocates nothing.
  const size_t length = currentKey_.size() + 1 + name.size();
  if (length >= kSettingNameUnits) {
    Tell(platform::Format("NC Parameter Name %s too long", FullName(name)));
    return SettingIndex::kNotFound;
  }
  char16_t full[kSettingNameUnits];
  std::copy(currentKey_.begin(), currentKey_.end(), full);
  full[currentKey_.size()] = u'.';
  std::copy(name.begin(), name.end(), full + currentKey_.size() + 1);
  return index_.Find(settings_, std::u16string_view(full, length));
}

int SettingsDatabase::OpenKey(std::u16string_view key) {
  currentKey_ = key;
  if (loaded_) return 0;
  const int result = Load();
  loaded_ = result == 0;
  return result;
}

int SettingsDatabase::CreateKey(std::u16string_view key) {
  if (loaded_) return 0;
  // A database that is there but was not read yet is read, not replaced.
  int result = OpenKey(key);
  if (result != 0) result = CreateDatabase(u"");
  currentKey_ = key;
  return result;
}

int SettingsDatabase::QueryNumber(std::u16string_view name, int32_t& value) const {
  const size_t at = Lookup(name);
  if (at == SettingIndex::kNotFound || settings_[at].kind != kSettingNumber) return -1;
  value = settings_[at].number;
  return 0;
}

int SettingsDatabase::QueryText(std::u16string_view name, std::u16string& text) const {
  const size_t at = Lookup(name);
  if (at == SettingIndex::kNotFound || settings_[at].kind != kSettingText) return -1;
  text.assign(TextOf(settings_[at]));
  return 0;
}

int SettingsDatabase::Store(const tag_Setting& setting) {
  dirty_ = true;
  const size_t at = index_.Find(settings_, NameOf(setting));
  if (at != SettingIndex::kNotFound) {
    settings_[at] = setting;
    return 0;
  }
  settings_.push_back(setting);
  index_.Added(settings_, settings_.size() - 1);
  return 0;
}

int SettingsDatabase::SetNumber(std::u16string_view name, int32_t value) {
  const std::u16string full = FullName(name);
  if (full.size() >= kSettingNameUnits) {
    Tell(platform::Format("NC Parameter Name %s too long", full));
    return -1;
  }
  tag_Setting s = MakeSetting(kSettingNumber, full);
  s.number = value;
  return Store(s);
}

int SettingsDatabase::SetText(std::u16string_view name, std::u16string_view text) {
  if (text.size() >= kSettingTextUnits) {
    Tell(platform::Format("NC Parameter Value String %s too long", text));
    return -1;
  }
  const std::u16string full = FullName(name);
  if (full.size() >= kSettingNameUnits) {
    Tell(platform::Format("NC Parameter Name %s too long", full));
    return -1;
  }
  tag_Setting s = MakeSetting(kSettingText, full);
  std::copy(text.begin(), text.end(), s.text);
  return Store(s);
}

std::string SettingsDatabase::DataDirectory(const std::string& host) const {
  return platform::JoinPath(host, kDataDirectoryName);
}

std::string SettingsDatabase::DatabasePath() const {
  const std::string host = host_.Find();
  if (host.size() <= 2) return {};
  return platform::JoinPath(DataDirectory(host), kDatabaseFileName);
}

int SettingsDatabase::Load() {
  settings_.clear();
  index_.Clear();
  failedFingerprint_.reset();
  const std::string path = DatabasePath();
  if (path.empty()) return -1;
  filePath_ = path;

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(filePath_.c_str(), "rb"), &std::fclose);
  if (!file) return -1;
  // The records are read in large pieces straight into the list: no buffer of the
  // stream's own between the file and the list.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  dirty_ = false;
  std::error_code ec;
  const uintmax_t size = fs::file_size(platform::FsPath(filePath_), ec);
  FileByteSource source(file.get(), ec ? 0 : static_cast<size_t>(size));
  // Each chunk is indexed as it is read, while its records are in the cache.
  // The size is a hint, not a bound: room for all of the file's records when that
  // much memory is to be had, so that the index is not rebuilt as it grows.
  constexpr size_t kMostReserved = size_t{1} << 20;
  try {
    index_.Reserve(source.SizeHint() / sizeof(tag_Setting));
  } catch (const std::bad_alloc&) {
    index_.Reserve(std::min(source.SizeHint() / sizeof(tag_Setting), kMostReserved));
  } catch (const std::length_error&) {
    index_.Reserve(std::min(source.SizeHint() / sizeof(tag_Setting), kMostReserved));
  }
  const SettingsReadResult read = ReadSettingsRecords(
      source, settings_, [this](size_t first, size_t end) { index_.AddRange(settings_, first, end); });
  const bool readable = read.status == SettingsReadStatus::kOk && settings_.size() > 5;
  if (!readable) {
    index_.Clear();
    // Remembered so that a new database replaces this file only while it is unchanged.
    failedFingerprint_ = FingerprintFrom(file.get());
  }
  file.reset();

  if (read.status == SettingsReadStatus::kWrongRecordSize) {
    Tell(u"NC Database Version Mismatch ... Aborting");
    return -1;
  }
  if (read.status != SettingsReadStatus::kOk) return -1;
  const bool recovery = read.needsRecovery();
  if (recovery) Tell(u"NC Database Version Mismatch... Attempting recovery");
  if (!readable) {
    settings_.clear();
    return -1;
  }
  if (recovery) {
    std::error_code ec;
    fs::copy_file(platform::FsPath(filePath_), platform::FsPath(filePath_ + kRecoverySuffix),
                  fs::copy_options::overwrite_existing, ec);
    dirty_ = true;
    Save();
  }
  return 0;
}

void SettingsDatabase::MakeBackup() {
  // The backup becomes a second name of the current file's data (a copy where the
  // file system has no links), built under a temporary name and renamed over the
  // old backup, so the database keeps its own name throughout.
  const std::string backup = filePath_ + kBackupSuffix;
  const std::string temporary = TemporaryNameFor(backup);
  std::error_code ec;
  const fs::path file = platform::FsPath(filePath_), copy = platform::FsPath(temporary);
  fs::create_hard_link(file, copy, ec);
  if (ec) {
    ec.clear();
    if (!fs::copy_file(file, copy, ec) || ec || !platform::SyncFile(temporary)) {
      fs::remove(copy, ec);
      return;
    }
  }
  platform::RenameOver(temporary, backup, ec);
  // Where the backup already was this very file (another program backed up the same
  // version), the rename does nothing and the temporary name is still there.
  std::error_code ignored;
  fs::remove(copy, ignored);
}

platform::FileLock::Result SettingsDatabase::LockFile() {
  if (lockDepth_ > 0) {
    ++lockDepth_;
    return platform::FileLock::Result::kLocked;
  }
  const std::string path = LockFilePath();
  if (path.empty()) return platform::FileLock::Result::kFailed;
  std::error_code ec;
  fs::create_directory(platform::FsPath(ParentDirectory(path)), ec);
  const platform::FileLock::Result result = fileLock_.Lock(path, lockWait_);
  if (result == platform::FileLock::Result::kLocked) lockDepth_ = 1;
  return result;
}

void SettingsDatabase::UnlockFile() {
  if (lockDepth_ == 0) return;
  if (--lockDepth_ == 0) fileLock_.Unlock();
}

std::string SettingsDatabase::LockFilePath() const {
  const std::string path = filePath_.empty() ? DatabasePath() : filePath_;
  return path.empty() ? std::string() : path + kLockSuffix;
}

std::u16string SettingsDatabase::LockBusyMessage(std::u16string_view consequence) const {
  const long long ms = lockWait_.count();
  const std::string wait = ms % 1000 != 0 ? std::to_string(ms) + " ms"
                           : ms == 1000   ? std::string("1 second")
                                          : std::to_string(ms / 1000) + " seconds";
  return platform::Format("The settings file %s is in use by another program, which has held its lock file %s "
                          "for %s; %s",
                          DatabasePathForMessages(), LockFilePath(), wait, consequence);
}

bool SettingsDatabase::LockFileOrTell(std::u16string_view consequence) {
  switch (LockFile()) {
    case platform::FileLock::Result::kLocked: return true;
    case platform::FileLock::Result::kBusy: Tell(LockBusyMessage(consequence)); return false;
    case platform::FileLock::Result::kFailed: break;
  }
  Tell(platform::Format("The lock file %s of the settings file cannot be created; %s", LockFilePath(), consequence));
  return false;
}

int SettingsDatabase::Save() {
  if (!dirty_) return 0;
  if (filePath_.empty()) return -1;
  // Programs that share the file save one after the other (and a program that holds
  // the lock from its load keeps the others' changes out of its own).
  if (!LockFileOrTell(u"the settings were not saved")) return -1;
  struct Unlock {
    SettingsDatabase* database;
    ~Unlock() { database->UnlockFile(); }
  } unlock{this};
  RemoveStaleTemporaries(filePath_);
  const std::string records = EncodeSettingRecords(settings_);
  const std::string_view pieces[] = {SettingsFileHeader(), records};
  const std::string temporary = TemporaryNameFor(filePath_);
  if (!platform::WriteNewFileDurably(temporary, pieces)) return -1;
  if (saveHook_ && !saveHook_(SaveStep::kNewFileWritten)) return -1;

  std::error_code ec;
  if (fs::exists(platform::FsPath(filePath_), ec)) {
    // The new file gets the old one's permissions (the host may rely on them).
    const fs::file_status old = fs::status(platform::FsPath(filePath_), ec);
    if (!ec && old.permissions() != fs::perms::unknown)
      fs::permissions(platform::FsPath(temporary), old.permissions(), ec);
    MakeBackup();
  }
  if (saveHook_ && !saveHook_(SaveStep::kBackupMade)) return -1;

  platform::RenameOver(temporary, filePath_, ec);
  if (ec) {
    fs::remove(platform::FsPath(temporary), ec);
    return -1;
  }
  platform::SyncDirectory(ParentDirectory(filePath_));
  dirty_ = false;
  return 0;
}

void SettingsDatabase::Close() {
  if (dirty_) Save();
  settings_.clear();
  settings_.shrink_to_fit();
  index_.Clear();
  loaded_ = false;
  dirty_ = false;
}

bool SettingsDatabase::PreserveUnreadableFile() {
  const std::string stem = filePath_ + kUnreadableSuffix + Timestamp();
  std::string kept = stem;
  std::error_code ec;
  for (int n = 2; fs::exists(platform::FsPath(kept), ec); ++n) kept = stem + "-" + std::to_string(n);
  fs::rename(platform::FsPath(filePath_), platform::FsPath(kept), ec);
  if (ec) return false;
  platform::SyncDirectory(ParentDirectory(filePath_));
  Tell(platform::Format("The settings file %s could not be read; it was kept as %s", filePath_, kept));
  return true;
}

bool SettingsDatabase::MayReplaceFile() {
  std::error_code ec;
  if (!fs::exists(platform::FsPath(filePath_), ec)) return true;
  // A file other than the one that failed to load (another program may have made
  // the database meanwhile) is loaded; only a file that fails now is replaced.
  if (!(failedFingerprint_ && FingerprintOf(filePath_) == failedFingerprint_) && Load() == 0) return false;
  settings_.clear();
  index_.Clear();
  return true;
}

int SettingsDatabase::CreateDatabase(std::u16string_view machineName, const std::function<int()>& fill) {
  created_ = false;
  const std::string path = DatabasePath();
  if (path.empty()) return -1;
  const std::string dataDirectory = ParentDirectory(path);
  std::error_code ec;
  fs::create_directory(platform::FsPath(dataDirectory), ec);
  filePath_ = path;

  // A loaded database keeps its list and its file until the next save.
  const bool fresh = !loaded_;
  if (fresh) {
    const platform::FileLock::Result lock = LockFile();
    if (lock != platform::FileLock::Result::kLocked) {
      // A lock file that cannot be made means the database cannot be made either.
      Tell(lock == platform::FileLock::Result::kBusy ? LockBusyMessage(u"the database was not created")
                                                      : std::u16string(u"Cnc Machine DataBase Create Failed"));
      loaded_ = false;
      return -1;
    }
  }
  struct Unlock {
    SettingsDatabase* database;
    bool held;
    ~Unlock() {
      if (held) database->UnlockFile();
    }
  } unlock{this, fresh};

  if (fresh) {
    if (!MayReplaceFile()) {
      // Found: another program made the database since the load failed.
      currentKey_ = kSettingsKey;
      loaded_ = true;
      return 0;
    }
    const fs::path file = platform::FsPath(filePath_);
    if (fs::exists(file, ec) && fs::file_size(file, ec) > 0 && !ec && !PreserveUnreadableFile()) {
      Tell(u"Cnc Machine DataBase Create Failed");
      loaded_ = false;
      return -1;
    }
    dirty_ = false;
    failedFingerprint_.reset();
    created_ = true;
  }
  currentKey_ = kSettingsKey;
  int result = CreateMachineDataDirectory(dataDirectory, machineName);
  if (result == 0) loaded_ = true;
  if (!fresh || !fill || result != 0) return result;

  // The settings are written in memory and saved whole before the lock is let go.
  result = fill();
  if (Save() != 0) {
    Tell(u"Cnc Machine DataBase Create Failed");
    settings_.clear();
    index_.Clear();
    loaded_ = false;
    dirty_ = false;
    created_ = false;
    return -1;
  }
  return result;
}

int SettingsDatabase::CreateMachineDataDirectory(const std::string& dataDirectory, std::u16string_view machineName) {
  if (machineName.size() <= 2) return 0;
  // The name becomes one directory below the data directory, never a path.
  if (machineName.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos) return 0;
  const std::string directory = platform::JoinPath(dataDirectory, platform::ToNarrow(machineName));
  std::error_code ec;
  if (!fs::create_directory(platform::FsPath(directory), ec) || ec) return 0;
  const std::string compensation = platform::JoinPath(directory, kCompensationFileName);
  if (fs::exists(platform::FsPath(compensation), ec)) return 0;
  return platform::WriteFileAtomically(compensation, CompensationFileContents()) ? 0 : -1;
}

std::optional<int32_t> SettingsDatabase::LowestSlotWithNumber(std::u16string_view prefix, int32_t value,
                                                              int32_t maxSlot) const {
  const std::u16string full = FullName(prefix);
  std::optional<int32_t> best;
  for (size_t i = 0; i < settings_.size(); ++i) {
    const tag_Setting& s = settings_[i];
    if (s.kind != kSettingNumber || s.number != value) continue;
    const std::u16string_view name = NameOf(s);
    if (name.size() <= full.size() || name.substr(0, full.size()) != full) continue;
    // The slot as "%d" writes it: digits without a leading zero.
    const std::u16string_view digits = name.substr(full.size());
    if (digits[0] == u'0' || digits.size() > 10) continue;
    int64_t slot = 0;
    bool numeric = true;
    for (char16_t c : digits) {
      if (c < u'0' || c > u'9') {
        numeric = false;
        break;
      }
      slot = slot * 10 + (c - u'0');
    }
    if (!numeric || slot < 1 || slot > maxSlot || (best && slot >= *best)) continue;
    if (index_.Find(settings_, name) != i) continue;  // an earlier setting of that name decides
    best = static_cast<int32_t>(slot);
  }
  return best;
}

}  // namespace kolvane::machines
