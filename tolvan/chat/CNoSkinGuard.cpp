/*
 * Sets the no-skin property on construction and removes it at destruction only when this guard set
 * it.
 */
#include "CNoSkinGuard.h"

CNoSkinGuard::CNoSkinGuard(HWND window) {
  if (!window || ::GetPropA(window, NO_SKIN_PROPERTY)) return;
  if (::SetPropA(window, NO_SKIN_PROPERTY, window)) m_hMarked = window;
}

CNoSkinGuard::~CNoSkinGuard() {
  if (!m_hMarked) return;
  ::RemovePropA(m_hMarked, NO_SKIN_PROPERTY);
  m_hMarked = nullptr;
}
