/*
 * Keeps each wave file's bytes in m_sounds under its id and plays them from memory with PlaySound.
 * Loading an id again replaces its bytes. m_nPlays counts Play calls, and the destructor uses it
 * to stop playback before the buffers are freed.
 */
#include "CSoundMgr.h"

#include <mmsystem.h>

#include <cstring>
#include <fstream>

CSoundMgr::~CSoundMgr() {
  // A sound still playing reads our memory: stop it first.
  if (m_nPlays > 0) ::PlaySoundA(nullptr, nullptr, 0);
}

bool CSoundMgr::LoadWaveFile(unsigned char id, const CString& path) {
  std::ifstream in(static_cast<const char*>(path), std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes;
  char chunk[4096];
  // Reads 4096-byte chunks, stopping once past the limit, so an oversized file is caught after at
  // most one extra chunk.
  while (in && bytes.size() <= kMaxWaveBytes) {
    in.read(chunk, sizeof chunk);
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  // Short files are refused before the tag checks read offsets 0 and 8.
  if (bytes.size() > kMaxWaveBytes || bytes.size() < 44) return false;
  if (memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0) return false;
  m_sounds[id] = std::move(bytes);
  return true;
}

bool CSoundMgr::Play(unsigned char id) {
  auto it = m_sounds.find(id);
  if (it == m_sounds.end()) return false;
  ++m_nPlays;
  ::PlaySoundA(it->second.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
  return true;
}
