// Vidro.dll, the media player library: the 35 entries of the player binding
// (VidroExports.h) over the player core. Sound files are WAV; the player
// plays on its own clock and hands its sound out as PCM through
// "GetAudioData" (it has no sound device of its own and makes no video, so
// the video entries answer 0). Handles are numbers handed out by
// "Initialize": any other value, or one released, is refused by every entry.
#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "VidroExports.h"
#include "CWavPlayer.h"

namespace {

using vidro::CWavPlayer;

// A file read at any offset (64-bit), for the player core.
class CFileSource : public vidro::IByteSource {
 public:
  explicit CFileSource(HANDLE file) : m_file(file) {
    LARGE_INTEGER size = {};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) m_size = uint64_t(size.QuadPart);
  }
  ~CFileSource() override { ::CloseHandle(m_file); }
  uint64_t Size() const override { return m_size; }
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    if (offset > m_size || n > m_size - offset || n > 0x7FFFFFFF) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    DWORD read = 0;
    return ::SetFilePointerEx(m_file, at, nullptr, FILE_BEGIN) && ::ReadFile(m_file, out, DWORD(n), &read, nullptr) &&
           read == n;
  }

 private:
  HANDLE m_file;
  uint64_t m_size = 0;
  std::mutex m_lock;
};

struct tagPlayer {
  CWavPlayer player{[] { return int64_t(::GetTickCount64()); }};
  HWND owner = nullptr;
  std::string path;  // the file last opened: "Start" opens it again after a "Close"
};

std::mutex g_lock;
std::map<uintptr_t, std::shared_ptr<tagPlayer>> g_players;
uintptr_t g_nextHandle = 0x5649;

std::shared_ptr<tagPlayer> Find(void* handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_players.find(reinterpret_cast<uintptr_t>(handle));
  return it == g_players.end() ? nullptr : it->second;
}

const char* ReasonText(vidro::EWavResult result) {
  switch (result) {
    case vidro::WAV_NOT_RIFF: return "这不是 WAV 声音文件";
    case vidro::WAV_NO_FORMAT:
    case vidro::WAV_BAD_FORMAT: return "文件的格式信息已损坏";
    case vidro::WAV_UNSUPPORTED: return "不支持这种声音编码";
    case vidro::WAV_NO_DATA: return "文件里没有声音数据";
    default: return "无法读取文件";
  }
}

// A file that cannot be played leaves the open one (and the one "Start"
// opens again) as it was.
vidro::EWavResult OpenPath(tagPlayer& p, const char* path) {
  HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return vidro::WAV_READ_ERROR;
  vidro::EWavResult result = p.player.Open(std::unique_ptr<vidro::IByteSource>(new CFileSource(file)));
  if (result == vidro::WAV_OK) p.path = path;
  return result;
}

template <class F>
int With(void* handle, F f) {
  std::shared_ptr<tagPlayer> p = Find(handle);
  return p ? f(*p) : 0;
}

}  // namespace

extern "C" {

void* Initialize() {
  std::lock_guard<std::mutex> guard(g_lock);
  uintptr_t handle = g_nextHandle++;
  g_players[handle] = std::make_shared<tagPlayer>();
  return reinterpret_cast<void*>(handle);
}

void Release(void* handle) {
  std::shared_ptr<tagPlayer> p;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_players.find(reinterpret_cast<uintptr_t>(handle));
    if (it == g_players.end()) return;
    p = it->second;
    g_players.erase(it);
  }
  p->player.Close();
}

// The standard open dialog for WAV files; a file that cannot be played is
// explained in a box. Non-zero when a file was chosen and opened.
int OpenWithDialog(void* handle) {
  return With(handle, [](tagPlayer& p) {
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = p.owner && ::IsWindow(p.owner) ? p.owner : ::GetActiveWindow();
    ofn.lpstrFilter = "WAV 声音文件 (*.wav)\0*.wav\0所有文件 (*.*)\0*.*\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = "选择要播放的声音文件";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameA(&ofn)) return 0;
    vidro::EWavResult result = OpenPath(p, path);
    if (result == vidro::WAV_OK) return 1;
    std::string text = std::string("不能播放这个文件：") + ReasonText(result) + "\n" + path;
    ::MessageBoxA(ofn.hwndOwner, text.c_str(), "播放", MB_OK | MB_ICONWARNING);
    return 0;
  });
}

int Open(void* handle, const char* path) {
  if (!path || !*path) return 0;
  return With(handle, [path](tagPlayer& p) { return OpenPath(p, path) == vidro::WAV_OK ? 1 : 0; });
}

// Sound files have no picture to capture.
int CaptureBitmap(void*, const char*) { return 0; }

// The format GetAudioData hands out, into an 18-byte WAVEFORMATEX.
int GetWaveFormat(void* handle, void* waveFormat) {
  if (!waveFormat) return 0;
  return With(handle, [waveFormat](tagPlayer& p) {
    vidro::WaveFormatFromPcmFormat(p.player.OutputFormat(), static_cast<uint8_t*>(waveFormat));
    return 1;
  });
}

int GetVideoSize(void*, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return 0;
}

int SetVideoSize(void*, int, int) { return 0; }

