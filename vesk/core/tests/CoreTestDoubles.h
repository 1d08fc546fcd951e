// Test doubles of the client core: a protocol core that records what is sent
// (as "command fields" text) and a controller that records every sink call.
#pragma once

#include <string>
#include <vector>

#include "CNoticeRecorder.h"
#include "IMsgtoIM.h"

class FakeCore : public IMsgtoIM {
 public:
  std::vector<std::string> sent;      // "1202 id=10001 second=0 status=2 value=255"
  std::vector<int> commands;
  int SendCommand(int command, _STRU_BASE* record) override;
  int Reserved1() override { return 0; }
  void Release() override {}
  int Reserved3() override { return 0; }
  IFileTransfer* CreateFileTransfer() override { return nullptr; }
  void ReleaseFileTransfer(int64_t) override {}
  IAVCallObject* GetAVCallObject() override { return nullptr; }
  ICustomFileControl* GetCustomFileControl() override { return nullptr; }
  ITAudioVideo* GetAudioVideo() override { return nullptr; }
};

typedef CNoticeRecorder RecordingController;
