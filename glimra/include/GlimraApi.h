// Export switch of Glimra.dll, the emoticon library.
#pragma once

#ifdef GLIMRA_BUILD
#define GLIMRA_API __declspec(dllexport)
#else
#define GLIMRA_API __declspec(dllimport)
#endif
