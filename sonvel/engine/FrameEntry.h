#pragma once

class AudioFrame;

// What a device calls with every frame it fills: the engine as user pointer
// and the address of the device's frame pointer (the engine may hand the
// device another frame of the same size in exchange).
typedef int (*FrameEntry)(void* engine, AudioFrame** frame);
