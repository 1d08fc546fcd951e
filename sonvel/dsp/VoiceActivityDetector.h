#pragma once
#include <cstdint>

#include "AmrWbVadTables.h"

// Decides for each 20-ms frame at 16000 Hz whether it holds speech: the
// AMR-WB encoder's front end (decimation to 12.8 kHz, 50 Hz high-pass,
// pre-emphasis) followed by the AMR-WB voice activity detector, in floating
// point.
class VoiceActivityDetector {
 public:
  VoiceActivityDetector();

  // 1 speech, 0 no speech; -1 (state untouched) when count is not 320.
  int Detect(const int16_t* samples, int count);
  void Reset();

  double SpeechLevel() const { return speechLevel_; }

 private:
  void FrontEnd(const int16_t* samples, double* out);
  void FilterBank(const double* in, double* level);
  int Decide(const double* level, double powerSum);
  void UpdateStationarity(const double* level);
  void UpdateNoise(const double* level);
  int Hangover(bool lowPower, int hangLength, int burstLength);
  void EstimateSpeech(double inLevel);

  // Front end.
  double decimMemory_[2 * amrwbvad::kDecimHalf];
  double hpX1_, hpX2_, hpY1_, hpY2_;
  double preemphMemory_;

  // Detector.
  double background_[amrwbvad::kBands];
  double averageLevel_[amrwbvad::kBands];
  double oldLevel_[amrwbvad::kBands];
  double subLevel_[amrwbvad::kBands];
  double filter5_[5][2];
  double filter3_[6];
  int burstCount_, hangCount_, statCount_;
  int vadRegister_;  // 15 intermediate decisions, newest in bit 14
  int toneFlags_;    // 15 tone flags, newest in bit 14 (no tone source feeds it here)
  int spEstCount_, spMaxCount_;
  double spMax_;
  double speechLevel_;
  double prevPower_;
};
