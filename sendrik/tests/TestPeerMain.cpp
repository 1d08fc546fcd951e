// The far side of the two-process tests: a sender in a process of its own.
//   sendrik_test_peer <peer port> <folder> <name>:<size> [<name>:<size> ...]
// Sends each file in turn to 127.0.0.1:<peer port>; exits 0 when every file
// was reported sent.
#include "FtTestKit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace ftkit;

int main(int argc, char** argv) {
  if (argc < 4) return 2;
#ifdef _WIN32
  // A missing socket library would otherwise stop the run at a message box.
  if (!LoadLibraryA("Portly.dll")) return 3;
#endif
  CEndpoint sender;
  if (!sender.Open(true)) return 4;
  sender->SetPeer("127.0.0.1", static_cast<unsigned short>(atoi(argv[1])), 0);
  const std::string folder = argv[2];
  for (int i = 3; i < argc; ++i) {
    std::string entry = argv[i];
    size_t colon = entry.rfind(':');
    if (colon == std::string::npos) return 2;
    const std::string path = folder + entry.substr(0, colon);
    const int size = atoi(entry.c_str() + colon + 1);
    const int before = sender.log.FinalCount(true);
    if (!sender->StartFile(path.c_str(), size)) return 5;
    for (int k = 0; k < 12000 && sender.log.FinalCount(true) == before; ++k) SleepMs(10);
    std::vector<int> codes = sender.log.Codes();
    if (codes.empty() || codes.back() != FT_STATUS_SENT) {
      for (int code : codes) fprintf(stderr, "sendrik_test_peer: status %d\n", code);
      return 6;
    }
  }
  sender->Close();
  return 0;
}
