#include "CCallRing.h"

#include <mmsystem.h>
#include <process.h>

namespace {
// How often a stop is asked again while the ring's thread has not ended.
const DWORD kStopAgainMs = 20;
}  // namespace

CCallRing::~CCallRing() { Stop(); }

void CCallRing::Play(const std::string& file) {
  Stop();
  m_strFile = file;
  uintptr_t thread = _beginthreadex(nullptr, 0, &CCallRing::Run, this, 0, nullptr);
  m_hThread = reinterpret_cast<HANDLE>(thread);
}

void CCallRing::Stop() {
  if (!m_hThread) return;
  // PlaySound with no sound stops the one that plays and returns once it
  // has let its device go. A ring whose thread had not yet begun to play
  // begins after that, so the stop is asked again until the thread ends.
  while (::WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT) {
    ::PlaySoundA(nullptr, nullptr, 0);
    ::WaitForSingleObject(m_hThread, kStopAgainMs);
  }
  ::CloseHandle(m_hThread);
  m_hThread = nullptr;
}

unsigned __stdcall CCallRing::Run(void* param) {
  auto* self = static_cast<CCallRing*>(param);
  ::PlaySoundA(self->m_strFile.c_str(), nullptr, SND_SYNC | SND_FILENAME | SND_NODEFAULT);
  return 0;
}
