// A call's sound devices on "Sonvel.dll" beside the protocol core: capture
// with echo cancelling and playback in 20-ms frames at 16000 Hz. The library
// is loaded by name once; without it a call has no sound. The microphone and
// the speaker are those chosen in the sound and video settings
// ("AudioVideo.ini" in folder), else the first ones. Echo cancelling is on
// in every call unless "EchoCancellation=0" in section "audio" of the same
// file switches it off; the log says which. Windows only.
#pragma once

#include <memory>

#include "CCallObject.h"

namespace corvan {

// Null when "Sonvel.dll" cannot be loaded from folder.
std::unique_ptr<ICallAudio> NewSonvelCallAudio(const std::string& folder);

}  // namespace corvan
