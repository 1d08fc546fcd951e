/*
 * Decodes picture files with GDI+ into CPictureImage objects and keeps them per path in one
 * process-wide CPictureCache, for views to draw scaled, animate by elapsed time and copy into DIB
 * bitmaps. Get stamps the file by write time and size and loads it through LoadPictureFile.
 * LoadPictureFile reads the whole file into a memory stream, so no file handle stays open, then
 * takes the size, the frame count and each frame's delay. Failed loads are cached as null and
 * tried again only when the stamp changes; loaded pictures are never freed. FitPicture scales
 * sizes down proportionally for layout.
 */
#include "PictureCache.h"

#include <gdiplus.h>

#include <algorithm>
#include <memory>

#include "HestelModule.h"

namespace hestel {

namespace {

// Pictures with a side larger than this many pixels are refused by LoadPictureFile.
const int kMaxPictureSide = 16384;

// Converts through code page 936 in two calls. The first asks for the length including the
// terminator, the second fills the string, and the terminator is then cut off. A path that cannot
// be converted gives an empty string, which ReadIntoMemory treats as failure.
std::wstring Wide(const std::string& s) {
  int n = MultiByteToWideChar(936, 0, s.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, s.c_str(), -1, &w[0], n);
  w.resize(static_cast<size_t>(n - 1));
  return w;
}

// A change marker: the last write time XORed with the low 32 bits of the size shifted left by 7.
// Zero stands for a missing file or a folder, and Get then does not try to load.
unsigned long long StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32 |
          data.ftLastWriteTime.dwLowDateTime) ^
         (static_cast<unsigned long long>(data.nFileSizeLow) << 7);
}

// The file's bytes in a stream of memory, read while sharing the file with
// every other user. GDI+ keeps a file it decodes from open, writing and
// deleting denied, for as long as the picture lives, and pictures live to
// the end of the process: a file shown once could not be written again (the
// chat window's icon of a received file's kind, written anew for each file)
// nor deleted by the user.
IStream* ReadIntoMemory(const std::string& path) {
  std::wstring wide = Wide(path);
  if (wide.empty()) return nullptr;
  // Sharing read, write and delete lets this open succeed alongside other handles that write or
  // delete, and lets such handles be opened while this one exists.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size = {};
  HGLOBAL memory = nullptr;
  // Only files from 1 byte up to below 0x7FFFFFFF bytes are read. The allocation happens inside
  // the condition, only after every size check has passed.
  bool ok = GetFileSizeEx(file, &size) && size.HighPart == 0 && size.LowPart > 0 && size.LowPart < 0x7FFFFFFF &&
            (memory = GlobalAlloc(GMEM_MOVEABLE, size.LowPart)) != nullptr;
  if (ok) {
    void* bytes = GlobalLock(memory);
    DWORD read = 0;
    // A read of fewer bytes than the size counts as failure.
    ok = bytes && ReadFile(file, bytes, size.LowPart, &read, nullptr) && read == size.LowPart;
    if (bytes) GlobalUnlock(memory);
  }
  // The handle is closed on every path before any stream exists, so no hold on the file outlives
  // this call.
  CloseHandle(file);
  IStream* stream = nullptr;
  if (ok && CreateStreamOnHGlobal(memory, TRUE, &stream) == S_OK) return stream;  // the stream frees the memory
  // Reached only on failure; the memory is freed here because no stream took it over.
  if (memory) GlobalFree(memory);
  return nullptr;
}

}  // namespace

CPictureImage* LoadPictureFile(const std::string& path) {
  // GDI+ must be started before an Image is made; this is asked on each load.
  if (!EnsureGdiplus()) return nullptr;
  IStream* stream = ReadIntoMemory(path);
  if (!stream) return nullptr;
  // The picture holds the stream (and reads its frames from it) as long as it lives.
  std::unique_ptr<Gdiplus::Image> image(new Gdiplus::Image(stream));
  // The local reference is released at once, leaving the image's reference as the one that keeps
  // the stream alive.
  stream->Release();
  // A file that is not a picture gives an object with a failed status.
  if (image->GetLastStatus() != Gdiplus::Ok) return nullptr;
  int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
  // Zero sizes and sides over kMaxPictureSide are refused; the unique_ptr frees the image on these
  // returns.
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
  std::unique_ptr<CPictureImage> picture(new CPictureImage());
  picture->m_width = w;
  picture->m_height = h;
  UINT frames = 1;
  // Only the first frame dimension is checked, and its frame count is used only if it is the time
  // dimension; any other kind leaves one frame. At most 4 ids are fetched.
  UINT dimensions = image->GetFrameDimensionsCount();
  if (dimensions > 0) {
    GUID ids[4];
    if (image->GetFrameDimensionsList(ids, std::min<UINT>(dimensions, 4)) == Gdiplus::Ok &&
        ids[0] == Gdiplus::FrameDimensionTime)
      frames = image->GetFrameCount(&ids[0]);
  }
  if (frames < 1) frames = 1;
  // The frame count is kept within 1..512. Every frame starts with a 100 ms delay, which stays
  // wherever the file gives no delay.
  if (frames > 512) frames = 512;
  picture->m_delays.assign(frames, 100);
  if (frames > 1) {
    UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
    if (size > sizeof(Gdiplus::PropertyItem)) {
      std::vector<char> buffer(size);
      Gdiplus::PropertyItem* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
      if (image->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok && item->value) {
        // The delay property holds one 4-byte little-endian value per frame, in hundredths of a
        // second. count bounds the loop, so a short property is never read past its end. Example:
        // bytes 05 00 00 00 give 5, that is 50 ms; a value of 2 gives 20 ms, raised to 50.
        UINT count = item->length / 4;
        const unsigned char* bytes = static_cast<const unsigned char*>(item->value);
        for (UINT i = 0; i < frames && i < count; ++i) {
          DWORD centis = bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                         static_cast<DWORD>(bytes[4 * i + 3]) << 24;
          picture->m_delays[i] = std::max<DWORD>(centis * 10, 50);  // browsers also slow 0 delays down
        }
      }
    }
  }
  // m_total is the loop length that FrameAt wraps by; delays of 100, 200 and 50 give 350.
  for (DWORD d : picture->m_delays) picture->m_total += d;
  picture->m_image = image.release();
  return picture.release();
}

