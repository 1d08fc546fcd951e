#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 16-bit PCM WAV files: reading (one or two channels, mixed down to mono)
// and writing (mono). Every length and offset of the file is checked; a
// file that is not understood gives false and an explanation.
struct tagWavAudio {
  int rate = 0;
  std::vector<int16_t> samples;  // mono
};

bool ParseWav(const uint8_t* data, size_t size, tagWavAudio* audio, std::string* error);
bool ReadWavFile(const char* path, tagWavAudio* audio, std::string* error);
bool WriteWavFile(const char* path, int rate, const std::vector<int16_t>& samples);
