#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "SonvelAudio.h"

namespace {
// The export directory of a loaded module: name -> ordinal.
std::map<std::string, WORD> ReadExports(HMODULE module, DWORD* functionCount, DWORD* base) {
  std::map<std::string, WORD> exports;
  const BYTE* image = reinterpret_cast<const BYTE*>(module);
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const IMAGE_EXPORT_DIRECTORY* ed = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + dir.VirtualAddress);
  const DWORD* names = reinterpret_cast<const DWORD*>(image + ed->AddressOfNames);
  const WORD* ordinals = reinterpret_cast<const WORD*>(image + ed->AddressOfNameOrdinals);
  for (DWORD i = 0; i < ed->NumberOfNames; ++i)
    exports[reinterpret_cast<const char*>(image + names[i])] = static_cast<WORD>(ed->Base + ordinals[i]);
  *functionCount = ed->NumberOfFunctions;
  *base = ed->Base;
  return exports;
}
}  // namespace

// The fourteen functions by their plain names at ordinals 1 to 14, and
// nothing else.
TEST(SonvelExports, NamesAndOrdinals) {
  HMODULE module = LoadLibraryA("Sonvel.dll");
  ASSERT_NE(nullptr, module);
  const char* expected[14] = {"TZAUDIO_Init",          "TZAUDIO_Release",          "TZAUDIO_GetCapDevicesCount",
                              "TZAUDIO_GetCapDeviceName", "TZAUDIO_GetPlayDevicesCount", "TZAUDIO_GetPlayDeviceName",
                              "TZAUDIO_StartCapture",  "TZAUDIO_StopCapture",      "TZAUDIO_StartPlay",
                              "TZAUDIO_StopPlay",      "TZAUDIO_SetAEC",           "TZAUDIO_SetVolumeControl",
                              "TZAUDIO_SetNoCapture",  "TZAUDIO_GiveH323Audio"};
  DWORD count = 0, base = 0;
  const std::map<std::string, WORD> exports = ReadExports(module, &count, &base);
  EXPECT_EQ(14u, count);
  EXPECT_EQ(1u, base);
  EXPECT_EQ(14u, exports.size());
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(expected[i]);
    auto it = exports.find(expected[i]);
    ASSERT_NE(exports.end(), it);
    EXPECT_EQ(i + 1, it->second);
    FARPROC byName = GetProcAddress(module, expected[i]);
    EXPECT_NE(nullptr, byName);
    EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(i + 1)));
  }
  FreeLibrary(module);
}

// Without an engine every export fails without effect; Release still
// reports success and SetNoCapture returns its argument.
TEST(SonvelExports, WithoutAnEngineNothingHappens) {
  TZAUDIO_Release();
  char name[64] = "unchanged";
  EXPECT_EQ(1, TZAUDIO_Release());
  EXPECT_EQ(0, TZAUDIO_GetCapDevicesCount());
  EXPECT_EQ(0, TZAUDIO_GetPlayDevicesCount());
  EXPECT_EQ(0, TZAUDIO_GetCapDeviceName(0, name, sizeof(name)));
  EXPECT_EQ(0, TZAUDIO_GetPlayDeviceName(0, name, sizeof(name)));
  EXPECT_STREQ("unchanged", name);
  EXPECT_EQ(0, TZAUDIO_StartCapture(-1, nullptr, nullptr, TZAUDIO_CAPTURE_ACCESS));
  EXPECT_EQ(0, TZAUDIO_StartPlay(-1, nullptr, nullptr, TZAUDIO_PLAY_ACCESS));
  TZAUDIO_StopCapture();
  TZAUDIO_StopPlay();
  TZAUDIO_SetAEC(1);
  TZAUDIO_SetVolumeControl(0);
  char bytes[640] = {};
  WAVEHDR header = {};
  header.lpData = bytes;
  header.dwBufferLength = sizeof(bytes);
  TZAUDIO_GiveH323Audio(&header);
  TZAUDIO_GiveH323Audio(nullptr);
  int marker = 0;
  EXPECT_EQ(&marker, TZAUDIO_SetNoCapture(&marker));
  EXPECT_EQ(nullptr, TZAUDIO_SetNoCapture(nullptr));
}

// Only 16000 Hz makes an engine: at the other rates the devices' frames
// would all be dropped. A refused rate leaves no engine behind.
TEST(SonvelExports, InitAcceptsOnlyTheRateTheEnginesDeliver) {
  struct Case {
    int useAec, rate, engine;
  } cases[] = {{1, 16000, 1}, {1, 8000, 0}, {0, 22050, 0}, {0, 16000, 1}, {0, 44100, 0}, {1, 0, 0}, {0, -16000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(c.engine, TZAUDIO_Init(c.useAec, c.rate));
    // The loopback has playback devices, so only an engine counts some; a
    // refused Init keeps no engine, not even the previous one.
    EXPECT_EQ(c.engine != 0, TZAUDIO_GetPlayDevicesCount() > 0);
  }
  EXPECT_EQ(1, TZAUDIO_Release());
}
