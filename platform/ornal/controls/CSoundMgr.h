// Ornal's sound player: wave files loaded into memory under small ids and
// played asynchronously with PlaySound. A file that is not a RIFF/WAVE file
// is refused.
#pragma once

#include <VeskAfx.h>

#include <map>
#include <vector>

#include "OrnalApi.h"

class ORNAL_API CSoundMgr {
 public:
  CSoundMgr() = default;
  ~CSoundMgr();
  CSoundMgr(const CSoundMgr&) = delete;
  CSoundMgr& operator=(const CSoundMgr&) = delete;

  bool LoadWaveFile(unsigned char id, const CString& path);
  // Plays a loaded sound; false when the id holds none.
  bool Play(unsigned char id);
  // How often Play started a sound (tests read it; there may be no device).
  int GetPlayCount() const { return m_nPlays; }

  static const size_t kMaxWaveBytes = 4 * 1024 * 1024;

 private:
  std::map<unsigned char, std::vector<char>> m_sounds;
  int m_nPlays = 0;
};
