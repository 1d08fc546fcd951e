#include <winsock2.h>

#include "TestMain.h"

// Winsock for the tests' own sockets (the library starts its own).
int main(int argc, char** argv) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const int result = testmain::RunAllTests(argc, argv);
  WSACleanup();
  return result;
}
