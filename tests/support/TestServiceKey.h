// The key of the services the tests run in their own process: made once per
// test program, kept in memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TlsSession.h"

namespace corvan {
namespace test {

inline const CTlsServiceKey& TestServiceKey() {
  static CTlsServiceKey* key = [] {
    CTlsServiceKey* k = new CTlsServiceKey;
    std::string error;
    if (!k->Make(error)) {
      fprintf(stderr, "no key for the test service: %s\n", error.c_str());
      abort();
    }
    return k;
  }();
  return *key;
}

}  // namespace test
}  // namespace corvan
