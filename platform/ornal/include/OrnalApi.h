// Export switch of Ornal.dll.
#pragma once

#ifdef ORNAL_BUILD
#define ORNAL_API __declspec(dllexport)
#else
#define ORNAL_API __declspec(dllimport)
#endif
