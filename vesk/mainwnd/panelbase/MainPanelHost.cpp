/*
 * Keeps the process's panel host; null until SetMainPanelHost stores one.
 */
#include "IMainPanelHost.h"

namespace {
IMainPanelHost* g_pHost = nullptr;
}

IMainPanelHost* GetMainPanelHost() { return g_pHost; }
void SetMainPanelHost(IMainPanelHost* host) { g_pHost = host; }