void Close(void* handle) {
  With(handle, [](tagPlayer& p) { return p.player.Close(), 1; });
}

int Play(void* handle) { return With(handle, [](tagPlayer& p) { return int(p.player.Play()); }); }
// Cues the open file at its beginning; after a "Close" the file last opened
// is opened again.
int Start(void* handle) {
  return With(handle, [](tagPlayer& p) {
    if (!p.player.IsOpen() && !p.path.empty()) {
      std::string path = p.path;
      if (OpenPath(p, path.c_str()) != vidro::WAV_OK) return 0;
    }
    return int(p.player.Start());
  });
}
int Stop(void* handle) { return With(handle, [](tagPlayer& p) { return int(p.player.Stop()); }); }
int Pause(void* handle) { return With(handle, [](tagPlayer& p) { return int(p.player.Pause()); }); }

int SeekForward(void* handle) {
  return With(handle, [](tagPlayer& p) { return int(p.player.SeekBy(CWavPlayer::kSeekStep)); });
}
int SeekReverse(void* handle) {
  return With(handle, [](tagPlayer& p) { return int(p.player.SeekBy(-CWavPlayer::kSeekStep)); });
}

int SetMute(void* handle, int mute) {
  return With(handle, [mute](tagPlayer& p) { return p.player.SetMute(mute != 0), 1; });
}

double GetCurrentPosition(void* handle) {
  std::shared_ptr<tagPlayer> p = Find(handle);
  return p ? p->player.Position() : 0.0;
}

double GetDuration(void* handle) {
  std::shared_ptr<tagPlayer> p = Find(handle);
  return p ? p->player.Duration() : 0.0;
}

int SetCurrentPosition(void* handle, double seconds) {
  return With(handle, [seconds](tagPlayer& p) { return int(p.player.Seek(seconds)); });
}

int GetCanOpen(void* handle) { return With(handle, [](tagPlayer&) { return 1; }); }
int GetCanClose(void* handle) {
  return With(handle, [](tagPlayer& p) { return int(p.player.IsOpen()); });
}
int GetCanPlay(void* handle) {
  return With(handle, [](tagPlayer& p) { return int(p.player.CanPlay()); });
}
int GetCanStop(void* handle) {
  return With(handle, [](tagPlayer& p) { return int(p.player.CanStop()); });
}
int GetCanPause(void* handle) {
  return With(handle, [](tagPlayer& p) { return int(p.player.CanPause()); });
}
int GetCanFastForward(void* handle) {
  return With(handle, [](tagPlayer& p) { return int(p.player.CanSeek()); });
}
int GetCanFastReverse(void* handle) {
  return With(handle, [](tagPlayer& p) { return int(p.player.CanSeek()); });
}

int GetAudioData(void* handle, uint8_t* buffer, int bytes) {
  if (!buffer || bytes <= 0) return 0;
  return With(handle, [buffer, bytes](tagPlayer& p) { return p.player.ReadAudio(buffer, bytes); });
}

// The window the open dialog and its boxes belong to.
int SetOwner(void* handle, void* window) {
  return With(handle, [window](tagPlayer& p) { return p.owner = static_cast<HWND>(window), 1; });
}

int SetWaveFormat(void* handle, const void* waveFormat) {
  vidro::tagPcmFormat format;
  if (!vidro::PcmFormatFromWaveFormat(static_cast<const uint8_t*>(waveFormat), &format)) return 0;
  return With(handle, [&format](tagPlayer& p) { return int(p.player.SetOutputFormat(format)); });
}

// No video frames are made.
int SetVideoSizeEx(void*, int, int, int) { return 0; }
int SetVideoCallBack(void*, void*, void*) { return 0; }
// The sound is fetched with GetAudioData instead.
int SetAudioCallBack(void*, void*, void*) { return 0; }

int SetVolume(void* handle, int volume) {
  return With(handle, [volume](tagPlayer& p) { return p.player.SetVolume(volume), 1; });
}
int GetVolume(void* handle) {
  return With(handle, [](tagPlayer& p) { return p.player.Volume(); });
}

int StepAFrame(void*) { return 0; }

}  // extern "C"

// Each entry has the type its field in the binding has.
static_assert(std::is_same<decltype(&Initialize), PFN_VIDRO_INITIALIZE>::value, "Initialize");
static_assert(std::is_same<decltype(&GetAudioData), PFN_VIDRO_GET_AUDIO_DATA>::value, "GetAudioData");
static_assert(std::is_same<decltype(&SetWaveFormat), PFN_VIDRO_SET_WAVE_FORMAT>::value, "SetWaveFormat");
static_assert(std::is_same<decltype(&GetCurrentPosition), PFN_VIDRO_SECONDS>::value, "GetCurrentPosition");
static_assert(std::is_same<decltype(&SetCurrentPosition), PFN_VIDRO_SET_POSITION>::value, "SetCurrentPosition");
static_assert(std::is_same<decltype(&SetVideoSizeEx), PFN_VIDRO_SET_VIDEO_SIZE_EX>::value, "SetVideoSizeEx");
static_assert(std::is_same<decltype(&Close), PFN_VIDRO_HANDLE>::value, "Close");
