// The real Vidro.dll loaded by name through the binding the protocol core
// hands to the call pages: every entry is found, a generated tone file is
// opened (with the open dialog too), played, paused and sought, and its PCM
// comes out of "GetAudioData" in the call's format sample for sample;
// damaged files are refused (with a box saying why when chosen in the
// dialog) and unknown handles without harm.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "ControlIds.h"
#include "CPlayerLibrary.h"
#include "OpenDialogAnswer.h"
#include "WavBuilder.h"
#include "WindowDriver.h"

using namespace vidrotest;

namespace {

// The call's format: 16-kHz 16-bit mono PCM.
const uint8_t kCallFormat[18] = {1, 0, 1, 0, 0x80, 0x3E, 0, 0, 0, 0x7D, 0, 0, 2, 0, 16, 0, 0, 0};

// Writes the bytes under the test output folder's vidro subfolder. It returns the path even when
// the file could not be written, so such a failure shows up as a refused open. A failure of
// CreateDirectoryA on a folder that already exists is ignored.
std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
  std::string dir = testsupport::OutputDir() + "\\vidro";
  ::CreateDirectoryA(testsupport::OutputDir().c_str(), nullptr);
  ::CreateDirectoryA(dir.c_str(), nullptr);
  std::string path = dir + "\\" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

class VidroLibrary : public ::testing::Test {
 protected:
  // Each test gets a freshly written tone file and a player library loaded from the program
  // folder, holding a player handle. TearDown unloads it.
  void SetUp() override {
    tone = Tone(1000, 16000, 2.0, 0.4);
    tonePath = WriteFile("tone.wav", MakeWav(tagWavSpec(), tone));
    ASSERT_TRUE(player.Load((testsupport::ProgramFolder() + "\\Vidro.dll").c_str()));
    ASSERT_NE(nullptr, player.GetHandle());
  }
  void TearDown() override { player.Unload(); }
  // The next n samples the call would fetch.
  std::vector<int16_t> Fetch(int n) {
    std::vector<int16_t> out(size_t(n), 0);
    // Two bytes per sample, since the call's format is mono 16-bit. A result of 0 or less gives an
    // empty vector.
    int bytes = player.GetAudioData(reinterpret_cast<uint8_t*>(out.data()), n * 2);
    out.resize(size_t(bytes > 0 ? bytes / 2 : 0));
    return out;
  }
  // llround rounds half away from zero, so a tone value of 0.5 gives 16383.5, which becomes 16384.
  int16_t ToneAt(size_t i) const { return int16_t(std::llround(tone[i] * 32767)); }

