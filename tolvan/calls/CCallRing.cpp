#include "CCallRing.h"

#include <mmsystem.h>

namespace {
// How often a stop is asked again while the ring's thread has not ended.
const DWORD kStopAgainMs = 20;
}  // namespace

CCallRing::~CCallRing() { Stop(); }

void CCallRing::Play(const std::string& file) {
  Stop();
  m_strFile = file;
  m_thread.Start(&CCallRing::Run, this);
}

void CCallRing::Stop() {
  if (!m_thread.Handle()) return;
  // PlaySound with no sound stops the one that plays and returns once it
  // has let its device go. A ring whose thread had not yet begun to play
  // begins after that, so the stop is asked again until the thread ends.
  while (!m_thread.WaitFor(0)) {
    ::PlaySoundA(nullptr, nullptr, 0);
    m_thread.WaitFor(kStopAgainMs);
  }
  m_thread.Join();
}

unsigned __stdcall CCallRing::Run(void* param) {
  auto* self = static_cast<CCallRing*>(param);
  ::PlaySoundA(self->m_strFile.c_str(), nullptr, SND_SYNC | SND_FILENAME | SND_NODEFAULT);
  return 0;
}
