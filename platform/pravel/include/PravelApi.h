// Export switch of Pravel.dll.
#pragma once

#ifdef PRAVEL_BUILD
#define PRAVEL_API __declspec(dllexport)
#else
#define PRAVEL_API __declspec(dllimport)
#endif