CPictureImage::~CPictureImage() { delete m_image; }

// Subtracts each delay in turn until the remainder falls inside one. Example with delays 100, 200,
// 50: elapsed 420 wraps to 70, below 100, so frame 0. Elapsed 450 wraps to 100, which is not below
// 100, leaving 0, which is below 200, so frame 1.
int CPictureImage::FrameAt(DWORD elapsedMs) const {
  if (m_delays.size() <= 1 || m_total == 0) return 0;
  DWORD t = elapsedMs % m_total;
  for (size_t i = 0; i < m_delays.size(); ++i) {
    if (t < m_delays[i]) return static_cast<int>(i);
    t -= m_delays[i];
  }
  return 0;
}

bool CPictureImage::Draw(HDC dc, const RECT& rect, int frame) {
  if (!m_image) return false;
  // The active frame is switched only when frame differs from the last one selected. m_shownFrame
  // must therefore always match the image's active frame.
  if (Animated() && frame != m_shownFrame) {
    m_image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(frame));
    m_shownFrame = frame;
  }
  Gdiplus::Graphics graphics(dc);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  return graphics.DrawImage(m_image, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                            static_cast<INT>(rect.right - rect.left),
                            static_cast<INT>(rect.bottom - rect.top)) == Gdiplus::Ok;
}

HBITMAP CPictureImage::MakeBitmap(int width, int height) {
  if (!m_image || width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height gives a top-down DIB; 32 bits per pixel with DIB_RGB_COLORS.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!bitmap) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  // The white fill comes first, so transparent parts of the picture come out white in the bitmap.
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  // Afterwards frame 0 is the active frame and m_shownFrame agrees with it, so the bitmap always
  // holds the first frame.
  if (Animated() && m_shownFrame != 0) {
    m_image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, 0);
    m_shownFrame = 0;
  }
  Draw(dc, all, 0);
  // The old object is selected back before DeleteDC, so the returned bitmap, owned by the caller,
  // is no longer selected into any DC.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

CPictureCache& CPictureCache::Instance() {
  // Created once and never deleted, so CPictureImage pointers handed out stay valid even during
  // static destruction.
  static CPictureCache* cache = new CPictureCache();  // pictures live to the end of the process
  return *cache;
}

// Stamps the file on every call, even when the entry is already loaded.
CPictureImage* CPictureCache::Get(const std::string& path) {
  if (path.empty()) return nullptr;
  unsigned long long stamp = StampOf(path);
  auto found = m_entries.find(path);
  if (found != m_entries.end()) {
    tagEntry& entry = found->second;
    // A loaded picture is returned as it is, even if the file changed. A failed entry returns null
    // while its stamp is unchanged. Example: the first Get on a missing file stores stamp 0 and
    // null; once the file appears, its stamp differs and loading is tried.
    if (entry.image || entry.stamp == stamp) return entry.image;
    entry.stamp = stamp;  // the file changed since it failed: try again
    entry.image = stamp ? LoadPictureFile(path) : nullptr;
    return entry.image;
  }
  tagEntry entry;
  entry.stamp = stamp;
  entry.image = stamp ? LoadPictureFile(path) : nullptr;
  // Failures are stored as well, so a path that cannot load is not reloaded on every draw.
  m_entries[path] = entry;
  return entry.image;
}

// Only failed entries are removed, so the next Get tries again whatever the stamp. A loaded entry
// stays, and its pointer stays valid.
void CPictureCache::Forget(const std::string& path) {
  auto found = m_entries.find(path);
  if (found != m_entries.end() && !found->second.image) m_entries.erase(found);
}

// Shrinks by width first, then by height on that result, and never enlarges; a limit of zero or
// less means no limit. Example: 400x300 into 200x100 gives 200x150 from the width, then 133x100
// from the height (integer division). Sides are at least 1, and a non-positive input size gives
// 0x0.
SIZE FitPicture(int w, int h, int maxW, int maxH) {
  SIZE s = {w, h};
  if (w <= 0 || h <= 0) return SIZE{0, 0};
  if (maxW > 0 && s.cx > maxW) {
    s.cy = static_cast<LONG>(static_cast<long long>(s.cy) * maxW / s.cx);
    s.cx = maxW;
  }
  if (maxH > 0 && s.cy > maxH) {
    s.cx = static_cast<LONG>(static_cast<long long>(s.cx) * maxH / s.cy);
    s.cy = maxH;
  }
  if (s.cx < 1) s.cx = 1;
  if (s.cy < 1) s.cy = 1;
  return s;
}

}  // namespace hestel
