#pragma once

// Called by the library's entry point: at load, and at unload (processEnding
// when the whole process ends, in which case the devices, whose threads are
// already gone, are left alone).
void SonvelAudioAttach();
void SonvelAudioDetach(bool processEnding);
