// The base of every numbered record exchanged with the protocol core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ImRecordTypes.h"

// Records have a table of virtual functions, so offsetof is "conditionally
// supported"; GCC and clang give the plain byte offsets the pins check.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif

// Table of virtual functions (the deleting destructor only), the valid flag
// (1 while alive, 0 after destruction) and the command number.
struct _STRU_BASE {
  _STRU_BASE() : nValid(1), nCommand(0) {}
  virtual ~_STRU_BASE() {
    // Volatile so that the store survives: it tells a reader of a dangling
    // record that the record is gone.
    *const_cast<volatile int32_t*>(&nValid) = 0;
  }
  _STRU_BASE(const _STRU_BASE&) = delete;
  _STRU_BASE& operator=(const _STRU_BASE&) = delete;

  int32_t nValid;
  int32_t nCommand;
};

VESK_PIN_SIZE(_STRU_BASE, 12);
VESK_PIN_OFFSET(_STRU_BASE, nValid, 4);
VESK_PIN_OFFSET(_STRU_BASE, nCommand, 8);

// Declares a record's own command number and a constructor that stores it
// after the base (fields start from their default member initialisers).
#define IM_RECORD(name, number) \
  enum { COMMAND = number };     \
  name() { nCommand = COMMAND; }
