// Feeds the echo canceller's frame pipeline a sequence of operations taken
// from the input: near and far frames of any length and content, in any
// order, with echo cancellation and automatic gain switched on and off.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "AudioFrame.h"
#include "EchoCanceller.h"
#include "IVolumeControl.h"

namespace {
// A microphone control whose limits and level the input sets; SetVolume keeps only levels from
// minimum to 65535, while case 3 writes the fields directly, so a level below the minimum (byte 0
// gives -2000) can reach the canceller.
class FuzzVolume : public IVolumeControl {
 public:
  int Enabled() override { return 1; }
  int Steps() override { return 0; }
  int Minimum() override { return minimum; }
  int Maximum() override { return 65535; }
  int GetVolume() override { return volume; }
  void SetVolume(int v) override {
    if (v >= minimum && v <= 65535) volume = v;
  }
  int volume = 20000;
  int minimum = 0;
};

// Stands in for the caller: reads the frame's vad and every sample handed over, and the volatile
// sum keeps those reads from being dropped.
void Deliver(void*, AudioFrame* frame, const int16_t* samples, int lenBytes) {
  // Touch what the caller would read.
  volatile int sum = frame ? frame->vad : 0;
  for (int i = 0; samples && i < lenBytes / 2; ++i) sum = sum + samples[i];
}

// Gives input bytes in order and zero once they run out, so a cut-short operation still gets all
// its arguments.
struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  bool More() const { return at < size; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  EchoCanceller ec;
  FuzzVolume mic;
  ec.SetCallback(nullptr, &Deliver);
  ec.SetMicrophoneControl(&mic);
  ec.Init(16000, 20);
  AudioFrame* nearDevice = new AudioFrame(640);
  AudioFrame* farDevice = new AudioFrame(640);
  // The low three bits of each code byte choose the operation; at most 400 run.
  for (int op = 0; op < 400 && in.More(); ++op) {
    const uint8_t code = in.Byte();
    switch (code % 8) {
      case 0:
      case 1: {  // a frame of some size: mostly whole frames, sometimes not
        const uint8_t lenCode = in.Byte();
        // Codes below 200 give a whole 640-byte frame; 200 to 255 give 0 to 1320 bytes in steps of
        // 24, so 205 gives 120.
        const int len = lenCode < 200 ? 640 : (lenCode - 200) * 24;
        AudioFrame*& device = code % 8 == 0 ? nearDevice : farDevice;
        if (device->len != len) {
          delete device;
          device = new AudioFrame(len);
        }
        const uint8_t fill = in.Byte();
        for (int i = 0; i < device->SampleCount(); ++i) {
          // Fill bits 0 give silence, 1 big-endian samples from the input, 2 and 3 a pattern from
          // the index and fill byte.
          const int16_t v = static_cast<int16_t>((fill & 3) == 0 ? 0 : (fill & 3) == 1 ? (in.Byte() << 8) | in.Byte()
                                                                                       : (i * fill * 97) & 0xFFFF);
          device->data[i] = v;
        }
        const int before = device->len;
        if (code % 8 == 0)
          ec.OnNearFrame(&device);
        else
          ec.OnFarFrame(&device);
        // The handlers take the frame by address and may swap it; a null or a full frame handed
        // back shorter stops the run.
        if (!device || (before == 640 && device->len != 640)) __builtin_trap();  // never null, never shrunk
        break;
      }
      case 2:
        ec.SetAec(in.Byte() & 1);
        break;
      case 3:
        ec.SetAutoGain(in.Byte() & 1);
        // Minimum ranges 0 to 76500, volume -2000 to 64300.
        mic.minimum = in.Byte() * 300;
        mic.volume = in.Byte() * 260 - 2000;
        break;
      case 4:
        ec.Init(in.Byte() < 128 ? 16000 : 8000, in.Byte() < 128 ? 20 : 10);
        break;
      case 5:
        // Only bytes below 16, one in sixteen, reset the canceller.
        if (in.Byte() < 16) ec.Reset();
        break;
      case 6: {
        int16_t buffer[320];
        const int len = (in.Byte() % 11) * 64;
        std::memset(buffer, 0, sizeof(buffer));
        ec.PreparePlayback(buffer, len);
        break;
      }
      default:
        // An even byte detaches the control, so frames also run with none.
        ec.SetMicrophoneControl(in.Byte() & 1 ? &mic : nullptr);
        break;
    }
  }
  delete nearDevice;
  delete farDevice;
  return 0;
}
