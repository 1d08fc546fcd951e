// Any bytes as a WAV file: read, opened and played out in the call's format
// and in stereo 8-bit, seeking about; nothing may read outside the file.
#include <cstdint>
#include <memory>

#include "CWavPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t now = 0;
  vidro::CWavPlayer player([&now] { return now; });
  if (size > 0 && (data[0] & 1)) {
    vidro::tagPcmFormat stereo;
    stereo.rate = 44100;
    stereo.channels = 2;
    stereo.bits = 8;
    player.SetOutputFormat(stereo);
  }
  if (player.Open(std::unique_ptr<vidro::IByteSource>(new vidro::CMemorySource(data, size))) != vidro::WAV_OK)
    return 0;
  player.Play();
  uint8_t out[1280];
  for (int i = 0; i < 8; ++i) {
    now += 20;
    player.ReadAudio(out, sizeof(out));
  }
  player.Seek(player.Duration() / 2);
  now += 3000;
  player.ReadAudio(out, sizeof(out));
  return 0;
}
