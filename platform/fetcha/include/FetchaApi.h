// Export switch of Fetcha.dll.
#pragma once

#ifdef FETCHA_BUILD
#define FETCHA_API __declspec(dllexport)
#else
#define FETCHA_API __declspec(dllimport)
#endif
