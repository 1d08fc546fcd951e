/*
 * Stores a rendered text mask, places it by a point and draws it with DrawText.
 */
#include "TextOverlay.h"

#include <cstdlib>
#include <utility>

void CTextOverlay::SetMask(int width, int height, std::vector<uint8_t> mask) {
  // A size that does not match the mask clears it, so Apply draws nothing.
  if (width <= 0 || height <= 0 || mask.size() != static_cast<size_t>(width) * height) {
    m_width = m_height = 0;
    m_mask.clear();
    return;
  }
  m_width = width;
  m_height = height;
  m_mask = std::move(mask);
}

void CTextOverlay::PlaceAt(int x, int y) {
  m_point.Set(x, y);
  if (m_formatKnown) m_point.Follow(m_frame.biWidth, std::abs(m_frame.biHeight), m_width, m_height);
}

void CTextOverlay::SetFormat(const DIBHEADER* frame) {
  if (!frame) return;
  m_frame = *frame;
  m_point.Follow(m_frame.biWidth, std::abs(m_frame.biHeight), m_width, m_height);
  m_formatKnown = true;
  m_kind = overlay::KindOf(m_frame);
}

void CTextOverlay::Apply(uint8_t* frame, size_t length) {
  if (m_kind == overlay::kNoKind || m_mask.empty()) return;
  // false: these mask rows run top first.
  overlay::tagMask mask = {m_mask.data(), m_width, m_height, false};
  overlay::DrawText(m_kind, m_frame, frame, length, mask, X(), Y());
}
