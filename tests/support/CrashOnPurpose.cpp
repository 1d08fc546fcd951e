// A program that crashes on purpose, for the test session's check that a
// crash ends the program at once with the crash and its backtrace in the
// output (see wine_prefix_settings in scripts/wine-session.sh).
#include <cstdint>
#include <cstdio>

int main() {
  std::printf("crashing on purpose\n");
  std::fflush(stdout);
  // An address in the first page, which is never mapped (a null pointer's
  // store the compiler would be free to drop).
  volatile std::uintptr_t nowhere = 16;
  *reinterpret_cast<volatile int*>(nowhere) = 1;
  return 0;
}
