// A function of a loaded library by name, as the type the caller declares it
// with; null when the library has no such function. GetProcAddress gives a
// generic function pointer: converting it through void (*)() states that the
// conversion to another function type is meant.
#pragma once

#include <windows.h>

template <class F>
F ProcAddress(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
}

// The same into out; whether the library has it.
template <class F>
bool ResolveProc(HMODULE library, const char* name, F& out) {
  out = ProcAddress<F>(library, name);
  return out != nullptr;
}
