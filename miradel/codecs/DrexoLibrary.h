// The Drexo codec library, loaded on first use (never while the video
// library itself is being loaded) from a configured folder or, by default,
// the video library's own folder; refused when older than the oldest
// version the adapters know. Windows only.
#pragma once

#include "DrexoApi.h"

// The folder to load "Drexo.dll" from; null or empty: the library's own folder.
void SetDrexoFolder(const char* folder);
// Loads the codec unless loaded; true when both entry points are there and
// the version is recent enough.
bool LoadDrexo();
void UnloadDrexo();
DREXO_ENCORE DrexoEncore();  // null unless loaded
DREXO_DECORE DrexoDecore();
