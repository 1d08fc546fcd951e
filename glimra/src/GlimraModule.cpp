#include "GlimraModule.h"

#include <ModuleFolder.h>
#include <gdiplus.h>
#include <objidl.h>

#include <mutex>
#include <vector>

#include "CatalogueNames.h"
#include "GridGeometry.h"

namespace glimra {

namespace {

HINSTANCE g_hModule = nullptr;

// Pictures larger than this are not emoticons; they are not loaded.
const DWORD kMaxPictureBytes = 16u * 1024u * 1024u;

bool ReadWhole(const std::string& path, std::string* bytes, DWORD limit) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart <= static_cast<LONGLONG>(limit);
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = bytes->empty() ||
         (::ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) && read == bytes->size());
  }
  ::CloseHandle(file);
  return ok;
}

// Replaces a file by another. A file another program has open at that
// moment (a backup or a virus scanner reading the catalogue, or a second
// program of the user's) cannot be replaced: the replace is tried again for
// up to a second and a half before it fails, so a reader that happens to
// look at the catalogue does not cost the user the edit being saved.
bool MoveOverFile(const std::string& from, const std::string& to) {
  const DWORD kTries = 60, kPauseMs = 25;
  for (DWORD i = 0;; ++i) {
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = ::GetLastError();
    if (i + 1 >= kTries || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(kPauseMs);
  }
}

// The catalogue on the Windows file system. A save goes to a temporary file
// that is flushed and then renamed over the catalogue.
class CWindowsCatalogueFiles : public ICatalogueFiles {
 public:
  bool Exists(const std::string& path) override {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  bool CreateFolder(const std::string& path) override {
    return ::CreateDirectoryA(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS || Keep();
  }
  bool ReadText(const std::string& path, std::string* text) override {
    return ReadWhole(path, text, 64u * 1024u * 1024u) || Keep();
  }
  bool WriteText(const std::string& path, const std::string& text) override {
    std::string temp = path + ".tmp";
    HANDLE file = ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Keep();
    DWORD written = 0;
    bool ok = text.empty() || (::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                               written == text.size());
    ok = ok && ::FlushFileBuffers(file);
    if (!ok) Keep();
    ::CloseHandle(file);
    ok = ok && (MoveOverFile(temp, path) || Keep());
    if (!ok) ::DeleteFileA(temp.c_str());
    return ok;
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    return MoveOverFile(from, to) || Keep();
  }
  unsigned long LastError() override { return t_error; }

 private:
  // Keeps the failed call's code for LastError; false, the failure.
  static bool Keep() {
    t_error = ::GetLastError();
    return false;
  }
  static thread_local DWORD t_error;
};

thread_local DWORD CWindowsCatalogueFiles::t_error = 0;

// GDI+ is started once for the process and left running: pictures may be
// drawn until the very end.
void StartGdiplus() {
  static std::once_flag once;
  std::call_once(once, [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  });
}

// A picture from the file's bytes: the file is not kept open, so it can be
// replaced or removed while the picture is shown. null when GDI+ cannot
// read it (a Gdiplus::Image that failed is never used).
Gdiplus::Image* LoadPicture(const std::string& path) {
  std::string bytes;
  if (!ReadWhole(path, &bytes, kMaxPictureBytes) || bytes.empty()) return nullptr;
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return nullptr;
  void* target = ::GlobalLock(memory);
  memcpy(target, bytes.data(), bytes.size());
  ::GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    ::GlobalFree(memory);
    return nullptr;
  }
  StartGdiplus();
  Gdiplus::Image* image = new Gdiplus::Image(stream, FALSE);
  stream->Release();  // the picture holds its own reference
  if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0) {
    delete image;
    return nullptr;
  }
  return image;
}

}  // namespace

HINSTANCE GlimraModule() { return g_hModule; }
void SetGlimraModule(HINSTANCE hModule) { g_hModule = hModule; }

std::string ProgramFolder() { return gbk::ModuleFolder(nullptr, std::string()); }

bool CataloguePathsOf(const char* lpszUserId, tagCataloguePaths* paths) {
  return MakeCataloguePaths(ProgramFolder(), lpszUserId ? lpszUserId : "", paths);
}

ICatalogueFiles& WindowsCatalogueFiles() {
  static CWindowsCatalogueFiles files;
  return files;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

INT_PTR RunGlimraModal(CDialog& dialog, UINT nIDTemplate, CWnd* pParent) {
  HRSRC found = ::FindResourceA(g_hModule, MAKEINTRESOURCEA(nIDTemplate), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
  HGLOBAL loaded = found ? ::LoadResource(g_hModule, found) : nullptr;
  auto* tmpl = loaded ? static_cast<LPCDLGTEMPLATE>(::LockResource(loaded)) : nullptr;
  if (!tmpl) return -1;
  dialog.InitModalIndirect(tmpl, pParent);
  return dialog.DoModal();
}

HBITMAP LoadGlimraBitmap(UINT nID) {
  CAfxResourceScope scope(g_hModule);
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(nID), RT_BITMAP);
  return static_cast<HBITMAP>(
      ::LoadImageA(module, MAKEINTRESOURCEA(nID), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

void LoadItemPicture(tagImageItem& item, const std::string& folder) {
  FreeItemPicture(item);
  std::string path = JoinPath(folder, item.name);
  item.path = Wide(path);
  item.nFrameCount = 0;
  item.nFrameIndex = 0;
  item.pImage = LoadPicture(path);
  if (!item.pImage) return;
  UINT dimensions = item.pImage->GetFrameDimensionsCount();
  if (dimensions == 0) {
    item.nFrameCount = 1;  // a still picture has one frame
    return;
  }
  std::vector<GUID> ids(dimensions);
  item.pImage->GetFrameDimensionsList(ids.data(), dimensions);
  item.nFrameCount = static_cast<int>(item.pImage->GetFrameCount(&ids[0]));
}

void FreeItemPicture(tagImageItem& item) {
  delete item.pImage;
  item.pImage = nullptr;
  item.nFrameCount = 0;
  item.nFrameIndex = 0;
}

bool ItemPictureSize(const tagImageItem& item, int* w, int* h) {
  if (!item.pImage) return false;
  *w = static_cast<int>(item.pImage->GetWidth());
  *h = static_cast<int>(item.pImage->GetHeight());
  return true;
}

void DrawItemPicture(HDC hdc, tagImageItem& item, const RECT& area, int frame) {
  int w = 0, h = 0;
  if (!ItemPictureSize(item, &w, &h) || item.nFrameCount < 1) return;
  if (frame < 0 || frame >= item.nFrameCount) frame = 0;
  GUID time = Gdiplus::FrameDimensionTime;
  item.pImage->SelectActiveFrame(&time, static_cast<UINT>(frame));
  tagGridRect place = PlacePicture({area.left, area.top, area.right, area.bottom}, w, h);
  Gdiplus::Graphics graphics(hdc);
  graphics.DrawImage(item.pImage, place.left, place.top, place.Width(), place.Height());
}

}  // namespace glimra
