// Loading one machine from a large settings file: a file of 1,000 machines (about
// 117,000 settings, 77 MB) and the last machine loaded by id, against the time it
// takes only to read the file's bytes into memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "machines/machine_store.h"
#include "machines/settings_database.h"
#include "platform/format.h"

namespace {

namespace fs = std::filesystem;
using namespace kolvane::machines;

constexpr int32_t kMachines = 1000;

// Builds the file once per run in a temporary host directory, removed at exit.
class LargeDatabase {
 public:
  LargeDatabase() {
    std::random_device rd;
    directory_ = fs::temp_directory_path() / ("kolvane-bench-" + std::to_string(rd()));
    fs::create_directories(directory_);
    SettingsDatabase db{HostDirectory::Fixed(directory_.string())};
    db.CreateDatabase(u"");
    {
      MachineStore store(db);
      store.WriteNumber(u"NumberMachines", kMachines);
      for (int32_t slot = 0; slot < kMachines; ++slot) {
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
  const std::string& path() const { return path_; }
  size_t settings() const { return settings_; }

 private:
  fs::path directory_;
  std::string path_;
  size_t settings_ = 0;
};

LargeDatabase& Database() {
  static LargeDatabase db;
  return db;
}

// The floor: the file's bytes read into a buffer of its size.
void BM_ReadFileBytes(benchmark::State& state) {
  const std::string& path = Database().path();
  const size_t size = fs::file_size(path);
  for (auto _ : state) {
    std::unique_ptr<char[]> buffer(new char[size]);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    const size_t read = std::fread(buffer.get(), 1, size, file.get());
    if (read != size) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["settings"] = static_cast<double>(Database().settings());
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// What GetControllerById does: open the process-wide database (reading the whole
// file), find the last machine by id, load its record, release the database.
void BM_LoadLastMachineById(benchmark::State& state) {
  SettingsDatabase::SetHostDirectoryOverride(Database().directory());
  for (auto _ : state) {
    MachineDefinition record;
    if (!LoadMachineDefinitionById(kMachines, record) || record.MachineID != kMachines)
      state.SkipWithError("machine not loaded");
    benchmark::DoNotOptimize(record.MachineID);
  }
  SettingsDatabase::SetHostDirectoryOverride(std::nullopt);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(Database().path())));
  state.counters["settings"] = static_cast<double>(Database().settings());
}
BENCHMARK(BM_LoadLastMachineById)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
