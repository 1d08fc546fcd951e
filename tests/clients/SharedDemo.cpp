// Two clients on one display, logged in through a running service program as
// 10001 and 10005 (password "demo"), so a newcomer can chat between them at
// once. scripts/run.sh --shared starts the service and then this, with the
// clients' own program folder (a copy that keeps the user's login settings
// and accounts' data out of the demo).
//
//   SharedDemo [--host 127.0.0.1] [--port 4001] [--folder PROGRAM_FOLDER]
//
// It ends when both clients have ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CVeskClient.h"
#include "WindowDriver.h"

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  long port = 4001;
  std::string folder = testsupport::ProgramFolder();
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--host") host = argv[i + 1];
    else if (arg == "--port") port = strtol(argv[i + 1], nullptr, 10);
    else if (arg == "--folder") folder = argv[i + 1];
  }
  const char* accounts[] = {"10001", "10005"};
  corvan::CVeskClient clients[2];
  for (int i = 0; i < 2; ++i) {
    if (!clients[i].Start(folder)) {
      fprintf(stderr, "SharedDemo: cannot start %s\\Vesk.exe\n", folder.c_str());
      return 1;
    }
    if (!clients[i].LogInThroughService(host, uint16_t(port), accounts[i], "demo", 60000) ||
        !clients[i].WaitForPanel(60000)) {
      fprintf(stderr, "SharedDemo: %s did not log in through %s:%ld\n", accounts[i], host.c_str(), port);
      return 1;
    }
    clients[i].PlacePanel(i == 0);  // side by side
    printf("SharedDemo: %s logged in through %s:%ld\n", accounts[i], host.c_str(), port);
    fflush(stdout);
  }
  printf("SharedDemo: double-click a friend to chat; close both clients to end.\n");
  fflush(stdout);
  HANDLE processes[2] = {clients[0].Process(), clients[1].Process()};
  ::WaitForMultipleObjects(2, processes, TRUE, INFINITE);
  return 0;
}
