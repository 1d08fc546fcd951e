// A call's video on "Kadrel.dll" beside the protocol core: the camera's
// picture drawn in the page's small window and sent as RTP to the peer, the
// peer's picture drawn in the large one. The library is loaded by name with
// the first video call; without it a video call has voice only. Windows only.
#pragma once

#include <memory>
#include <string>

#include "CCallObject.h"

namespace corvan {

// Null when there is no "Kadrel.dll" in folder.
std::unique_ptr<ICallVideo> NewKadrelCallVideo(const std::string& folder);

}  // namespace corvan
