// A program that only waits: "sleeper SECONDS". Tests run copies of it under the
// names of other programs, for the code that finds running programs by name.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}
