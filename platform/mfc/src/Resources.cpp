// The resource chain: the current resource module, the program's module and
// the registered library modules, in that order.
#include "AfxInternal.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// A null current means the program's own module. The modules vector holds neither nulls nor
// duplicates, because AfxAddResourceModule drops both.
struct CResourceChain {
  std::mutex lock;
  HINSTANCE current = nullptr;
  std::vector<HINSTANCE> modules;  // in the order they were registered
};

CResourceChain& Chain() {
  static CResourceChain* chain = new CResourceChain;
  return *chain;
}

}  // namespace

HINSTANCE AfxGetResourceHandle() {
  CResourceChain& c = Chain();
  std::lock_guard<std::mutex> guard(c.lock);
  // With no current module set, the program's instance stands in.
  return c.current ? c.current : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  CResourceChain& c = Chain();
  std::lock_guard<std::mutex> guard(c.lock);
  c.current = hInstResource;
}

void AfxAddResourceModule(HINSTANCE hModule) {
  if (!hModule) return;
  CResourceChain& c = Chain();
  std::lock_guard<std::mutex> guard(c.lock);
  // A module that is registered again keeps its first place in the order.
  if (std::find(c.modules.begin(), c.modules.end(), hModule) == c.modules.end()) c.modules.push_back(hModule);
}

void AfxRemoveResourceModule(HINSTANCE hModule) {
  CResourceChain& c = Chain();
  std::lock_guard<std::mutex> guard(c.lock);
  c.modules.erase(std::remove(c.modules.begin(), c.modules.end(), hModule), c.modules.end());
  // Removing the current module also clears it, so lookups fall back to the program's module.
  if (c.current == hModule) c.current = nullptr;
}

// Duplicates are dropped in order. Example: current A, program E, modules [A, B] gives [A, E, B].
std::vector<HINSTANCE> AfxResourceSearchOrder() {
  std::vector<HINSTANCE> order;
  order.push_back(AfxGetResourceHandle());
  HINSTANCE exe = AfxGetInstanceHandle();
  if (exe != order[0]) order.push_back(exe);
  CResourceChain& c = Chain();
  std::lock_guard<std::mutex> guard(c.lock);
  for (HINSTANCE h : c.modules)
    if (std::find(order.begin(), order.end(), h) == order.end()) order.push_back(h);
  return order;
}

HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType) {
  std::vector<HINSTANCE> order = AfxResourceSearchOrder();
  for (HINSTANCE h : order) {
    if (h && ::FindResourceA(h, lpszName, lpszType)) return h;
  }
  // When no module has the resource, the first one in the order is returned, and the caller's load
  // fails there.
  return order.front();
}
