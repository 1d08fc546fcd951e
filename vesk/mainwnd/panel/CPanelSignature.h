// The own signature at the top of the main panel: a button shows it (the
// placeholder without one) with the whole text as its tip, and an edit
// takes the button's place while the user changes it; a changed text is kept
// in the own data and sent when the edit loses the focus. GUI thread only.
#pragma once

#include <VeskAfx.h>

class IMainPanelHost;

class CPanelSignature {
 public:
  CPanelSignature() = default;
  ~CPanelSignature() { Destroy(); }
  CPanelSignature(const CPanelSignature&) = delete;
  CPanelSignature& operator=(const CPanelSignature&) = delete;

  // Makes the button's tip among the panel's windows; the edit takes at
  // most 100 characters. host: kept, not owned.
  void Create(CWnd* panel, IMainPanelHost* host);
  void Destroy();
  // Passes a message the panel is about to handle to the tip.
  void RelayToTip(const MSG* msg);

  // Shows text on the button and as its tip (the placeholder for none).
  void Show(const CString& text);
  // The edit in place of the button, holding the button's text.
  void BeginEdit();
  // The button again; the edit's text kept and sent when it is a new one.
  void EndEdit();

 private:
  CWnd* m_pPanel = nullptr;
  IMainPanelHost* m_pHost = nullptr;
  HWND m_hToolTip = nullptr;
};
