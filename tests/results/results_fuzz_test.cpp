// The fuzz target's checks (no read past a buffer, the same results whole and in
// pieces, records on lines that exist, UTF-8 texts) over printed outputs of every
// form and a few hundred randomly damaged copies of them, so that every build runs
// the target, with or without a fuzzer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "results/record_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kolvane::results {
namespace {

// Printed outputs as the controls print them, one per form.
const char* const kOutputs[] = {
    "\x12POPEN\r\n1 3 M 0050004c0041004e0045\r\n20 3 2 0 CLEAN THE TOP FACE\r\n"
    "10 3 7 9 1 -   12.5000 +00003.2500 .5000 90. 0.0\r\n97 3 1 3 I 004100420043004400450046004700480049004a00\r\n"
    "98 3 4b\r\n11 3 PRB TIP 0.2500\r\n7 3 -250.125 .0625 -.5\r\n6 3 95\r\n21 3 20.5 C\r\n4 3 -1 2147483647\r\n"
    "13 3 -2147483648 5\r\n3 3\r\n9 3\r\n\x14",
    "14    3 2024 05 06 13 45 02\r\n1     3 M PARTS/PLATE 2.H\r\n7     3  12.5000  -3.2500   0.0625\r\n"
    "11     3 PRB1 TIP1   1.5000\r\n",
    "97 3 1 3 M \r\n97 3 00500041\r\n98 3 0037\r\n10 3 7 9 1    12.5000,   -3.2500,    0.5000,0.0,0.0\r\n"
    "10 3 7 9 3    12.5000   -3.2500    0.5000   90.0000\r\n7 3  -250.0000,  100.1250,    0.0000\r\n",
    "1 5  M   00410042 \r\n97 5 1 5  I \r\n97 5  0050005000500050 \r\n98 5  00500050 \r\n"
    "10 5 7 9 1 12.5 -3.25 1.250000EX-05 0.0 0.0\r\n11 5 0050  0054 0.75\r\n",
    "1 5 M C:\\PARTS\\PLATE 2\n\r10 5 7 9 1   12.5000   -3.2500    0.0625 0.0 0.0) \n\r"
    "12 5 PRB1 TIP1    0.0100   -0.0200  150.2500    1.5000\\n\\r\r\n15 5\n\r",
    "(PRT)\r\n97 5 12 5 0050 00\r\n98 5 54    0.0100   -0.0200  150.2500    1.5000\r\n",
    "START \r\n97 5 1 5 M \r\n98 5 00410042 \r\n10 5 7 9 2  12.50000  -3.25000  0.06250 0.0  0.0 \r\nEND \r\n",
};

TEST(ResultsFuzzTarget, HoldsOnPrintedOutputsAndTheirDamage) {
  const std::string alphabet("0123456789 .-+*,\t\r\nEXMI\x00\x12\xff\xc3", 27);
  std::vector<std::string> inputs;
  std::mt19937 random(20240506);
  const size_t dialects = Dialects().size();
  for (const char* output : kOutputs) {
    for (size_t d = 0; d < dialects; ++d) {
      for (const char selector : {'\0', '\x80'}) {
        inputs.push_back(std::string(1, static_cast<char>(d | selector)) + std::string(1, static_cast<char>(d)) +
                         output);
      }
    }
  }
  for (int i = 0; i < 400; ++i) {
    std::string damaged = inputs[random() % inputs.size()];
    for (int edits = 1 + static_cast<int>(random() % 6); edits > 0; --edits) {
      const size_t at = 2 + random() % (damaged.size() - 1);
      switch (random() % 4) {
        case 0: damaged.insert(damaged.begin() + at, alphabet[random() % alphabet.size()]); break;
        case 1: if (at < damaged.size()) damaged.erase(at, 1); break;
        case 2: if (at < damaged.size()) damaged[at] = static_cast<char>(random()); break;
        default: damaged.insert(at, damaged.substr(at, random() % 40)); break;  // a piece again
      }
    }
    if (random() % 4 == 0) damaged.resize(2 + random() % (damaged.size() - 1));
    inputs.push_back(damaged);
  }
  for (const std::string& input : inputs)
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0);
}

}  // namespace
}  // namespace kolvane::results
