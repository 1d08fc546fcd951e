// Purlin, the word filter: a filter object that tells whether a text may be
// sent. The words it refuses come from "FilterWords.txt" in the folder of
// Purlin.dll (the program folder).
#pragma once

#if defined(_WIN32) && defined(PURLIN_BUILD)
#define PURLIN_API __declspec(dllexport)
#elif defined(_WIN32)
#define PURLIN_API __declspec(dllimport)
#else
#define PURLIN_API
#endif

class IFilterText {
 public:
  // False when the text (GBK) holds a refused word.
  virtual bool CheckText(const char* text) = 0;

 protected:
  ~IFilterText() = default;  // freed only through DestroyFilterObject
};

extern "C" {
// A filter with the word list read now; null only when memory runs out (a
// missing or unreadable list gives a filter that refuses nothing).
PURLIN_API IFilterText* CreateFilterObject();
PURLIN_API void DestroyFilterObject(IFilterText* filter);
}
