#include <gtest/gtest.h>

#include <winsock2.h>

// Winsock for the tests' own sockets (the library starts its own).
int main(int argc, char** argv) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  WSACleanup();
  return result;
}
