// The library's one video session, built at load and destroyed at unload.
#pragma once

#include <string>

class VideoSession;

// folder: the folder of Kadrel.dll. False when out of memory.
bool KadrelLibraryStart(const std::string& folder);
void KadrelLibraryEnd();
