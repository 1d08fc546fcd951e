#pragma once
// Figures of the AMR-WB voice activity detector and of the encoder front end
// that feeds it (3GPP TS 26.194 / 26.204), written here in floating point at
// the signal scale of the standard's 16-bit reference.

namespace amrwbvad {

// Decimation 16000 -> 12800 Hz: interpolation filter with 15 taps on each
// side at a resolution of 1/4 sample, in Q14 (its gain includes the 4/5 of
// the rate change). Row = fractional position 0..3.
const int kDecimTaps = 30;
const int kDecimHalf = 15;
const short kDecimFilterQ14[4][kDecimTaps] = {
    {-5, 24, -50, 54, 0, -128, 294, -408, 344, 0, -647, 1505, -2379, 3034, 13107,
     3034, -2379, 1505, -647, 0, 344, -408, 294, -128, 0, 54, -50, 24, -5, 0},
    {-6, 19, -26, 0, 77, -188, 270, -233, 0, 434, -964, 1366, -1293, 0, 12254,
     6575, -2746, 1030, 0, -507, 601, -441, 198, 0, -95, 99, -58, 18, 0, -1},
    {-3, 9, 0, -41, 111, -170, 153, 0, -295, 649, -888, 770, 0, -1997, 9894,
     9894, -1997, 0, 770, -888, 649, -295, 0, 153, -170, 111, -41, 0, 9, -3},
    {-1, 0, 18, -58, 99, -95, 0, 198, -441, 601, -507, 0, 1030, -2746, 6575,
     12254, 0, -1293, 1366, -964, 434, 0, -233, 270, -188, 77, 0, -26, 19, -6}};

// 50 Hz high-pass at 12.8 kHz.
const double kHp50B[3] = {0.989501953125, -1.97900390625, 0.989501953125};
const double kHp50A1 = 1.9788818359375;  // 16211 / 8192
const double kHp50A2 = -0.9791259765625;  // -8021 / 8192
const double kPreemphasis = 0.68;

const int kFrame = 256;   // samples at 12.8 kHz per 20 ms
const int kBands = 12;

// Filter bank: fifth-order (two coefficients) and third-order all-pass splits.
const double kCoeff5First = 0.670013;   // 21955 / 32768
const double kCoeff5Second = 0.195007;  // 6390 / 32768
const double kCoeff3 = 0.407806;        // 13363 / 32768

// Per band: samples counted from the previous frame (count1) and in all
// (count2), index step and start in the filter-bank buffer, and level scale
// (2^(shift - 16)). Bands from 0-200 Hz up to 4.8-6.4 kHz.
struct BandLayout {
  int count1, count2, step, start;
  double scale;
};
const BandLayout kBandLayout[kBands] = {
    {2, 8, 32, 0, 2.0},    {2, 8, 32, 16, 2.0},   {2, 8, 32, 24, 2.0},  {2, 8, 32, 8, 2.0},
    {4, 16, 16, 12, 1.0},  {4, 16, 16, 4, 1.0},   {4, 16, 16, 6, 1.0},  {4, 16, 16, 14, 1.0},
    {8, 32, 8, 2, 0.5},    {8, 32, 8, 3, 0.5},    {8, 32, 8, 7, 0.5},   {16, 64, 4, 1, 0.25}};

// Decision thresholds (signal-to-noise units) and their dependence on the
// noise level and the speech level, both on the standard's log2 scale
// ilog2(x) = 1024 x (31 - log2 x).
const double kThrMin = 1.6;
const double kThrHigh = 6.0;
const double kThrLow = 1.7;
const double kNoP1 = 31744.0;  // ilog2(1)
const double kNoP2 = 19786.0;  // ilog2(0.1 x 32767)
const double kSpChMin = -0.75;
const double kSpChMax = 0.75;
const double kSpP1 = 22527.0;  // ilog2(2050 / 4)
const double kSpP2 = 17832.0;  // ilog2(2050 x 4)

// Hangover and burst lengths (frames) against the threshold.
const int kHangHigh = 12;
const int kHangLow = 2;
const double kHangP1 = kThrLow;
const double kHangP2 = 4.0;
const int kBurstHigh = 8;
const int kBurstLow = 3;
const double kBurstP1 = kThrHigh;
const double kBurstP2 = kThrLow;

// Speech level estimation.
const int kSpEstCount = 80;
const int kSpActivityCount = 25;
const double kAlphaSpUp = 1.0 - 0.85;
const double kAlphaSpDown = 1.0 - 0.85;
const double kNomLevel = 2050.0;  // about -26 dBov
const double kMinSpeechLevel1 = kNomLevel * 0.063;
const double kMinSpeechLevel2 = kNomLevel * 0.2;
const double kMinSpeechSnr = 1.0;  // 0 dB

// Background noise estimate update rates.
const double kAlphaUp1 = 1.0 - 0.95;
const double kAlphaDown1 = 1.0 - 0.936;
const double kAlphaUp2 = 1.0 - 0.985;
const double kAlphaDown2 = 1.0 - 0.943;
const double kAlpha3 = 1.0 - 0.95;
const double kAlpha4 = 1.0 - 0.9;
const double kAlpha5 = 1.0 - 0.5;

// Stationarity detection.
const int kStatCount = 20;
const double kStatThrLevel = 184.0;
const double kStatThr = 1000.0;

const double kNoiseMin = 40.0;
const double kNoiseMax = 20000.0;
const double kNoiseInit = 150.0;

// Frame power (sum of 2 x^2 over this and the previous frame).
const double kVadPowLow = 30000.0;
const double kPowToneThr = 686080.0;

}  // namespace amrwbvad
