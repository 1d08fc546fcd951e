#pragma once

// Told of a change of a mixer control: its new value (volume, mute state or
// selected source) and the user pointer given with the callback.
typedef int (*MixerValueCallback)(int value, void* user);
