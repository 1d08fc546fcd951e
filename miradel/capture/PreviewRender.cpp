/*
 * Each preview keeps a picture buffer in its renderer's format. Open sizes that buffer and
 * configures the converter and overlays from the format the renderer reports. Render converts a
 * capture frame into the buffer, applies the overlays and draws it. The list keeps previews in a
 * singly linked list under its own lock and passes each frame to every preview in the order they
 * were added. It remembers the last capture format so that later AddRender calls open with it.
 */
#include "PreviewRender.h"

#include <cstdlib>
#include <new>

#include "ScopedLock.h"
#include "overlay/ImageSwitch.h"
#include "render/BmpSnapshotFile.h"
#include "common/CaughtException.h"

// Lock order: the list lock before a preview's lock.

CPreviewRender::CPreviewRender() : m_textOverlay(new CTextOverlay), m_imageOverlay(new CImageOverlay) {
  InitializeCriticalSection(&m_lock);
}

CPreviewRender::~CPreviewRender() {
  // Close takes the lock, so it must run before the critical section is deleted.
  Close();
  DeleteCriticalSection(&m_lock);
}

BOOL CPreviewRender::Open(HWND window, const DIBHEADER* captureFormat) {
  if (!IsWindow(window) || !captureFormat) return FALSE;
  CScopedLock hold(&m_lock);
  m_window = window;
  m_captureFormat = *captureFormat;
  VIDEOFORMAT format = {};
  format.header.biSize = sizeof format;
  format.header.biPlanes = 1;
  format.header.biWidth = captureFormat->biWidth;
  // A positive height asks for a bottom-up picture even when the capture is top-down, with a
  // negative height.
  format.header.biHeight = std::abs(captureFormat->biHeight);
  format.header.biBitCount = captureFormat->biBitCount;
  // This is stored before the renderer opens, so the requested format is kept if the renderer
  // fails.
  m_pictureFormat = format;
  if (!m_renderer.Open(window, &format)) return FALSE;
  m_renderer.SetDestRect(m_videoRect);
  // The renderer may change the format. The picture size, converter and overlays all follow its
  // answer, not the request.
  m_renderer.GetFormat(&m_pictureFormat);
  m_pictureBytes = CDibConverter::FrameBytes(m_pictureFormat.header);
  if (m_pictureBytes == 0) return FALSE;
  // The buffer is zero-filled, so a save before the first frame writes zeros.
  m_picture.reset(new (std::nothrow) uint8_t[m_pictureBytes]());
  if (!m_picture) return FALSE;
  m_converter.Configure(m_captureFormat, m_pictureFormat.header);
  m_textOverlay->SetFormat(&m_pictureFormat.header);
  m_imageOverlay->SetFormat(&m_pictureFormat.header);
  m_positioned.SetFormat(&m_pictureFormat.header);
  return TRUE;
}

void CPreviewRender::Close() {
  CScopedLock hold(&m_lock);
  m_renderer.Close();
  m_picture.reset();
  m_pictureBytes = 0;
}

void CPreviewRender::Reopen(const DIBHEADER* captureFormat) {
  CScopedLock hold(&m_lock);
  // The critical section is held across Close and Open, which lock it again. A thread may re-enter
  // its own critical section.
  Close();
  Open(m_window, captureFormat);
}

void CPreviewRender::SetRect(const RECT& rect) {
  RECT r = rect;
  // An empty rectangle is widened to one pixel: {10,10,10,20} becomes {10,10,11,20}.
  if (r.right == r.left) r.right = r.left + 1;
  if (r.bottom == r.top) r.bottom = r.top + 1;
  m_videoRect = r;
  m_renderer.SetDestRect(r);
}

void CPreviewRender::SetText(const char* text) {
  CScopedLock hold(&m_lock);
  // Null text turns the overlay off, but the text is still handed to the overlay.
  m_textOn = text != nullptr;
  m_textOverlay->SetText(text);
}

void CPreviewRender::SetImage(const char* path, int mode) {
  CScopedLock hold(&m_lock);
  m_imageOn = SwitchImageOverlay(m_imageOverlay.get(), path, mode);
}

int CPreviewRender::SavePicture(const char* path) {
  CScopedLock hold(&m_lock);
  if (!m_picture) return 0;
  return WriteBmpSnapshot(m_picture.get(), m_pictureBytes, m_pictureFormat, path);
}

void CPreviewRender::Render(const uint8_t* frame, uint32_t length, const tagRawFrame* raw) {
  CScopedLock hold(&m_lock);
  // A frame whose length is not the capture format's image size is dropped, so frames of an
  // earlier format are never converted.
  if (!m_enabled || !m_picture || length != DibImageSize(m_captureFormat)) return;
  // Exceptions from converting, overlaying or drawing stay inside Render, so RenderAll goes on to
  // the other previews.
  try {
    if (m_converter.Convert(frame, length, m_picture.get(), m_pictureBytes)) {
      if (m_textOn) m_textOverlay->Apply(m_picture.get(), m_pictureBytes);
      if (m_imageOn) m_imageOverlay->Apply(m_picture.get(), m_pictureBytes);
      m_positioned.Apply(m_picture.get(), m_pictureBytes);
      m_renderer.Draw(m_picture.get());
    }
  } catch (...) {
    static CCaughtException caught("preview: drawing a picture");
    caught.Note();
  }
  // This runs even when this frame's conversion failed, and it uses whatever the picture buffer
  // holds. Every preview gets the same raw buffer, so the last preview in the list decides its
  // contents.
  if (raw && raw->buffer) MakeRawFrame(*raw);
}

