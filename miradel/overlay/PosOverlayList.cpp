/*
 * Keeps text and picture overlays keyed by their point under one critical section; each Set call
 * removes the entry at that point, builds a new overlay and appends it, and SetFormat both updates
 * every entry and stores the header for entries added later.
 */
#include "PosOverlayList.h"

#include "ImageSwitch.h"
#include "ScopedLock.h"

CPosOverlayList::CPosOverlayList() { InitializeCriticalSection(&m_lock); }

CPosOverlayList::~CPosOverlayList() {
  m_texts.clear();
  m_images.clear();
  DeleteCriticalSection(&m_lock);
}

template <class T>
void CPosOverlayList::Remove(std::list<tagEntry<T>>& list, int x, int y) {
  CScopedLock hold(&m_lock);
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->x == x && it->y == y) {
      list.erase(it);
      --m_count;
      return;
    }
}

void CPosOverlayList::SetTextAt(const char* text, int x, int y) {
  Remove(m_texts, x, y);
  if (!text) return;
  std::unique_ptr<CTextOverlay> overlay(new CTextOverlay);
  overlay->SetTextAt(text, x, y);
  Append(m_texts, x, y, std::move(overlay));
}

template <class T>
void CPosOverlayList::Append(std::list<tagEntry<T>>& list, int x, int y, std::unique_ptr<T> overlay) {
  CScopedLock hold(&m_lock);
  // A new entry gets the stored format at once so it can draw in the next Apply.
  if (m_haveFrame) overlay->SetFormat(&m_frame);
  list.push_back(tagEntry<T>{x, y, 1, std::move(overlay)});
  ++m_count;
}

void CPosOverlayList::SetImageAt(const char* path, int x, int y) {
  Remove(m_images, x, y);
  // An unreadable file only removes.
  if (!OverlayFileReadable(path)) return;
  std::unique_ptr<CImageOverlay> overlay(new CImageOverlay);
  overlay->SetImageAt(path, x, y);
  Append(m_images, x, y, std::move(overlay));
}

void CPosOverlayList::SetFormat(const DIBHEADER* frame) {
  if (!frame) return;
  CScopedLock hold(&m_lock);
  m_frame = *frame;
  m_haveFrame = true;
  for (auto& e : m_texts) e.overlay->SetFormat(&m_frame);
  for (auto& e : m_images) e.overlay->SetFormat(&m_frame);
}

void CPosOverlayList::Apply(uint8_t* frame, size_t length) {
  CScopedLock hold(&m_lock);
  if (m_count == 0) return;
  for (auto& e : m_texts) e.overlay->Apply(frame, length);
  for (auto& e : m_images) e.overlay->Apply(frame, length);
}
