#include "CoreThread.h"

#include <atomic>
#include <cstring>
#include <system_error>

#include "Scrivel.h"

#ifdef _WIN32
#include <string>

#include "ModuleThread.h"
#include "ThreadName.h"
#else
#include <pthread.h>

#include <thread>
#endif

namespace corvan {
namespace {

std::atomic<int> g_running{0};
// The core thread each thread runs, if any.
thread_local const void* t_current = nullptr;

}  // namespace

struct CCoreThread::tagImpl {
  std::function<void()> body;
#ifdef _WIN32
  CModuleThread thread;
  static unsigned __stdcall Entry(void* argument) {
    static_cast<tagImpl*>(argument)->Run();
    return 0;
  }
#else
  std::thread thread;
#endif
  void Run() {
    t_current = this;
    body();
    --g_running;
  }
};

CCoreThread::CCoreThread(const char* name) : m_name(name), m_impl(new tagImpl) {}

CCoreThread::~CCoreThread() {
  Join();
#ifndef _WIN32
  // Destroyed on its own thread, against the rule: it ends by itself.
  if (m_impl->thread.joinable()) m_impl->thread.detach();
#endif
}

bool CCoreThread::Start(std::function<void()> body) {
  if (Joinable()) return true;
  m_impl->body = std::move(body);
  ++g_running;
#ifdef _WIN32
  if (m_impl->thread.Start(&tagImpl::Entry, m_impl.get())) return true;
  WriteLog(LOG_ERROR, "corvan", "the %s thread could not be started (error %lu)", m_name, GetLastError());
#else
  try {
    tagImpl* impl = m_impl.get();
    m_impl->thread = std::thread([impl] { impl->Run(); });
    return true;
  } catch (const std::system_error& e) {
    WriteLog(LOG_ERROR, "corvan", "the %s thread could not be started: %s (error %d)", m_name, e.what(),
             e.code().value());
  }
#endif
  --g_running;
  m_impl->body = nullptr;
  return false;
}

void CCoreThread::Join() {
  // On the thread itself first: its handle may still be being stored by
  // the Start that made it, and is not the thread's to read.
  if (IsCurrent() || !Joinable()) return;
#ifdef _WIN32
  m_impl->thread.Join();
#else
  m_impl->thread.join();
#endif
  m_impl->body = nullptr;
}

bool CCoreThread::Joinable() const {
#ifdef _WIN32
  return m_impl->thread.Handle() != nullptr;
#else
  return m_impl->thread.joinable();
#endif
}

bool CCoreThread::IsCurrent() const { return t_current == m_impl.get(); }

void CCoreThread::NameCurrent(const char* name) {
#ifdef _WIN32
  NameCurrentThread(std::wstring(name, name + strlen(name)).c_str());
#else
  pthread_setname_np(pthread_self(), name);
#endif
}

int CCoreThread::Running() { return g_running; }

}  // namespace corvan
