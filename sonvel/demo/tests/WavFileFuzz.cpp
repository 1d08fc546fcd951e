/*
 * Fuzz entry point: feeds arbitrary bytes to ParseWav and discards the outcome.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tagWavAudio audio;
  std::string error;
  ParseWav(data, size, &audio, &error);
  return 0;
}
