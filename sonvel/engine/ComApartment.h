#pragma once
#include <objbase.h>

// COM for the life of a scope on the current thread. Every successful
// CoInitialize (S_OK or S_FALSE) is matched by CoUninitialize on the same
// thread; a thread already in the multithreaded apartment (RPC_E_CHANGED_MODE)
// keeps it and COM is usable without a matching call.
class ComApartment {
 public:
  ComApartment() {
    result_ = CoInitialize(nullptr);
    initialised_ = SUCCEEDED(result_);
    usable_ = initialised_ || result_ == RPC_E_CHANGED_MODE;
  }
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool Usable() const { return usable_; }
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_ = S_OK;
  bool initialised_ = false;
  bool usable_ = false;
};
