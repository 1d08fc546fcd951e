// Export switch of Hestel.dll. The host build compiles the portable classes
// into a static library (HESTEL_STATIC), where nothing is imported.
#pragma once

#if defined(_WIN32) && defined(HESTEL_BUILD)
#define HESTEL_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(HESTEL_STATIC)
#define HESTEL_API __declspec(dllimport)
#else
#define HESTEL_API
#endif
