// A call's video whose pictures go to the client instead of into windows:
// the same video session of "Kadrel.dll" as the engine that draws into
// windows (so either end may use either), asked for pictures: the camera's
// (decoded from what is sent) and the peer's reach the frame sink as 32-bit
// bottom-up pictures (kinds CALL_MEDIA_LOCAL_FRAMES and
// CALL_MEDIA_PEER_FRAMES), on the video library's decode threads, until the
// call's video stops. Windows only.
#pragma once

#include <memory>
#include <string>

#include "CCallObject.h"

namespace corvan {

// Null when there is no "Kadrel.dll" in folder.
std::unique_ptr<ICallVideo> NewFrameCallVideo(const std::string& folder, ICallFrameSink& sink);

}  // namespace corvan
