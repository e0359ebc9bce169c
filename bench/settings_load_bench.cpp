// Loading one machine from a settings file, what a host's first GetControllerById
// costs: files of 10, 1,000 and 10,000 machines (about 117 settings, 77 kB, per
// machine) and the last machine loaded by id, against the floor of reading the
// file's bytes into memory. Target: the load within 1.2x of the floor at every size.
// A second floor reads the bytes and looks at every record's kind and name, as any
// load of the file must.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "machines/machine_store.h"
#include "machines/settings_database.h"
#include "machines/settings_file.h"
#include "platform/format.h"

namespace {

namespace fs = std::filesystem;
using namespace kolvane::machines;

// Builds a file of `machines` machines once per run in a temporary host directory,
// removed at exit.
class LargeDatabase {
 public:
  explicit LargeDatabase(int32_t machines) : machines_(machines) {
    std::random_device rd;
    directory_ = fs::temp_directory_path() / ("kolvane-bench-" + std::to_string(rd()));
    fs::create_directories(directory_);
    SettingsDatabase db{HostDirectory::Fixed(directory_.string())};
    db.CreateDatabase(u"");
    {
      MachineStore store(db);
      store.WriteNumber(u"NumberMachines", machines_);
      for (int32_t slot = 0; slot < machines_; ++slot) {
        store.record().MachineID = slot + 1;
        store.record().MachineName = kolvane::platform::Format("Machine %d", slot + 1);
        store.SaveMachine(slot);
      }
    }
    db.Close();
    path_ = db.filePath();
    settings_ = (fs::file_size(path_) - 3) / 656;
  }
  ~LargeDatabase() {
    std::error_code ec;
    fs::remove_all(directory_, ec);
  }
  std::string directory() const { return directory_.string(); }
  int32_t machines() const { return machines_; }
  const std::string& path() const { return path_; }
  size_t settings() const { return settings_; }

 private:
  int32_t machines_;
  fs::path directory_;
  std::string path_;
  size_t settings_ = 0;
};

LargeDatabase& Database(int64_t machines) {
  static std::map<int64_t, std::unique_ptr<LargeDatabase>> databases;
  auto& db = databases[machines];
  if (!db) db = std::make_unique<LargeDatabase>(static_cast<int32_t>(machines));
  return *db;
}

// The file's bytes read into a new buffer of its size, as the floors read them.
std::unique_ptr<char[]> ReadWhole(benchmark::State& state, const std::string& path, size_t size) {
  std::unique_ptr<char[]> buffer(new char[size]);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (std::fread(buffer.get(), 1, size, file.get()) != size) state.SkipWithError("short read");
  return buffer;
}

// The floor: the file's bytes read into a buffer of its size.
void BM_ReadFileBytes(benchmark::State& state) {
  LargeDatabase& db = Database(state.range(0));
  const std::string& path = db.path();
  const size_t size = fs::file_size(path);
  for (auto _ : state) {
    std::unique_ptr<char[]> buffer = ReadWhole(state, path, size);
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["settings"] = static_cast<double>(db.settings());
}
BENCHMARK(BM_ReadFileBytes)->Arg(1)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second, tighter-fitting floor: the bytes read, then each record looked at as a
// load must look at every record of the file: its kind, and its name up to its
// terminator (no list, no index, no lookups).
void BM_ReadAndCheckRecords(benchmark::State& state) {
  LargeDatabase& db = Database(state.range(0));
  const std::string& path = db.path();
  const size_t size = fs::file_size(path);
  for (auto _ : state) {
    std::unique_ptr<char[]> buffer = ReadWhole(state, path, size);
    size_t kept = 0;
    for (size_t at = kSettingsHeaderSize; at + kSettingRecordSize <= size; at += kSettingRecordSize) {
      uint32_t kind;
      std::memcpy(&kind, buffer.get() + at, sizeof kind);
      if (kind < kSettingSchemaRecord || kind > kSettingText) continue;
      for (size_t unit = 0; unit < kSettingNameUnits; unit += 4) {
        uint64_t word;
        std::memcpy(&word, buffer.get() + at + 4 + 2 * unit, sizeof word);
        if (ZeroUnits(word) != 0) {
          ++kept;
          break;
        }
      }
    }
    if (kept != db.settings()) state.SkipWithError("records not kept");
    benchmark::DoNotOptimize(kept);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["settings"] = static_cast<double>(db.settings());
}
BENCHMARK(BM_ReadAndCheckRecords)->Arg(1)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What GetControllerById does: open the process-wide database (reading the whole
// file), find the last machine by id, load its record, release the database.
void BM_LoadLastMachineById(benchmark::State& state) {
  LargeDatabase& db = Database(state.range(0));
  SettingsDatabase::SetHostDirectoryOverride(db.directory());
  for (auto _ : state) {
    MachineDefinition record;
    if (!LoadMachineDefinitionById(db.machines(), record) || record.MachineID != db.machines())
      state.SkipWithError("machine not loaded");
    benchmark::DoNotOptimize(record.MachineID);
  }
  SettingsDatabase::SetHostDirectoryOverride(std::nullopt);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(db.path())));
  state.counters["settings"] = static_cast<double>(db.settings());
}
BENCHMARK(BM_LoadLastMachineById)->Arg(1)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