  CPlayerLibrary player;
  std::vector<double> tone;
  std::string tonePath;
};

TEST_F(VidroLibrary, EveryEntryIsFoundByName) {
  // Reads the binding object as kEntryCount pointers in kVidroEntryNames order, so the name
  // printed beside a null pointer is the entry that was not found.
  const void* const* entries = reinterpret_cast<const void* const*>(&player);
  for (int i = 0; i < CPlayerLibrary::kEntryCount; ++i) EXPECT_NE(nullptr, entries[i]) << kVidroEntryNames[i];
  EXPECT_NE(nullptr, player.m_hModule);
}

TEST_F(VidroLibrary, AToneFilePlaysIntoTheCallSampleForSample) {
  ASSERT_EQ(1, player.OpenFile(tonePath.c_str()));
  // The tone's sample count at 16000 per second gives 2.0 s.
  EXPECT_DOUBLE_EQ(2.0, player.GetDuration());
  ASSERT_EQ(1, player.SetWaveFormat(kCallFormat));
  EXPECT_EQ(1, player.Start());
  EXPECT_EQ(1, player.CanPlay());
  EXPECT_EQ(0, player.CanPause());
  ASSERT_EQ(1, player.Play());
  EXPECT_EQ(256, player.m_pfnGetVolume(player.GetHandle())) << "Play sets the full volume";
  EXPECT_EQ(1, player.CanPause());
  // After Start the sound begins at sample 0. Source and call both run at 16 kHz at full volume,
  // so the tone's samples come out unchanged.
  std::vector<int16_t> first = Fetch(320);
  ASSERT_EQ(320u, first.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(ToneAt(i), first[i]) << i;

  ASSERT_EQ(1, player.Pause());
  EXPECT_TRUE(Fetch(320).empty()) << "nothing while paused";
  // 1.5 s at 16000 samples per second is sample 24000, where the next fetch must begin.
  ASSERT_EQ(1, player.SetCurrentPosition(1.5));
  EXPECT_DOUBLE_EQ(1.5, player.GetCurrentPosition());
  ASSERT_EQ(1, player.Play());
  std::vector<int16_t> later = Fetch(160);
  ASSERT_EQ(160u, later.size());
  for (size_t i = 0; i < later.size(); ++i) ASSERT_EQ(ToneAt(24000 + i), later[i]) << i;

  // The page's volume (0 to 255 of 256) scales the sound.
  player.Pause();
  player.SetCurrentPosition(0.5);
  player.SetVolume(128);
  player.m_pfnPlay(player.GetHandle());
  std::vector<int16_t> half = Fetch(100);
  ASSERT_EQ(100u, half.size());
  // 0.5 s is sample 8000. Volume 128 halves each sample by integer division, so 13107 becomes
  // 6553.
  for (size_t i = 0; i < half.size(); ++i) ASSERT_EQ(ToneAt(8000 + i) * 128 / 256, half[i]) << i;

  EXPECT_EQ(1, player.SeekReverse());
  // After Close the duration is 0, Stop is not offered and nothing can be fetched.
  EXPECT_EQ(1, player.Close());
  EXPECT_DOUBLE_EQ(0.0, player.GetDuration());
  EXPECT_EQ(0, player.CanStop());
  EXPECT_TRUE(Fetch(320).empty());
}

// Start after Close opens the last file again, because VidroDll's Start keeps its path. That is
// why the pages' close-first order still plays the song chosen in the dialog.
TEST_F(VidroLibrary, ASongChosenInTheDialogPlaysAfterTheClosePagesDoFirst) {
  {
    COpenDialogAnswer answer(tonePath);
    ASSERT_EQ(1, player.OpenWithDialog());
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_DOUBLE_EQ(2.0, player.GetDuration());
  // The pages' order: close, the call's format, start, play.
  player.Close();
  ASSERT_EQ(1, player.SetWaveFormat(kCallFormat));
  ASSERT_EQ(1, player.Start());
  ASSERT_EQ(1, player.Play());
  std::vector<int16_t> first = Fetch(50);
  ASSERT_EQ(50u, first.size());
  EXPECT_EQ(ToneAt(10), first[10]);
  {
    // An empty answer leaves the dialog without a file, so nothing is opened and 0 comes back.
    COpenDialogAnswer cancel("");
    EXPECT_EQ(0, player.OpenWithDialog());
  }
}

TEST_F(VidroLibrary, ADamagedFileChosenInTheDialogIsExplainedInABox) {
  // These 13 bytes leave fewer than 8 bytes after offset 12, so the chunk walk finds nothing and
  // gives WAV_NO_FORMAT. Its reason text is the one it shares with WAV_BAD_FORMAT.
  std::string text = WriteFile("words.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'x'});
  std::string said;
  // Polls up to 300 times at 50 ms for the visible box, keeps its text and posts IDOK. That closes
  // the modal box so OpenWithDialog can return.
  std::thread box([&] {
    for (int i = 0; i < 300; ++i) {
      HWND found = ::FindWindowA("#32770", "播放");
      if (found && ::IsWindowVisible(found)) {
        said = testsupport::GetText(::GetDlgItem(found, testids::kMessageBoxText));
        ::PostMessageA(found, WM_COMMAND, IDOK, 0);
        return;
      }
      ::Sleep(50);
    }
  });
  {
    COpenDialogAnswer answer(text);
    EXPECT_EQ(0, player.OpenWithDialog());
  }
  box.join();
  // find must be 0: the text starts with the prefix and the reason, and the path follows on the
  // next line.
  EXPECT_EQ(0u, said.find("不能播放这个文件：文件的格式信息已损坏")) << said;
  EXPECT_NE(std::string::npos, said.find("words.wav")) << said;
  EXPECT_EQ(0, player.CanPlay());
}

TEST_F(VidroLibrary, DamagedFilesAndUnknownHandlesAreRefused) {
  std::vector<uint8_t> damaged = MakeWav(tagWavSpec(), tone);
  // Byte 20 is the coding's low byte when the format chunk directly follows the 12-byte RIFF head
  // and its own 8-byte header. Coding 2 is neither PCM nor float, so the result is
  // WAV_UNSUPPORTED.
  damaged[20] = 2;  // ADPCM
  std::string bad = WriteFile("adpcm.wav", damaged);
  std::string text = WriteFile("text.wav", {'h', 'e', 'l', 'l', 'o'});
  // Each path fails its own way: an unsupported coding, no RIFF head, CreateFileA failing on a
  // missing file, and an empty path that Open refuses before any lookup.
  for (const std::string& path : {bad, text, testsupport::OutputDir() + "\\vidro\\missing.wav", std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(0, player.OpenFile(path.c_str()));
    EXPECT_EQ(0, player.CanPlay());
    EXPECT_DOUBLE_EQ(0.0, player.GetDuration());
    EXPECT_EQ(0, player.Start());
  }
  EXPECT_EQ(0, player.SetWaveFormat(std::vector<uint8_t>(18, 0xFF).data()));
  // Handles start at 0x5649 and only grow, so 0x1234 is never one this library handed out, and
  // every entry refuses it.
  void* stranger = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(0, player.m_pfnOpen(stranger, tonePath.c_str()));
  EXPECT_EQ(0, player.m_pfnPlay(stranger));
  uint8_t buffer[64];
  EXPECT_EQ(0, player.m_pfnGetAudioData(stranger, buffer, sizeof buffer));
  // A null buffer is refused before the handle is looked up.
  EXPECT_EQ(0, player.m_pfnGetAudioData(player.GetHandle(), nullptr, 64));
  EXPECT_DOUBLE_EQ(0.0, player.m_pfnGetDuration(stranger));
  player.m_pfnRelease(stranger);
  // The entries for pictures and video answer that there are none.
  int w = 7, h = 7;
  // Both sizes are set to 0 even though the call fails.
  EXPECT_EQ(0, player.m_pfnGetVideoSize(player.GetHandle(), &w, &h));
  EXPECT_EQ(0, w + h);
  EXPECT_EQ(0, player.StepFrame());
  EXPECT_EQ(0, player.SetVideoSizeEx(320, 240, 24));
  uint8_t format[18] = {};
  // No SetWaveFormat succeeded on this handle, because the 0xFF block was refused before the
  // lookup. The default format therefore comes back and must match kCallFormat.
  EXPECT_EQ(1, player.m_pfnGetWaveFormat(player.GetHandle(), format));
  EXPECT_EQ(0, memcmp(format, kCallFormat, 18));
}

}  // namespace
