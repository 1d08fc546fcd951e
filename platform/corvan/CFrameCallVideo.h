// A call's video whose pictures go to the client instead of into windows:
// the camera (Miradel's capture beside the core, the one chosen in the
// settings) is encoded and sent as RTP to the peer by a video session of the
// core's own, and both the camera's encoded frames and the peer's received
// ones are decoded here and handed, as 32-bit pictures, to the frame sink
// (kinds CALL_MEDIA_LOCAL_FRAMES and CALL_MEDIA_PEER_FRAMES). It speaks the
// same RTP as the engine that draws into windows, so either end may use
// either. Windows only.
#pragma once

#include <memory>
#include <string>

#include "CCallObject.h"

namespace corvan {

// Null when there is no "Miradel.dll" in folder.
std::unique_ptr<ICallVideo> NewFrameCallVideo(const std::string& folder, ICallFrameSink& sink);

}  // namespace corvan
