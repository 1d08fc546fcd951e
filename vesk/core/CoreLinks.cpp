/*
 * Resolves the main panel's window handle from the links, or null when absent.
 */
#include "CoreLinks.h"

#include <VeskAfx.h>

#include "IMainPanel.h"

HWND MainPanelWindow(const tagCoreLinks& links) {
  CWnd* panel = links.pMainPanel ? links.pMainPanel->GetPanelWnd() : nullptr;
  return panel ? panel->GetSafeHwnd() : nullptr;
}
