// Export macro of the chat-windows library.
#pragma once

#if defined(TOLVAN_BUILD)
#define TOLVAN_API __declspec(dllexport)
#else
#define TOLVAN_API __declspec(dllimport)
#endif
