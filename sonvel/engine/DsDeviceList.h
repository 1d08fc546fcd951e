#pragma once
#include <windows.h>

// The DirectSound capture and playback devices of the machine, as the engine
// lists them: in enumeration order, without the primary (default) entry, at
// most ten each. Rebuilt when an engine is created; read under the library's
// export lock.
class DsDeviceList {
 public:
  enum { kBoth = 0, kCapture = 1, kPlayback = 2, kMaxEntries = 10, kNameChars = 256 };

  static void Refresh(int kind);
  // kBoth gives the sum of both lists; any other kind 0.
  static int Count(int kind);
  // Length of the name copied into buf; 0 for an index outside the list or
  // a name that does not fit with its terminator.
  static int Name(int kind, int index, char* buf, int len);
  // The all-zero GUID (the default device) for an index outside the list.
  static GUID Guid(int kind, int index);

 private:
  struct tagDsDeviceEntry {
    int index;
    GUID guid;
    char name[kNameChars];
  };
  struct tagDsDeviceTable {
    tagDsDeviceEntry entries[kMaxEntries];
    int count;
  };
  static tagDsDeviceTable* Table(int kind);
  static BOOL CALLBACK OnDevice(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID context);
};