// The 24-bit picture of the H.323 send mode, overlays included; a picture
// larger than the raw buffer is not made.
bool CPreviewRender::MakeRawFrame(const tagRawFrame& raw) {
  DIBHEADER out = {};
  out.biSize = sizeof out;
  out.biWidth = m_pictureFormat.header.biWidth;
  out.biHeight = m_pictureFormat.header.biHeight;
  out.biPlanes = 1;
  out.biBitCount = 24;
  out.biCompression = 0;
  // At 640x480 and 24 bits this is 921,600 bytes, well under the 5,242,880-byte buffer.
  const size_t bytes = CDibConverter::FrameBytes(out);
  if (bytes == 0 || bytes > raw.capacity) return false;
  out.biSizeImage = static_cast<uint32_t>(bytes);
  CDibConverter converter;
  converter.Configure(m_pictureFormat.header, out);
  // On failure the length is left alone and still holds the size of an earlier raw frame.
  if (!converter.Convert(m_picture.get(), m_pictureBytes, raw.buffer, raw.capacity)) return false;
  *raw.length = static_cast<uint32_t>(bytes);
  return true;
}

CPreviewRenderList::CPreviewRenderList() { InitializeCriticalSection(&m_lock); }

CPreviewRenderList::~CPreviewRenderList() {
  Clear();
  DeleteCriticalSection(&m_lock);
}

unsigned long CPreviewRenderList::AddRender(HWND window) {
  // The id is a placeholder until it is assigned under the lock below.
  tagEntry* entry = new (std::nothrow) tagEntry{0, 1, nullptr, nullptr};
  if (!entry) return 0;
  entry->preview = new (std::nothrow) CPreviewRender;
  if (!entry->preview) {
    delete entry;
    return 0;
  }
  CScopedLock hold(&m_lock);
  // Ids count up from 1, so 0 is free to mean failure.
  entry->id = m_nextId++;
  // The result of Open is not checked. The entry is added anyway, and its Render does nothing
  // while its picture buffer is missing.
  entry->preview->Open(window, &m_captureFormat);
  // The entry is appended at the tail, so frames reach previews in the order they were added.
  tagEntry** tail = &m_entries;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  ++m_count;
  return entry->id;
}

void CPreviewRenderList::RemoveRender(unsigned long id) {
  CScopedLock hold(&m_lock);
  for (tagEntry** link = &m_entries; *link; link = &(*link)->next)
    if ((*link)->id == id) {
      tagEntry* entry = *link;
      *link = entry->next;
      --m_count;
      entry->preview->Close();
      delete entry->preview;
      delete entry;
      return;
    }
}

CPreviewRender* CPreviewRenderList::FindRender(unsigned long id) {
  CScopedLock hold(&m_lock);
  for (tagEntry* e = m_entries; e; e = e->next)
    if (e->id == id) return e->preview;
  return nullptr;
}

void CPreviewRenderList::SetFormat(const DIBHEADER* captureFormat) {
  if (!captureFormat) return;
  CScopedLock hold(&m_lock);
  // Each preview is reopened before the stored format changes. The list lock is held throughout,
  // so RenderAll cannot slip a frame in between.
  for (tagEntry* e = m_entries; e; e = e->next) e->preview->Reopen(captureFormat);
  m_captureFormat = *captureFormat;
}

void CPreviewRenderList::RenderAll(const uint8_t* frame, uint32_t length, const tagRawFrame* raw) {
  CScopedLock hold(&m_lock);
  // The list lock is held for the whole pass, and each Render then takes its preview's lock,
  // following the lock order.
  for (tagEntry* e = m_entries; e; e = e->next) e->preview->Render(frame, length, raw);
}

void CPreviewRenderList::Clear() {
  CScopedLock hold(&m_lock);
  while (tagEntry* e = m_entries) {
    m_entries = e->next;
    e->preview->Close();
    delete e->preview;
    delete e;
  }
  m_count = 0;
}

int CPreviewRenderList::SetRect(unsigned long id, const RECT& rect) {
  return WithRender(id, [&](CPreviewRender& p) { p.SetRect(rect); });
}

int CPreviewRenderList::Enable(unsigned long id, int on) {
  return WithRender(id, [&](CPreviewRender& p) { p.Enable(on); });
}

int CPreviewRenderList::SetText(unsigned long id, const char* text) {
  return WithRender(id, [&](CPreviewRender& p) { p.SetText(text); });
}

int CPreviewRenderList::SetImage(unsigned long id, const char* path, int mode) {
  return WithRender(id, [&](CPreviewRender& p) { p.SetImage(path, mode); });
}

int CPreviewRenderList::SetImageAt(unsigned long id, const char* path, POINT at) {
  return WithRender(id, [&](CPreviewRender& p) { p.SetImageAt(path, at); });
}

int CPreviewRenderList::SetTextAt(unsigned long id, const char* text, POINT at) {
  return WithRender(id, [&](CPreviewRender& p) { p.SetTextAt(text, at); });
}

int CPreviewRenderList::SavePicture(unsigned long id, const char* path) {
  // An unknown id returns 0, the same value as a failed save.
  CPreviewRender* p = FindRender(id);
  return p ? p->SavePicture(path) : 0;
}
