// The table editors' fuzz target, run in every build on damaged tool, point and
// exchange tables (the target aborts on a broken rule, see tests/fuzz).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Feed(uint8_t a, uint8_t b, uint8_t c, uint8_t d, const std::string& table) {
  std::string input{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
  input += table;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

const std::vector<std::string>& Seeds() {
  static const std::vector<std::string> seeds = {
      "BEGIN TOOL.T MM\r\n"
      "T    NAME                L           R           DOC\r\n"
      "0    NULL                +0          +0          \r\n"
      "5    PROBE               +120.5      +3          DOC\r\n"
      "[END]\r\n",
      "BEGIN PRESET.PR MM\r\n"
      "NR    X             Y             Z             DOC\r\n"
      "1     +10.0000      +20.0000      +30.0000\r\n"
      "2     +100.0000     +200.0000     +300.0000\r\n"
      "[END]\r\n",
      "BEGIN DATUM.D MM\nD  Y     X     Z\n1  +1    +2    +3\n3  +1    +2\n",
      "BEGIN TAB1.TAB\r\n"
      "1       3        0.0000   1.5000   -2.0000  0.0000   0.0000   0.0000   0.0000   0.0000   0.0000   9.9999  \r\n"
      "2 0 1 2 3 4 5 6 7 8 9 10\n[END]",
  };
  return seeds;
}

TEST(HeidenhainTableFuzz, HoldsOnMalformedTables) {
  const std::string cases[] = {
      "",
      "\n",
      "\r\n\r\n\r\n",
      " BEG",
      "BEGIN\nT\n5",
      "BEGIN\nTX\n5\n",
      "BEGIN\nT H\n5" + std::string(40, ' ') + "1e999 1e999\n",
      "BEGIN\nT H\n5                         nan         inf\n",
      "N X    Y    Z\n1 1 2 3\n",
      "NXYZ\n1\n",
      "D     X             Y\n1\n",
      "N  Y     X   Z\n1  +1    +2  +3\n",
      "1 2 3 4 5 6 7 8 9 10 11 12",
      "1 2 3 4 5 6 7 8 9 10 11 12 13\r",
      "-2147483648 -2147483648 1e308 1e308 1e308 1e308 1e308 1e308 1e308 1e308 1e308 1e308\n",
      std::string(2000, 'X') + "\n" + std::string(3000, '1'),
      std::string("BEGIN\0TOOL\nT\0\n5\0\n", 18),
  };
  for (const std::string& table : cases)
    for (uint8_t p : {0, 5, 65, 130, 255}) Feed(p, p % 3, p % 5, p, table);
}

// A few hundred damaged copies of real tables: cut, bytes changed or inserted,
// line ends removed, a line made very long.
TEST(HeidenhainTableFuzz, HoldsOnDamagedTables) {
  std::mt19937 random(20240521);
  for (int round = 0; round < 400; ++round) {
    std::string table = Seeds()[round % Seeds().size()];
    const int damages = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < damages && !table.empty(); ++i) {
      const size_t at = random() % table.size();
      switch (random() % 5) {
        case 0: table.resize(at); break;
        case 1: table[at] = static_cast<char>(random()); break;
        case 2: table.insert(at, 1, "\r\n 0123456789+-.eXYZNDT"[random() % 23]); break;
        case 3:
          if (table[at] == '\n') table.erase(at, 1);
          break;
        case 4: table.insert(at, std::string(300 + random() % 900, ' ')); break;
      }
    }
    Feed(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
        static_cast<uint8_t>(random()), table);
  }
}

}  // namespace
