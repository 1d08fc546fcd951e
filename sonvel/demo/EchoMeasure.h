#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Measures on a loopback recording: what was played (the far end) beside
// what came back through the capture path, both at 16000 Hz.
namespace echo_measure {

// The lag, in samples from minLag to maxLag, at which the captured stream
// best matches the played one (normalised cross-correlation over the window
// from sample `from` of the played stream, `length` samples long); false
// when the streams are too short for the range. The played sample i comes
// back as the captured sample i + lag: below zero where the capture started
// after the playback by more than the echo takes to come back.
bool EstimateLag(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, size_t from, size_t length,
                 int minLag, int maxLag, int* lag, double* correlation);

// 10 log10 of the played power over the captured power, the captured stream
// read `lag` samples later (earlier when below zero), over samples
// [from, to) of the played stream, less those without a captured sample.
// Positive: the capture is quieter than what was played.
double ReductionDb(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, int lag, size_t from,
                   size_t to);

// The median of ReductionDb over windows of `window` samples in [from, to),
// leaving out the windows in which the far end is quiet (more than 10 dB
// under its mean over the stretch): the reduction the canceller holds, not
// what a single moment of realignment costs.
double MedianReductionDb(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, int lag,
                         size_t from, size_t to, size_t window);

double PowerDb(const int16_t* samples, size_t count);

}  // namespace echo_measure
